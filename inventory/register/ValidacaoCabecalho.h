#pragma once

#include <QDate>

#include <functional>

namespace db {
class Query;
}

namespace inventario {

// What the check of an inventory header needs besides the header itself.
struct ContextoCabecalho {
    QDate hoje;                   // the server's date
    bool utilizaDataBase = false; // the company uses the stock base date
    // Runs when the operation is missing or unknown (the window that shows
    // the header moves the focus to its operation field); may be empty.
    std::function<void()> focaOperacao;
};

// Checks the header row being posted (the register's main query in insert or
// edit state), in the order the register has always checked it. The first
// rule broken shows its message and throws core::Abort, so that the post is
// cancelled silently and the row stays in edit. Writes to the row only the
// display text of its kind and, for an unknown operation, clears the
// operation's fields.
void validaCabecalho(db::Query& cabecalho, const ContextoCabecalho& contexto);

} // namespace inventario

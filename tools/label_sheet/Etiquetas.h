#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}

namespace etiquetas {

// One printable label: what it is, the lines printed above the barcode, and
// the barcode's content (bracketed element strings for GS1-128, plain text
// for Code 128), with what a scanner types when it reads it.
struct Etiqueta {
    enum class Tipo { Caixa, Pallet, Endereco };
    Tipo tipo;
    QString titulo;
    QStringList linhas;
    bool gs1 = true;
    QString codigo;  // encoder input
    QString leitura; // what a wedge scanner types (GS as ASCII 29)
    QString legenda; // the human-readable line under the bars
};

struct Pedido {
    qlonglong almoxarifado = 0;
    bool caixas = true;
    bool pallets = true;
    bool enderecos = true;
};

// The labels of a storeroom's live boxes, its pallets and its addresses, in
// that order, each kind by its number. Warnings (a company without GS1
// prefix, a product without GTIN) go to `avisos`.
std::vector<Etiqueta> le(db::Database& banco, const Pedido& pedido, QStringList& avisos);

// An address label's content: "END<storeroom>-<address code>".
QString codigoEndereco(qlonglong almoxarifado, qlonglong busca);

// Writes the labels to a PDF sheet (A4, 2 x 5 labels of 95 x 55 mm, cut
// lines drawn). Returns the number of pages; throws on a file that cannot be
// written or a barcode that cannot be encoded.
int gravaPdf(const std::vector<Etiqueta>& etiquetas, const QString& arquivo);

} // namespace etiquetas

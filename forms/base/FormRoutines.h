#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

namespace forms {

// The session's permission flags: inserting, updating, deleting forbidden.
struct PermissoesServidor {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the flags with a temporary query on "Data_Base" (freed on every
// path); each is true exactly when the server says 1. Failures propagate.
PermissoesServidor LePermissoes();

// Title-click ordering of the single, consult and detail forms: everything
// from the last line holding the ORDER BY marker goes (a marker on the first
// line counts as not found, and then the WHERE marker line is appended), and
// the ORDER BY marker and "ORDER BY "<campo>"" follow.
QStringList OrdenaSqlPorCampo(const QStringList& sql, const QString& campo);

// Title-click ordering of the browse form: as above, but the WHERE marker line
// is appended only when the text has none, and a direction ("ASC", "DESC")
// may follow the quoted name.
QStringList OrdenaSqlNavegacao(const QStringList& sql, const QString& campo, const QString& direcao = {});

// The query a grid shows (through its data source); fails when it has none.
db::Query& ConsultaDaGrade(const ui::DataGrid& grid);

// The name of a grid column's field exactly as its query spells it (the
// query's own column name when it has the field), for a quoted identifier
// that must match the column's case.
QString CampoDaColuna(const ui::DataGrid& grid, int column);

// CliqueTitulo of the single-form family (single, consult and detail forms):
// busy cursor, the grid's query rewritten by OrdenaSqlPorCampo and opened again.
void OrdenaGradePorTitulo(ui::DataGrid* grid, int column);

// Connects the grid's title clicks to sort (through the handler guard, for
// as long as context lives), keeping the header's indicator on ascending:
// the order is always ascending.
void LigaTituloAscendente(QObject* context, ui::DataGrid* grid, std::function<void(ui::DataGrid*, int)> sort);

} // namespace forms

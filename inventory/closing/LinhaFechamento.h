#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QObject;
class QSpinBox;
class QWidget;

namespace db {
class Query;
}

// Pieces the closing screens share.
namespace inventario {

// A query on the session's database, named (for the tests' and the
// translation's lookups) and owned by dono.
db::Query* consultaSessao(QObject* dono, const QString& nome, const QString& sql);

// The closing screens' first line: "Inventário:" and "Almoxarifado:" with
// their labels, then "Contagem:" with the count selector (two digits); the
// caller adds what follows on the line.
struct LinhaFechamento {
    QWidget* widget = nullptr;
    QHBoxLayout* layout = nullptr;
    QLabel* inventario = nullptr;
    QLabel* almoxarifado = nullptr;
    QSpinBox* contagem = nullptr;
};
LinhaFechamento linhaFechamento(QWidget* pai, int larguraInventario);

// The selector once the header is read: counts 1 to the highest released
// one, showing it; its change handlers do not run.
void preparaSeletor(QSpinBox& seletor, int liberada);

} // namespace inventario

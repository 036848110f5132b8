#pragma once

#include "db/Param.h"
#include "db/UpdateSql.h"
#include "forms/base/TF_EntryGrid5.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

// The filter builder of a browse form: the user lists criterion rows
// (connector, field, operator, value, second value) and on OK the main
// query's statement gets a WHERE part made of them after its WHERE marker,
// is tested, and is reopened with its own parameters unchanged; its ORDER BY
// part stays. Typed values are bound as parameters of the field's class.
//
// Owns Q_Criterio (rows only in its cache, never written to the server), the
// test query QryTeste, the grid of the rows and the row editor under it.
// Messages: "Data Inválida!\n\rFormato válido : DD/MM/AAAA" for a date that
// does not read as one, "Erro no Critério de Seleção!" for any other value
// that does not fit or a statement that does not open; the main query then
// stays as it was and OK() is false.
class TF_FiltroGlobal2 : public QDialog, public FiltroGlobal2 {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // Makes the browse forms' "&Filtro" use this dialog.
    static void Registra();

    QLabel* Label_Titulo = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Novo = nullptr;   // new criterion row
    QToolButton* B_Exclui = nullptr; // removes the current row
    ui::DataGrid* DBGrid1 = nullptr;
    QComboBox* CB_Conector = nullptr;
    QComboBox* CB_Campo = nullptr; // the field list
    QComboBox* CB_Operador = nullptr;
    QLineEdit* E_Valor1 = nullptr;
    QLineEdit* E_Valor2 = nullptr;

    db::Query* QryTeste = nullptr;
    db::UpdateSql Upd_Criterio;
    ui::DataSource* DS_Criterio = nullptr;
    QString CampoDefault;
    std::vector<db::Param> ParametersValues;

    db::Query& Q_Criterio() override { return *m_criterio; }
    void Filtro(db::Query& MTable) override;
    bool OK() const override { return m_ok; }

    void Q_CriterioAfterInsert();
    void B_OKClick();
    void B_CancelaClick();
    void B_NovoClick();
    void B_ExcluiClick();

private:
    void carregaLinha();
    void grava(const QString& campo, const QString& valor);
    void operadorEscolhido(const QString& operador);
    void aplica(db::Query& MTable);
    void restauraParametros(db::Query& query, const std::vector<db::Param>& filtro) const;

    db::Query* m_criterio = nullptr;
    QStringList m_linhas;
    bool m_ok = false;
    bool m_carregando = false;
    bool m_gravando = false;
};

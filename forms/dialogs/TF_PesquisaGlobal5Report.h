#pragma once

#include "db/UpdateSql.h"
#include "forms/dialogs/WordSearchDialog.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class QCheckBox;
class QPushButton;

namespace ui {
class GridColumn;
}

// The call of TF_PesquisaGlobal5Report. Back to these defaults after every call.
struct TParametrosPesquisa {
    QString Sql;                                    // the caller's SELECT
    QVariant ResultField = 1;                       // 1-based; in multi-select counted after SEL
    QVariant DefaultField = 2;                      // preselected in the column list
    QVariant DefaultOperator = 3;                   // "Contendo"
    QString nomeCampoAtivo;                         // column holding 1 active / 0 inactive
    dialogs::pgStyle Style = dialogs::pgWordSearch; // not used: the word search is always offered
    bool utilizaMultiplasSelecao = false;
};

// The search of report selections: TF_PesquisaGlobal5's list and word search,
// plus a multi-select mode (the statement's first column SEL, 0 or 1, shown
// as a check box and changed only in memory) and an Ativos/Inativos choice
// when the statement has an active-flag column (named by the caller, or
// ATIVO when the statement mentions it). Rows whose flag is not 1 are red.
//
// Open returns the values of ResultField: of the chosen row, or in
// multi-select mode of every ticked row in the grid's order (of the only row
// when the result has exactly one); nothing on Cancel or failure. The
// parameters are reset after every call.
class TF_PesquisaGlobal5Report : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    ui::DataGrid* cxGrid1 = nullptr; // the list (same as DBGrid1)
    QToolButton* B_Localiza = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QPushButton* btnSelecionarTodos = nullptr;
    QPushButton* btnDesmarcarTodos = nullptr;
    QPushButton* btnInverterSelecao = nullptr;
    // Columns of the last open; -1 when absent.
    int grdColunSelecionado = -1;
    int grdAtivo = -1;

    static constexpr int MaxDataColumns = 9;

    std::optional<QStringList> Open();

    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    void FormShow() override;

protected:
    void queryOpened(bool fieldsChanged) override;
    void columnListFilled(int defaultField) override;
    bool searchAllowed() override;
    QStringList extraConditions() const override;
    QVariant chosenValue(int resultField) override;
    void DBGrid1DblClick() override;

private:
    static Options options();
    void marca(int modo); // 0 untick, 1 tick, 2 flip
    void ativosClick();

    db::UpdateSql m_semGravacao;
    bool m_multi = false;
    QString m_pedidoAtivo; // the flag's name as asked for (or ATIVO)
    QString m_campoAtivo;  // the flag's field name in the result, empty when none
    QStringList m_resultado;
};

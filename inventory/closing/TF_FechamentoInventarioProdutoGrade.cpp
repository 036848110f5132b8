// What the closing screen shows: opening, the comparison fill, chamber tabs,
// which grid and columns show, and refresh on tab, radio item and count
// changes; built on the statements and values of ...Dados.cpp only.

#include "inventory/closing/TF_FechamentoInventarioProduto.h"

#include "core/Convert.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "inventory/closing/LinhaFechamento.h"
#include "ui/BusyNote.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace sqlp = inventario::sql::fechamentoProduto;

namespace {

// Field of the mark column, which both the product grid and the address grid carry; its visibility
// in either one also decides whether the right panel shows.
const QString Atualizar = QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM");

} // namespace

// ---------------------------------------------------------------- opening

void TF_FechamentoInventarioProduto::Q_InventarioProdutoAfterOpen()
{
    // Set before the selector is prepared: should that raise a change with the same value,
    // SpinEditContagemChange finds it equal and does not run the fill.
    V_NumeroContagem = NL();
    inventario::preparaSeletor(*SpinEditContagem, NL());
}

// Binds the filters the count queries share. They are read from the screen at this moment, so
// whatever they depend on (chamber, count, radio) must be settled before a query is opened.
void TF_FechamentoInventarioProduto::dadosBeforeOpen(db::Query& q)
{
    q.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(N());
    q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(V_IdCamara);
    // DIVERGENCIA is bound on Q_Contagem alone. When radioVisivel() is false the checked radio
    // item is ignored and 2 is sent instead.
    if (&q == Q_Contagem)
        q.paramByName(QStringLiteral("DIVERGENCIA")).setAsInteger(radioVisivel() ? tipoContagem() : 2);
}

void TF_FechamentoInventarioProduto::FormShow()
{
    cxGrid_ContagemEndereco->setVisible(false);
    {
        // QTabBar reports a change of current tab while tabs are being removed; blocked, so that
        // clearing the bar cannot start a read before the fill has run.
        const QSignalBlocker calado(TabC_Camara);
        while (TabC_Camara->count() > 0)
            TabC_Camara->removeTab(0);
    }
    TabC_Camara->setFocus();
    SpB_Finalizar->setEnabled(false);
    TF_Single_Form5::FormShow();
    // Must be open before the lines below, which read its fields for the captions.
    if (!Q_InventarioProduto->isActive())
        Q_InventarioProduto->open();
    cxGrid_ContagemProduto->expandAll();
    // A finished inventory shows the lines that were decided at its finish.
    setTipoContagem(0);
    cxGrid_ContagemProduto->setEditing(!finalizado());
    Lbl_Inventario->setText(core::floatToStr(idInventario()) + QStringLiteral(" - ")
                            + Q_InventarioProduto->fieldByName(QStringLiteral("DESCRICAO_OPERACAO")).asString());
    Lbl_Almoxarifado->setText(Q_InventarioProduto->fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString());
    // The filter starts at 0 and has to be reset before the fill, because P_CriaTabCamara may
    // replace it with the chamber of the first tab.
    V_IdCamara = 0;
    GeraTempContagem(NL(), idInventario());
    // The fill already read the data for the tab shown (the first); with
    // fewer than two chambers the list holds every row either way.
    if ((P() != 0 || E() != 0) && TabC_Camara->count() >= 2 && camaraDaAba(TabC_Camara->currentIndex()) != V_IdCamara)
        TabC_CamaraChange();
}

// Prepares the comparison for one count and then rebuilds all that depends on it. FormShow calls
// it once, and SpinEditContagemChange calls it when the count differs from the last one filled.
void TF_FechamentoInventarioProduto::GeraTempContagem(int numeroContagem, double id)
{
    // A finished inventory keeps the comparison its finish applied: the stock
    // it would be compared with now is the adjusted one.
    if (finalizado()) {
        // Tells whether marks were kept for this count. ConfiguraGrade below already decides the
        // mark column from it, so it has to be set first.
        m_marcasNaFinalizacao = marcasGuardadas(numeroContagem).marcadas > 0;
    } else {
        ui::BusyNote nota(this, QStringLiteral("Comparando o estoque com a contagem…"));
        db::Query& q = exec(sqlp::geraTempContagem());
        q.paramByName(QStringLiteral("P_ID_INVENTARIO")).setAsFloat(id);
        q.paramByName(QStringLiteral("P_NUMERO_CONTAGEM")).setAsInteger(numeroContagem);
        // Committed before the chambers and the lines are read again further down. The busy note
        // ends with this block too, before AtualizaTela raises its own.
        db::Transaction tx(*q.database(), db::Transaction::FinishOpen);
        q.execSQL();
        tx.commit();
    }
    // Closed and reopened so that the tabs follow the new fill. The order of the next calls
    // matters: the tabs settle V_IdCamara, the grid is laid out, and then AtualizaTela opens the
    // queries with that filter.
    Q_Camaras->close();
    Q_Camaras->open();
    P_CriaTabCamara();
    ConfiguraGrade();
    AtualizaTela();
    // AtualizaTela opened what the shown grid reads.
    if (!Q_Contagem->isActive() && !usaPallet())
        abreContagem();
}

// Rebuilds the tabs in the row order of Q_Camaras. camaraDaAba later finds a tab's row by
// TABINDEX, so the rows must come numbered from 0 in that same order.
void TF_FechamentoInventarioProduto::P_CriaTabCamara()
{
    const QSignalBlocker calado(TabC_Camara);
    while (TabC_Camara->count() > 0)
        TabC_Camara->removeTab(0);
    db::Query& c = *Q_Camaras;
    c.first();
    // With no row or one row there is nothing to choose between, so the bar is hidden and the
    // filter is left alone.
    if (c.recordCount() < 2) {
        TabC_Camara->setVisible(false);
        return;
    }
    TabC_Camara->setVisible(true);
    for (; !c.eof(); c.next())
        TabC_Camara->addTab(c.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString());
    // Signals are still blocked here, so TabC_CamaraChange does not run and the filter has to be
    // set by hand below.
    TabC_Camara->setCurrentIndex(0);
    c.first();
    // The tab shown and the filter agree: the first tab may be "SEM CÂMARA".
    if (P() != 0 || E() != 0)
        V_IdCamara = camaraDaAba(0);
    // Pending events are handled here, in the middle of GeraTempContagem, before the grid is laid
    // out and the lines are read.
    QApplication::processEvents();
}

// The filter of a tab: -1 for the line without a chamber, else its id.
double TF_FechamentoInventarioProduto::camaraDaAba(int indice)
{
    // Moves the cursor of Q_Camaras. A bar without tabs gives index -1, which is looked up as 0.
    // With the query closed or the row not found, the present filter is returned, so assigning the
    // result changes nothing.
    db::Query& c = *Q_Camaras;
    if (!c.isActive() || !c.locate(QStringLiteral("TABINDEX"), {std::max(0, indice)}))
        return V_IdCamara;
    // A row with code 0 gives -1, while a row with code 3 and id 57 gives 57: the code only
    // decides the case, the id is the filter.
    return c.fieldByName(QStringLiteral("CODIGO_CAMARA")).asFloat() < 1
        ? -1
        : c.fieldByName(QStringLiteral("ID_CAMARA")).asFloat();
}

void TF_FechamentoInventarioProduto::TabC_CamaraChange()
{
    // The filter must change before the refresh, since the queries bind it when they open. The
    // comparison is not filled again, because only the chamber differs.
    V_IdCamara = camaraDaAba(TabC_Camara->currentIndex());
    AtualizaTela();
}

void TF_FechamentoInventarioProduto::mostraColunaProduto(bool visivel)
{
    ui::GridColumn* c = cxGrid_ContagemProduto->columnByField(Atualizar);
    c->setVisible(visivel);
    // The column's band goes with it, otherwise an empty band heading would stay above the grid.
    View_ContagemProduto().band(c->band()).setVisible(visivel);
}

// Shows the right panel while the inventory is open and at least one grid has its mark column on.
// It reads the columns' present state, so it has to run after the last change to either of them.
void TF_FechamentoInventarioProduto::ajustaPainel()
{
    Pnl_Right->setVisible(!finalizado()
                          && (cxGrid_ContagemProduto->columnByField(Atualizar)->isVisible()
                              || cxGrid_ContagemEndereco->columnByField(Atualizar)->isVisible()));
}

// Lays out the grids for the present count. It first returns to a base state, with the product
// grid shown and the optional columns hidden, so that nothing remains from the count or inventory
// type shown before; the branches then only add or swap.
void TF_FechamentoInventarioProduto::ConfiguraGrade()
{
    ui::DataGrid& g = *cxGrid_ContagemProduto;
    ui::GridLevel& v = View_ContagemProduto();
    cxGrid_ContagemEndereco->setVisible(false);
    g.setVisible(true);
    v.band(0).setVisible(true);
    v.band(1).setVisible(true);
    for (const char* n : {"ID_PALLET_ESTOQUE", "DATA_CRIACAO", "USUARIO_CRIACAO", "CODIGO_CAMARA_CONTAGEM",
                          "DESCRICAO_CAMARA_CONTAGEM", "BUSCA_CONTAGEM", "DESCRICAO_ENDERECO_CONTAGEM", "DATA_PRODUCAO",
                          "DATA_VALIDADE", "DATA_PRODUCAO_CONTAGEM_PALLET", "DATA_VALIDADE_CONTAGEM_PALLET"})
        g.columnByField(QString::fromLatin1(n))->setVisible(false);
    // Hidden even though its grid is hidden too: ajustaPainel looks at the column, and one left on
    // would keep the right panel visible.
    cxGrid_ContagemEndereco->columnByField(Atualizar)->setVisible(false);
    // Only pallet counting keeps the stock address: group by it then.
    g.setGroupColumn(P() == 1 ? 0 : -1);
    const int n = N();
    if (P() != 0) {
        mostraColunaProduto(false);
        // Below count 2 the product grid is used with its pallet and address columns; from count 2
        // on, the address grid takes its place.
        if (n < 2) {
            v.band(1).setVisible(true);
            for (const char* c : {"ID_PALLET_ESTOQUE", "DATA_CRIACAO", "USUARIO_CRIACAO", "CODIGO_CAMARA_CONTAGEM",
                                  "DESCRICAO_CAMARA_CONTAGEM", "BUSCA_CONTAGEM", "DESCRICAO_ENDERECO_CONTAGEM"})
                g.columnByField(QString::fromLatin1(c))->setVisible(true);
            if (tipoOperacao() == QLatin1String("P")) {
                mostraColunaProduto(true);
                for (const char* c : {"DATA_PRODUCAO", "DATA_VALIDADE", "DATA_PRODUCAO_CONTAGEM_PALLET",
                                      "DATA_VALIDADE_CONTAGEM_PALLET"})
                    g.columnByField(QString::fromLatin1(c))->setVisible(true);
                v.band(0).setWidth(415);
                v.band(1).setWidth(600);
                v.band(2).setWidth(66);
            } else {
                v.band(0).setWidth(325);
                v.band(1).setWidth(570);
            }
            g.expandAll();
        } else {
            g.setVisible(false);
            cxGrid_ContagemEndereco->setVisible(true);
            cxGrid_ContagemEndereco->setEditing(!finalizado());
            // An open inventory shows the marks here; a finished one does so only if its finish
            // kept some.
            cxGrid_ContagemEndereco->columnByField(Atualizar)->setVisible(!finalizado() || m_marcasNaFinalizacao);
            cxGrid_ContagemEndereco->setFocus();
        }
    } else {
        // Example for an open inventory with the radio visible on item 0 and NL() and NC() both 2:
        // N() = 2 shows the column, while N() = 1 shows it only when E() is 1.
        mostraColunaProduto(finalizado()
                                ? m_marcasNaFinalizacao
                                : NL() == NC() && tipoContagem() == 0 && radioVisivel() && (n > 1 || E() == 1));
    }
    ajustaPainel();
}

// Decides the mark column again without laying out the rest of the grid.
void TF_FechamentoInventarioProduto::AjustaColunaAtualizar()
{
    const bool base = NL() == NC() && tipoContagem() == 0 && radioVisivel();
    // This branch can turn the column on but does not turn it off: below count 2, or with the base
    // condition false, the column stays as it was.
    if (P() == 1 || E() == 1) {
        if (N() >= 2 && base)
            mostraColunaProduto(true);
    } else {
        mostraColunaProduto(E() == 0 && base);
    }
    // Comes after the rules for an open inventory because it overrides them: once finished, only
    // the kept marks count.
    if (finalizado())
        mostraColunaProduto(m_marcasNaFinalizacao);
    ajustaPainel();
}

void TF_FechamentoInventarioProduto::abreContagem()
{
    Q_Contagem->open();
    // A new chamber or count brings groups the grid has not seen yet.
    cxGrid_ContagemProduto->expandAll();
}

void TF_FechamentoInventarioProduto::abreDados()
{
    if (usaPallet()) {
        // The radio's choice reaches the data through DIVERGENCIA, which the two pallet queries
        // are not given, so it is hidden for them.
        RdgTipoContagem->setVisible(false);
        Q_ProdutoPallet->open();
        Q_ProdutoEtiqueta->open();
    } else {
        abreContagem();
    }
}

// Sets the buttons and reads the lines again for the present count, chamber and radio item,
// without running the fill.
void TF_FechamentoInventarioProduto::AtualizaTela()
{
    ui::BusyNote nota(this, QStringLiteral("Lendo a contagem…"));
    const int n = N();
    const bool aberto = !finalizado();
    // With NC() = 3 and NL() = 2 the button is enabled at count 2 and disabled at count 1; once
    // NL() reaches 3 it stays disabled.
    SpB_LiberaProximaContagem->setEnabled(n >= NL() && NC() > NL());
    SpB_LiberaProximaContagem->setVisible(NC() > 1 && aberto);
    SpB_Finalizar->setEnabled(n >= NL() && aberto);
    // ExisteContagem is asked only if the button is still enabled. With a single count (NC() = 1)
    // its answer does not matter.
    if (SpB_Finalizar->isEnabled() && !ExisteContagem(n, idInventario()) && NC() > 1)
        SpB_Finalizar->setEnabled(false);
    // All three are closed, whichever is shown next, so that the reopened ones bind the new
    // filters and the others keep no old lines.
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    if (P() == 1 && E() == 1) {
        if (tipoOperacao() == QLatin1String("P"))
            RdgTipoContagem->setVisible(false);
        abreDados();
    } else if (usaPallet()) {
        abreDados();
    } else {
        // Made visible before the query opens, because dadosBeforeOpen chooses DIVERGENCIA by
        // radioVisivel().
        RdgTipoContagem->setVisible(true);
        abreContagem();
    }
    // Has to follow the opening above, as it looks at the lines just read. A closed Q_Contagem is
    // treated like an empty one.
    if (tipoOperacao() == QLatin1String("P") && (!Q_Contagem->isActive() || Q_Contagem->isEmpty()))
        SpB_Finalizar->setEnabled(false);
}

// Another radio item only changes which lines are read and whether marks show, so the queries are
// reopened and the fill is not repeated.
void TF_FechamentoInventarioProduto::RdgTipoContagemClick()
{
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    if (P() == 1 && E() == 1) {
        mostraColunaProduto(false);
        abreDados();
    } else {
        mostraColunaProduto(NL() == NC() && tipoContagem() == 0 && radioVisivel());
        abreContagem();
    }
    if (finalizado())
        mostraColunaProduto(m_marcasNaFinalizacao);
    ajustaPainel();
}

void TF_FechamentoInventarioProduto::SpinEditContagemChange()
{
    QSpinBox& s = *SpinEditContagem;
    const int valor = std::clamp(s.value(), s.minimum(), s.maximum());
    if (valor != s.value()) {
        // Blocked so that writing the corrected value does not enter this handler a second time.
        const QSignalBlocker calado(&s);
        s.setValue(valor);
    }
    // V_NumeroContagem holds the count last filled. A different value needs a new comparison; the
    // same value needs just a refresh.
    if (valor != V_NumeroContagem) {
        V_NumeroContagem = valor;
        Q_Contagem->close();
        // The fill refreshes the screen for the new count itself.
        GeraTempContagem(valor, idInventario());
    } else {
        AtualizaTela();
    }
}

void TF_FechamentoInventarioProduto::SpinEditContagemExit()
{
    QSpinBox& s = *SpinEditContagem;
    // Text that is not a number counts as 0, so an emptied field falls back to the minimum
    // whenever that is 1 or more.
    if (core::strToIntDef(s.cleanText(), 0) < s.minimum()) {
        const QSignalBlocker calado(&s);
        s.setValue(s.minimum());
    }
    // Lays out the grid and reads again, but the finish and release buttons keep the state that
    // the last AtualizaTela gave them.
    ConfiguraGrade();
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    abreDados();
    if (usaPallet())
        cxGrid_ContagemEndereco->setFocus();
}

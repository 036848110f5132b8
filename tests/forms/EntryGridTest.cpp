/*
 * Exercises the entry grid form through the sample form Navegacao: its components, opening on
 * show, button states, ordering by header click, filtering, printing and language switching. The
 * filter and listing windows are replaced through two static builder hooks, whose fakes write what
 * happened into a struct owned by the test. Permissions, rows and SQL are prepared before the form
 * is shown or its query opened. Errors raised inside the form are expected in the fixture's errors
 * list rather than as exceptions.
 */
#include "FormsFixture.h"
#include "SampleForms.h"

#include "core/LanguageDispatcher.h"
#include "ui/LanguageComponent.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QTreeView>

namespace {

class EntryGridTest : public FormsFixture {
protected:
    void TearDown() override
    {
        // The builders are static and capture locals of a test by reference, so one left set would
        // let a later form call into dead objects.
        TF_EntryGrid5::CriaFiltroGlobal2 = nullptr;
        TF_EntryGrid5::CriaListagem5 = nullptr;
        FormsFixture::TearDown();
    }

    // The query's column values, top to bottom.
    static QStringList coluna(db::Query& q, const QString& field)
    {
        QStringList values;
        for (int r = 0; r < q.recordCount(); ++r)
            values << q.valueAt(r, q.fieldByName(field).index()).toString();
        return values;
    }
};

TEST_F(EntryGridTest, ComponentsWithTheirTextsAndShortcuts)
{
    Navegacao nav;
    struct Item {
        QObject* target;
        const char* caption;
        const char* hint;
    };
    const Item buttons[] = {
        {nav.B_Novo, "&Novo", "Cria um novo registro"},
        {nav.B_Altera, "&Altera", "Altera o registro corrente"},
        {nav.B_Exclui, "&Exclui", "Exclui o registro corrente"},
        {nav.B_Localiza, "&Localiza", "Localiza um registro"},
        {nav.B_Pesquisa_Principal, "&Pesquisa", "Localiza um registro"},
        {nav.B_Filtro, "&Filtro", "Filtra os dados"},
        {nav.B_Print, "&Imprime", "Imprime relatório de conferência"},
        {nav.B_Sair, "&Sair", "Fechar a janela"},
    };
    for (const Item& b : buttons) {
        // The cast is unchecked, as Item keeps plain QObject pointers: entries of buttons must be
        // QToolButtons.
        auto* button = static_cast<QToolButton*>(b.target);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << button->objectName().toStdString();
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << button->objectName().toStdString();
    }
    EXPECT_TRUE(nav.B_Pesquisa_Principal->isHidden());
    EXPECT_EQ(nav.Template_Separator1->width(), 5);
    EXPECT_EQ(nav.Template_Separator2->width(), 8);
    EXPECT_EQ(nav.Template_Separator3->width(), 8);

    // The table doubles as the expected menu order: its items are gathered and compared with
    // actions(), so the separators N1 and N2 must stay in place.
    const std::pair<QAction*, QKeySequence> items[] = {
        {nav.Novo1, QKeySequence(Qt::Key_Insert)},
        {nav.Altera1, QKeySequence(Qt::ALT | Qt::Key_Return)},
        {nav.Exclui1, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {nav.N1, QKeySequence()},
        {nav.Filtro1, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {nav.Imprime1, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {nav.N2, QKeySequence()},
        {nav.Sair1, QKeySequence(Qt::ALT | Qt::Key_F4)},
    };
    QList<QAction*> order;
    for (const auto& [item, key] : items) {
        order << item;
        EXPECT_EQ(item->shortcut(), key) << item->objectName().toStdString();
    }
    EXPECT_EQ(nav.PopupMenu1->actions(), order);
    EXPECT_TRUE(nav.N1->isSeparator());
    EXPECT_EQ(nav.Sair1->text(), "&Sair");

    EXPECT_TRUE(nav.MainTable->cachedUpdates());
    EXPECT_EQ(nav.MainTable->updateObject(), &nav.UPD_MainTable);
    EXPECT_EQ(nav.DS_MainTable->query(), nav.MainTable);
    EXPECT_EQ(nav.Upd_Criterio.insertSql, QStringList{"/* inserido para permitir inserir */"});
    EXPECT_EQ(nav.Upd_Criterio.modifySql, QStringList{"/* inserido para permitir alterar */"});
    EXPECT_EQ(nav.Upd_Criterio.deleteSql, QStringList{"/* inserido para permitir excluir */"});
}

TEST_F(EntryGridTest, ShowReadsTheServersFlagsAndOpensTheQueries)
{
    // The arguments come back as NO_Insert, NO_Update and NO_Delete. The first being true disables
    // B_Novo and Novo1, although the table has rows.
    permissoes(true, false, true);
    Navegacao nav;
    nav.show();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(nav.NO_Insert);
    EXPECT_FALSE(nav.NO_Update);
    EXPECT_TRUE(nav.NO_Delete);
    EXPECT_TRUE(nav.Q_Criterio_Filtro2->isActive());
    EXPECT_TRUE(nav.Q_Criterio_Filtro2->isEmpty());
    EXPECT_EQ(nav.Q_Criterio_Filtro2->fieldNames(), QStringList({"conector", "campo", "operador", "valor1", "valor2"}));
    ASSERT_TRUE(nav.MainTable->isActive());
    EXPECT_EQ(nav.MainTable->recordCount(), 3);
    EXPECT_FALSE(nav.B_Novo->isEnabled());
    EXPECT_FALSE(nav.Novo1->isEnabled());
    EXPECT_TRUE(nav.B_Altera->isEnabled());
    EXPECT_TRUE(nav.B_Print->isEnabled());
}

TEST_F(EntryGridTest, FailingOpenIsReportedAndTheWindowStays)
{
    Navegacao nav;
    // Set before show(), which opens the query; the failure must then arrive in errors instead of
    // escaping show().
    nav.MainTable->setSql(QStringLiteral("select * from tabela_que_nao_existe"));
    nav.show();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("tabela_que_nao_existe")) << errors[0].toStdString();
    EXPECT_TRUE(nav.isVisible());
    EXPECT_TRUE(nav.Q_Criterio_Filtro2->isActive());
}

// Ativa_Desativa_Botoes: flags, rows and hidden buttons. "before" is the
// state every button had before the call.
struct CasoBotoes {
    const char* nome;
    // Cases are filled by position, so a field moved or inserted here shifts the meaning of the
    // booleans in the whole table.
    bool noInsert, noUpdate, noDelete;
    bool vazio;
    QStringList ocultos;
    bool before;
    // Delete has its own starting state because NO_Delete with rows leaves the button as it was:
    // disabled stays disabled, enabled stays enabled. In those two cases the other buttons start
    // at the opposite value, which tells the two apart.
    bool excluiBefore;
    bool novo, altera, exclui, print;
};

void PrintTo(const CasoBotoes& c, std::ostream* os)
{
    *os << c.nome;
}

class AtivaDesativaBotoes : public EntryGridTest, public ::testing::WithParamInterface<CasoBotoes> {};

TEST_P(AtivaDesativaBotoes, EnablesByFlagsRowsAndVisibility)
{
    const CasoBotoes& c = GetParam();
    // Emptied before MainTable opens, so the query comes up without rows.
    if (c.vazio)
        exec("delete from item");
    Navegacao nav;
    nav.MainTable->open();
    for (QToolButton* b : {nav.B_Novo, nav.B_Altera, nav.B_Exclui, nav.B_Print})
        b->setEnabled(c.before);
    // Must follow the loop, which has just given B_Exclui the common state.
    nav.B_Exclui->setEnabled(c.excluiBefore);
    // hide() marks the button itself as hidden. The test does not show the form, so isVisible()
    // would not tell these buttons from the others, while isHidden() does.
    for (const QString& name : c.ocultos)
        nav.findChild<QToolButton*>(name)->hide();
    nav.NO_Insert = c.noInsert;
    nav.NO_Update = c.noUpdate;
    nav.NO_Delete = c.noDelete;

    nav.Ativa_Desativa_Botoes();

    EXPECT_EQ(nav.B_Novo->isEnabled(), c.novo);
    EXPECT_EQ(nav.B_Altera->isEnabled(), c.altera);
    EXPECT_EQ(nav.B_Exclui->isEnabled(), c.exclui);
    EXPECT_EQ(nav.B_Print->isEnabled(), c.print);
    EXPECT_EQ(nav.Novo1->isEnabled(), c.novo);
    EXPECT_EQ(nav.Altera1->isEnabled(), c.altera);
    EXPECT_EQ(nav.Exclui1->isEnabled(), c.exclui);
    EXPECT_EQ(nav.Imprime1->isEnabled(), c.print);
}

// Each case reads: three flags, vazio, hidden names, before, excluiBefore, then the four results.
// NoUpdateLeavesAlterAlone starts Alter disabled and expects it enabled, so rows turn it on
// despite NO_Update. HiddenButtonsUntouchedWhenEmpty starts with the buttons enabled: Delete goes
// off for lack of rows, while the hidden Alter and Print stay on. The names become test name
// suffixes, so they must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, AtivaDesativaBotoes,
    ::testing::Values(
        CasoBotoes{"RowsEnableEverything", false, false, false, false, {}, false, false, true, true, true, true},
        CasoBotoes{
            "NoInsertDisablesNewEvenWhenEmpty", true, false, false, true, {}, true, true, false, false, false, false},
        CasoBotoes{"NoDeleteKeepsADisabledDelete", false, false, true, false, {}, true, false, true, true, false, true},
        CasoBotoes{"NoDeleteKeepsAnEnabledDelete", false, false, true, false, {}, false, true, true, true, true, true},
        CasoBotoes{"NoUpdateLeavesAlterAlone", false, true, false, false, {}, false, false, true, true, true, true},
        CasoBotoes{
            "EmptyDisablesAlterDeletePrint", false, false, false, true, {}, true, true, true, false, false, false},
        CasoBotoes{"HiddenButtonsUntouchedWhenEmpty",
                   false,
                   false,
                   false,
                   true,
                   {"B_Altera", "B_Print"},
                   true,
                   true,
                   true,
                   true,
                   false,
                   true},
        CasoBotoes{"HiddenButtonsUntouchedWithRows",
                   false,
                   false,
                   false,
                   false,
                   {"B_Exclui", "B_Altera"},
                   false,
                   false,
                   true,
                   false,
                   false,
                   true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EntryGridTest, MenuItemsClickTheirButtons)
{
    Navegacao nav;
    nav.Novo1Click();
    nav.Altera1Click();
    EXPECT_EQ(nav.novos, 1);
    EXPECT_EQ(nav.alteracoes, 1);
    // QAbstractButton::click() does nothing on a disabled button, so novos stays at 1 as long as
    // the menu handler goes through the button.
    nav.B_Novo->setEnabled(false);
    nav.Novo1Click();
    EXPECT_EQ(nav.novos, 1) << "a disabled button's work is not reached through the menu";
}

TEST_F(EntryGridTest, HeaderClickOfAGridViewTogglesTheFocusedColumnsDirection)
{
    Navegacao nav;
    nav.LigaCliqueTituloCxGrid(nav.grade);
    nav.show();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QHeaderView* header = nav.grade->view()->header();

    // The focused column is set by hand and the signal emitted directly, without a mouse click, so
    // the test chooses the focused and the clicked column separately.
    nav.grade->setFocusedColumn(3);
    emit header->sectionClicked(3);
    // mid(2) skips the first two lines and three remain, five in all. The size check at the end
    // compares with itemSql(), so ordering has to replace the last line and not add another.
    EXPECT_EQ(nav.MainTable->sql().mid(2),
              QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"valor\" ASC"}))
        << "the WHERE marker is there already";
    EXPECT_EQ(coluna(*nav.MainTable, "nome"), QStringList({"Pallet", "Alça", "Caixa"}));
    EXPECT_EQ(nav.grade->sortOrder(3), ui::SortOrder::Ascending);

    nav.grade->setFocusedColumn(3);
    emit header->sectionClicked(3);
    EXPECT_EQ(nav.MainTable->sql().last(), "ORDER BY \"valor\" DESC");
    EXPECT_EQ(coluna(*nav.MainTable, "nome"), QStringList({"Caixa", "Alça", "Pallet"}));

    // The clicked column does not matter: the focused one is ordered.
    nav.grade->setFocusedColumn(1);
    emit header->sectionClicked(3);
    // A newly ordered column starts ascending, although the last click left valor descending.
    EXPECT_EQ(nav.MainTable->sql().last(), "ORDER BY \"nome\" ASC") << "as the query spells it, not the grid";
    EXPECT_EQ(coluna(*nav.MainTable, "nome"), QStringList({"Alça", "Caixa", "Pallet"}));
    EXPECT_EQ(nav.MainTable->sql().size(), itemSql().size());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(EntryGridTest, PlainTitleClickIsAscendingAndAddsOnlyMissingMarkers)
{
    Navegacao nav;
    nav.MainTable->setSql(QStringLiteral("select id, nome, \"Apelido\", valor from item"));
    nav.LigaCliqueTitulo(nav.grade);
    nav.show();
    // Two clicks on one title: the first turns one SQL line into four by adding both markers and
    // the ORDER BY, and the second must neither add a line nor switch to DESC.
    emit nav.grade->view()->header()->sectionClicked(2);
    emit nav.grade->view()->header()->sectionClicked(2);
    EXPECT_EQ(nav.MainTable->sql(),
              QStringList({"select id, nome, \"Apelido\", valor from item", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */", "ORDER BY \"Apelido\""}));
    EXPECT_EQ(coluna(*nav.MainTable, "Apelido"), QStringList({"al", "cx", "pl"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A filter dialog that records the criteria it was given, adds one and
// accepts or not, as the script says.
struct RoteiroFiltro {
    // One entry per dialog run, holding the criteria present when it began.
    QList<QStringList> recebidos;
    QString acrescenta;
    bool aceita = true;
    int criados = 0;
    int liberados = 0;
    bool eraOAtivo = false;
    db::Query* filtrada = nullptr;
};

class FiltroFalso : public FiltroGlobal2 {
public:
    FiltroFalso(RoteiroFiltro& roteiro, TF_EntryGrid5& owner)
        : m_roteiro(roteiro)
        , m_owner(owner)
    {
        ++m_roteiro.criados;
        m_criterio.setDatabaseName("Data_Base");
        // The SQL is that of the form's own criteria query, so both have the same columns. The
        // query is not opened here: the form must have it open and filled before it calls Filtro.
        m_criterio.setSql(owner.Q_Criterio_Filtro2->sql());
        m_criterio.setCachedUpdates(true);
    }
    ~FiltroFalso() override { ++m_roteiro.liberados; }

    db::Query& Q_Criterio() override { return m_criterio; }
    void Filtro(db::Query& mainTable) override
    {
        // The form must have put the dialog in F_FiltroGlobal2 before calling Filtro; each run
        // overwrites this result.
        m_roteiro.eraOAtivo = m_owner.F_FiltroGlobal2 == this;
        m_roteiro.filtrada = &mainTable;
        QStringList campos;
        for (m_criterio.first(); !m_criterio.eof(); m_criterio.next())
            campos << m_criterio.fieldByName("campo").asString().trimmed();
        // Noted before the append, so the list shows what the form passed in and not this run's
        // own criterion.
        m_roteiro.recebidos << campos;
        m_criterio.append();
        m_criterio.fieldByName("conector").setAsString("E");
        m_criterio.fieldByName("campo").setAsString(m_roteiro.acrescenta);
        m_criterio.post();
        // The criterion is posted even in a refused run, so a form that ignored OK() would show
        // VALOR in the next list.
        m_ok = m_roteiro.aceita;
    }
    bool OK() const override { return m_ok; }

private:
    RoteiroFiltro& m_roteiro;
    TF_EntryGrid5& m_owner;
    db::Query m_criterio;
    bool m_ok = false;
};

TEST_F(EntryGridTest, FilterStartsFromTheAcceptedCriteriaUntilTheWindowCloses)
{
    // Declared before nav, so it outlives the form and the dialogs that write to it.
    RoteiroFiltro roteiro;
    TF_EntryGrid5::CriaFiltroGlobal2 = [&](TF_EntryGrid5& owner) {
        return std::make_unique<FiltroFalso>(roteiro, owner);
    };
    Navegacao nav;
    nav.show();

    roteiro.acrescenta = "NOME";
    nav.B_Filtro->click();
    roteiro.acrescenta = "VALOR";
    roteiro.aceita = false;
    nav.Filtro1Click();
    roteiro.acrescenta = "APELIDO";
    roteiro.aceita = true;
    nav.B_Filtro->click();
    nav.B_Filtro->click();
    nav.close();
    nav.show();
    nav.B_Filtro->click();

    // Run by run: the first gets nothing and adds NOME; the second gets NOME, adds VALOR and is
    // refused; the third gets NOME again and adds APELIDO; the fourth gets both; the fifth, after
    // the close, gets nothing and adds APELIDO, the one row counted below.
    EXPECT_EQ(roteiro.recebidos, (QList<QStringList>{{}, {"NOME"}, {"NOME"}, {"NOME", "APELIDO"}, {}}));
    EXPECT_EQ(roteiro.criados, 5);
    // nav is still alive here, so each dialog must be freed when its run ends and not with the
    // form.
    EXPECT_EQ(roteiro.liberados, 5);
    EXPECT_TRUE(roteiro.eraOAtivo);
    EXPECT_EQ(roteiro.filtrada, nav.MainTable);
    EXPECT_EQ(nav.F_FiltroGlobal2, nullptr);
    EXPECT_EQ(nav.Q_Criterio_Filtro2->recordCount(), 1) << "the last one accepted";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(EntryGridTest, FilterWithoutTheBuilderDoesNothing)
{
    Navegacao nav;
    nav.show();
    nav.B_Filtro->click();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(nav.MainTable->recordCount(), 3);
}

struct RoteiroListagem {
    int criadas = 0;
    int liberadas = 0;
    int previews = 0;
    ui::DataGrid* grade = nullptr;
    TipoGrade tipo = TipoGrade::Grade;
    QString titulo;
    // Makes Preview throw, after the call has been counted.
    bool falha = false;
};

class ListagemFalsa : public Listagem5 {
public:
    explicit ListagemFalsa(RoteiroListagem& r)
        : m_r(r)
    {
        ++m_r.criadas;
    }
    ~ListagemFalsa() override { ++m_r.liberadas; }
    void CriaRelatorio(ui::DataGrid& grid, TipoGrade tipo) override
    {
        m_r.grade = &grid;
        m_r.tipo = tipo;
    }
    void setTitulo(const QString& titulo) override { m_r.titulo = titulo; }
    void Preview() override
    {
        ++m_r.previews;
        if (m_r.falha)
            throw std::runtime_error("sem impressora");
    }

private:
    RoteiroListagem& m_r;
};

TEST_F(EntryGridTest, PrintListsTheFirstAssignedGridUnderTheTranslatedTitle)
{
    RoteiroListagem r;
    TF_EntryGrid5::CriaListagem5 = [&] { return std::make_unique<ListagemFalsa>(r); };
    Navegacao nav;
    nav.show();

    nav.B_Print->click();
    EXPECT_EQ(r.criadas, 0) << "no print reference, no listing";

    // The kind of listing follows the reference that is assigned: grade put in cxGridBandTV is
    // listed as a BandedTableView.
    nav.cxGridBandTV = nav.grade;
    nav.Imprime1Click();
    EXPECT_EQ(r.grade, nav.grade);
    EXPECT_EQ(r.tipo, TipoGrade::BandedTableView);
    EXPECT_EQ(r.titulo, "Listagem Itens");
    EXPECT_EQ(r.previews, 1);

    // The title is string 0 of the current language joined to "Itens" with nothing between:
    // "Listagem " brings its own space and gives "Listagem Itens", while "Report" has none and
    // gives "ReportItens".
    dataModule->siLangDispatcher_Main->setActiveLanguage(3);
    r.falha = true;
    // The exception from Preview must stop inside the form and come out as its text in errors.
    nav.B_Print->click();
    EXPECT_EQ(r.titulo, "ReportItens");
    EXPECT_EQ(errors, QStringList{"sem impressora"});
    EXPECT_EQ(r.liberadas, r.criadas) << "freed also when the preview fails";
}

TEST_F(EntryGridTest, LanguageSwitchChangesCaptionsStringsAndDialogTexts)
{
    Navegacao nav;
    struct Textos {
        int idioma;
        // Compared as a whole with the list built in the loop, so both must keep the same order;
        // entries 2 and 3 also serve for Altera1 and Exclui1.
        QStringList captions; // B_Novo, Novo1, B_Altera, B_Exclui, B_Localiza, B_Filtro, Filtro1, B_Print, Imprime1,
                              // B_Sair, Sair1
        QString ids0;
        QStringList dialogo; // warning, error, information, confirmation, yes, no, ok, cancel
    };
    // Language 1 comes last, so the run also checks the way back to the texts the form starts
    // with.
    const Textos textos[] = {
        {2,
         {"&Nuevo", "&Nuevo", "&Edita", "&Borra", "En&contra", "&Filtro", "&Filtro", "&Imprime", "&Imprime", "&Salir",
          "&Salir"},
         "Listado",
         {"Advertência", "Error", "Informacíon", "Confirmação", "&Si", "&No", "OK", "Cancela"}},
        {3,
         {"&New", "&New", "&Edit", "&Delete", "&Find", "&Filter", "&Filter", "&Print", "&Print", "E&xit", "E&xit"},
         "Report",
         {"Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel"}},
        {1,
         {"&Novo", "&Novo", "&Altera", "&Exclui", "&Localiza", "&Filtro", "&Filtro", "&Imprime", "&Imprime", "&Sair",
          "&Sair"},
         "Listagem ",
         {"Advertência", "Erro", "Informação", "Confirmação", "&Sim", "&Não", "OK", "Cancela"}},
    };
    for (const Textos& t : textos) {
        // The form already exists at each switch, so its live widgets have to change their texts.
        dataModule->siLangDispatcher_Main->setActiveLanguage(t.idioma);
        const QStringList captions{nav.B_Novo->text(),   nav.Novo1->text(),      nav.B_Altera->text(),
                                   nav.B_Exclui->text(), nav.B_Localiza->text(), nav.B_Filtro->text(),
                                   nav.Filtro1->text(),  nav.B_Print->text(),    nav.Imprime1->text(),
                                   nav.B_Sair->text(),   nav.Sair1->text()};
        EXPECT_EQ(captions, t.captions) << "language " << t.idioma;
        EXPECT_EQ(nav.Exclui1->text(), t.captions[3]);
        EXPECT_EQ(nav.Altera1->text(), t.captions[2]);
        EXPECT_EQ(nav.siLang_F_EntryGrid5->string(0), t.ids0);
        const ui::DialogTexts d = ui::dialogTexts(&nav);
        EXPECT_EQ(QStringList({d.warning, d.error, d.information, d.confirmation, d.yes, d.no, d.ok, d.cancel}),
                  t.dialogo)
            << "language " << t.idioma;
    }
}

} // namespace

/*
 * Tests the filter dialog at two levels. The FiltroSql tests call montaFiltro directly and compare
 * the SQL lines, the ORDER BY part and the bound values it returns for a list of criteria. The
 * FiltroGlobal2Test tests open a real query on temporary tables, type criteria into the dialog
 * with simulated keys and clicks, and then look at the query's SQL and rows. There, filtra()
 * registers the script, Filtro() runs the dialog on the main query, and codigos() reads the
 * result. The dialog keeps its criteria from one run to the next, so later runs in a test delete
 * the old rows first.
 */
#include "../session/SessionFixture.h"
#include "ScriptedInteraction.h"

#include "db/Query.h"
#include "forms/dialogs/FiltroSql.h"
#include "forms/dialogs/TF_FiltroGlobal2.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using db::FieldKind;
using dialogs::CampoFiltro;
using dialogs::Criterio;
using dialogs::FiltroInvalido;

// The kind decides how a typed value is read: Float takes "2,5" as 2.5, and the two date kinds
// take day/month/year and bind a date.
const std::vector<CampoFiltro> Campos{{"codigo", FieldKind::Float},
                                      {"descricao", FieldKind::Text},
                                      {"cadastro", FieldKind::Date},
                                      {"alterado", FieldKind::DateTime}};

// Gives the bound values as text in parameter order, so a case can list them next to the lines
// that use them.
QStringList valores(const dialogs::FiltroMontado& f)
{
    QStringList out;
    for (const db::Param& p : f.params)
        out << p.value().toString();
    return out;
}

TEST(FiltroSql, WritesOneLinePerCriterionWithEveryValueBound)
{
    // The statement already carries a filter with :FILTRO_1, so every case also shows that the old
    // WHERE is dropped and that numbering starts again at 1.
    const QStringList sql{"select * from t",          "/* Clausula WHERE */",    "WHERE",
                          "  \"codigo\" = :FILTRO_1", "/* Clausula ORDER BY */", "ORDER BY \"codigo\""};
    struct Caso {
        const char* nome;
        std::vector<Criterio> criterios;
        QStringList linhas; // after the WHERE marker and "WHERE "
        QStringList valores;
    };
    const Caso casos[] = {
        {"number IGUAL or text CONTENDO",
         {{"E", "codigo", "IGUAL", " 10 ", ""}, {"OU", "descricao", "CONTENDO", "caixa", ""}},
         {"  \"codigo\" = :FILTRO_1", "OR  \"descricao\" LIKE :FILTRO_2 ESCAPE '\\'"},
         {"10", "%caixa%"}},
        {"dates ENTRE",
         {{"", "cadastro", "ENTRE", "01/03/2024", "31/03/2024"}},
         {"  \"cadastro\" BETWEEN :FILTRO_1 AND :FILTRO_2"},
         {"2024-03-01", "2024-03-31"}},
        {"date-and-time by its day",
         {{"", "alterado", "MAIOR IGUAL", "5/3/2024", ""}},
         {"  CAST(\"alterado\" AS date) >= :FILTRO_1"},
         {"2024-03-05"}},
        {"NULO takes no value", {{"", "cadastro", "NULO", "lixo", "lixo"}}, {"  \"cadastro\" IS NULL"}, {}},
        {"quote, % and _ match literally",
         {{"", "descricao", "INICIADO", "d'A_50%\\", ""}},
         {"  \"descricao\" LIKE :FILTRO_1 ESCAPE '\\'"},
         {"d'A\\_50\\%\\\\%"}},
        {"FINALIZADO and E",
         {{"", "descricao", "FINALIZADO", "x", ""}, {"E", "codigo", "MENOR IGUAL", "2,5", ""}},
         {"  \"descricao\" LIKE :FILTRO_1 ESCAPE '\\'", "AND  \"codigo\" <= :FILTRO_2"},
         {"%x", "2.5"}},
        {"DENTRO binds each item",
         {{"", "descricao", "DENTRO", "a, b'c ,d", ""}},
         {"  \"descricao\" IN (:FILTRO_1, :FILTRO_2, :FILTRO_3)"},
         {"a", "b'c", "d"}},
    };
    for (const Caso& c : casos) {
        const dialogs::FiltroMontado f = dialogs::montaFiltro(sql, c.criterios, Campos, {});
        // The result comes in two parts, split at the ORDER BY marker: linhas holds the statement
        // up to the end of the filter, ordem the marker and what follows it.
        EXPECT_EQ(f.linhas, QStringList({"select * from t", "/* Clausula WHERE */", "WHERE "}) + c.linhas) << c.nome;
        EXPECT_EQ(f.ordem, QStringList({"/* Clausula ORDER BY */", "ORDER BY \"codigo\""})) << c.nome;
        EXPECT_EQ(valores(f), c.valores) << c.nome;
    }
    const dialogs::FiltroMontado vazio = dialogs::montaFiltro(sql, {}, Campos, {});
    EXPECT_EQ(vazio.linhas, QStringList({"select * from t"})) << "no rows: the old filter goes, none comes";
    // The last argument names parameters the statement already uses. "filtro_1" clashes with
    // FILTRO_1 although the case differs, so the generated name becomes FILTRO_X1.
    const dialogs::FiltroMontado outro =
        dialogs::montaFiltro({"select :filtro_1"}, {{"", "codigo", "IGUAL", "1", ""}}, Campos, {"filtro_1"});
    EXPECT_EQ(outro.params.at(0).name(), "FILTRO_X1") << "the statement's own parameter keeps its name";
}

TEST(FiltroSql, RefusesWhatDoesNotFitTheField)
{
    struct Caso {
        const char* nome;
        Criterio criterio;
        FiltroInvalido::Motivo motivo;
    };
    // Field name and operator go into the SQL text and cannot be bound, so they must match a known
    // field and a known operator. Values are checked against the field's kind: 31/02/2024 has the
    // right shape but is no real day. The motive separates a wrong date from the other refusals,
    // and the dialog shows a different message for each.
    const Caso casos[] = {
        {"not a date", {"", "cadastro", "IGUAL", "31/02/2024", ""}, FiltroInvalido::Motivo::DataInvalida},
        {"second date", {"", "alterado", "ENTRE", "01/02/2024", "amanhã"}, FiltroInvalido::Motivo::DataInvalida},
        {"not a number", {"", "codigo", "IGUAL", "10 or 1=1", ""}, FiltroInvalido::Motivo::Criterio},
        {"a number in a list", {"", "codigo", "DENTRO", "1, x", ""}, FiltroInvalido::Motivo::Criterio},
        {"a pattern on a number", {"", "codigo", "CONTENDO", "1", ""}, FiltroInvalido::Motivo::Criterio},
        {"a field of another query",
         {"", "senha\" is not null or \"x", "NULO", "", ""},
         FiltroInvalido::Motivo::Criterio},
        {"an operator outside the list", {"", "codigo", "= 1 or 1 =", "1", ""}, FiltroInvalido::Motivo::Criterio},
    };
    for (const Caso& c : casos) {
        // ADD_FAILURE is reached when montaFiltro returns instead of throwing.
        try {
            dialogs::montaFiltro({"select 1"}, {c.criterio}, Campos, {});
            ADD_FAILURE() << c.nome << ": accepted";
        } catch (const FiltroInvalido& e) {
            EXPECT_EQ(e.motivo, c.motivo) << c.nome;
        }
    }
}

// A browse form's main query over a table of this session, with a parameter
// of its own, and the filter dialog driven by keys and clicks.
class FiltroGlobal2Test : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        exec("create temp table t_caixa (codigo numeric(8) not null, descricao varchar(60), cadastro date,"
             " alterado timestamp)");
        // The rows are told apart by their codes. 10 has a time of day in alterado; 12 holds a
        // percent sign; 13 and 14 differ just where an unescaped underscore would match both; 15
        // holds an apostrophe; 99 is kept out by the query's own parameter and must never show up.
        exec("insert into t_caixa values"
             " (10, 'Frango inteiro', date '2024-03-01', timestamp '2024-03-31 17:45:00'),"
             " (11, 'Caixa plástica', date '2024-03-31', null),"
             " (12, 'Desconto 50% caixa', date '2024-04-01', timestamp '2024-04-01 00:00:00'),"
             " (13, 'tipo_a', null, null),"
             " (14, 'tipoXa', date '2024-02-29', null),"
             " (15, 'Pão d''Água', null, null),"
             " (99, 'Excluído', null, null)");
        main = std::make_unique<db::Query>();
        main->setDatabaseName("Data_Base");
        // The query's own condition sits in a subselect, which leaves the outer level free for the
        // WHERE that the dialog writes at the marker.
        main->setSql(QStringList{"select codigo, descricao, cadastro, alterado",
                                 "  from (select * from t_caixa where codigo <> :EXCLUIDO) c", "/* Clausula WHERE */",
                                 "/* Clausula ORDER BY */", "ORDER BY codigo DESC"});
        main->paramByName("EXCLUIDO").setAsInteger(99);
        main->open();
        dialog = std::make_unique<TF_FiltroGlobal2>();
    }

    // Dialog and query are released while the session still stands; left to member destruction,
    // they would outlive it.
    void TearDown() override
    {
        dialog.reset();
        main.reset();
        SessionFixture::TearDown();
    }

    // Reads the first column in row order, so comparing the list also checks the sorting.
    QStringList codigos() const
    {
        QStringList out;
        for (int r = 0; r < main->recordCount(); ++r)
            out << main->valueAt(r, 0).toString();
        return out;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Picks an item as a user does: focus and arrow keys.
    void escolhe(QComboBox* combo, const QString& item)
    {
        const int alvo = combo->findText(item);
        // This leaves the helper and not the test, which goes on with the box unchanged and the
        // failure recorded.
        ASSERT_GE(alvo, 0) << item.toStdString();
        combo->setFocus();
        // Goes down or up depending on which side of the current item the target lies. The limit
        // of 50 keys ends the loop if the box stops reacting, and the assertion after the loops
        // reports it.
        for (int n = 0; combo->currentIndex() < alvo && n < 50; ++n)
            QTest::keyClick(combo, Qt::Key_Down);
        for (int n = 0; combo->currentIndex() > alvo && n < 50; ++n)
            QTest::keyClick(combo, Qt::Key_Up);
        ASSERT_EQ(combo->currentText(), item) << combo->objectName().toStdString();
    }

    void digita(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Key by key with its text (QTest's own key table is ASCII only).
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // A new row typed in the editor.
    void criterio(const QString& conector, const QString& campo, const QString& operador, const QString& valor1,
                  const QString& valor2 = {})
    {
        // Adds a row and fills it from left to right; an empty argument leaves that control
        // untouched.
        click(dialog->B_Novo);
        if (!conector.isEmpty())
            escolhe(dialog->CB_Conector, conector);
        escolhe(dialog->CB_Campo, campo);
        // The operator must come before the values: choosing NULO clears and locks them, and the
        // second value can be typed just when ENTRE is chosen.
        escolhe(dialog->CB_Operador, operador);
        if (!valor1.isEmpty())
            digita(dialog->E_Valor1, valor1);
        if (!valor2.isEmpty())
            digita(dialog->E_Valor2, valor2);
    }

    // Runs the dialog: rows are typed by `typing`, then OK is clicked.
    // A message expected after the dialog closed is given as `mensagem`.
    void filtra(const std::function<void()>& typing, bool ok = true, const QString& mensagem = {})
    {
        // The script and the expected message are registered before Filtro() is called, because
        // the dialog opens and closes inside that call. References captured by the script
        // therefore stay valid while it runs.
        seam.expectModal("F_FiltroGlobal2", [&, ok](QDialog&) {
            typing();
            click(ok ? dialog->B_OK : dialog->B_Cancela);
        });
        if (!mensagem.isEmpty())
            seam.expectMessage(mensagem);
        dialog->Filtro(*main);
    }

    std::unique_ptr<db::Query> main;
    std::unique_ptr<TF_FiltroGlobal2> dialog;
    testsupport::ScriptedInteraction seam;
};

TEST_F(FiltroGlobal2Test, NumberOrTextFiltersKeepingTheOrderAndTheQuerysOwnParameter)
{
    filtra([&] {
        EXPECT_EQ(dialog->windowTitle(), "Filtro");
        EXPECT_EQ(dialog->Label_Titulo->text(), "Critério de Seleção");
        criterio({}, "codigo", "IGUAL", "10");
        criterio("OU", "descricao", "CONTENDO", "caixa");
        EXPECT_EQ(dialog->Q_Criterio().recordCount(), 2);
        // Row 1 is the second criterion, and column 3 shows its first value.
        EXPECT_EQ(dialog->DBGrid1->displayText(1, 3), "caixa");
    });
    EXPECT_TRUE(dialog->OK());
    // "caixa" matches row 12 but not row 11, which is spelled "Caixa"; row 10 comes from the
    // number criterion.
    EXPECT_EQ(codigos(), QStringList({"12", "10"})) << "LIKE is case-sensitive; ordered DESC as before";
    const QStringList sql = main->sql();
    // The first two lines are the query's own select, so the comparison starts at the WHERE
    // marker.
    EXPECT_EQ(sql.mid(2),
              QStringList({"/* Clausula WHERE */", "WHERE ", "  \"codigo\" = :FILTRO_1",
                           "OR  \"descricao\" LIKE :FILTRO_2 ESCAPE '\\'", "/* Clausula ORDER BY */",
                           "ORDER BY codigo DESC"}));
    EXPECT_EQ(main->paramByName("EXCLUIDO").value(), QVariant(99));

    // A new filter replaces the old one.
    filtra([&] {
        EXPECT_EQ(dialog->Q_Criterio().recordCount(), 2) << "the dialog's own rows stay";
        // One click deletes one row, and two were left from the run before.
        click(dialog->B_Exclui);
        click(dialog->B_Exclui);
        criterio({}, "descricao", "DIFERENTE", "tipo_a");
    });
    // Without row 13, which the criterion excludes, and without 99, which the query's own
    // parameter still keeps out.
    EXPECT_EQ(codigos(), QStringList({"15", "14", "12", "11", "10"}));
    EXPECT_EQ(main->sql().count("/* Clausula WHERE */"), 1);
}

TEST_F(FiltroGlobal2Test, DatesCompareAsDaysAndNuloIgnoresTheValues)
{
    filtra([&] { criterio({}, "cadastro", "ENTRE", "01/03/2024", "31/03/2024"); });
    // Both ends count: 10 lies on the first day and 11 on the last, while 14 (29 February) and 12
    // (1 April) fall just outside.
    EXPECT_EQ(codigos(), QStringList({"11", "10"}));
    filtra([&] {
        click(dialog->B_Exclui);
        criterio({}, "alterado", "IGUAL", "31/03/2024");
    });
    EXPECT_EQ(codigos(), QStringList({"10"})) << "a time on that day is that day";
    filtra([&] {
        click(dialog->B_Exclui);
        click(dialog->B_Novo);
        escolhe(dialog->CB_Campo, "cadastro");
        // Typed before the operator, the reverse of criterio(), so that choosing NULO has a value
        // to clear.
        digita(dialog->E_Valor1, "lixo");
        escolhe(dialog->CB_Operador, "NULO");
        EXPECT_TRUE(dialog->E_Valor1->isReadOnly());
        EXPECT_EQ(dialog->E_Valor1->text(), "") << "choosing NULO clears the value";
        EXPECT_EQ(dialog->E_Valor1->cursor().shape(), Qt::ForbiddenCursor);
        EXPECT_TRUE(dialog->E_Valor2->isReadOnly()) << "only ENTRE takes a second value";
        QTest::keyClicks(dialog->E_Valor1, "x");
        EXPECT_EQ(dialog->E_Valor1->text(), "");
    });
    // Rows 13 and 15 have no cadastro. Row 99 has none either, but the subselect removes it.
    EXPECT_EQ(codigos(), QStringList({"15", "13"}));
}

TEST_F(FiltroGlobal2Test, QuotePercentAndUnderscoreMatchLiterally)
{
    // Taken as wildcards, "tipo_" would also find row 14, and FINALIZADO with "%" would find every
    // row; no description really ends in a percent sign.
    const struct {
        const char* operador;
        const char* valor;
        QStringList esperado;
    } casos[] = {
        {"CONTENDO", "d'Á", {"15"}}, {"CONTENDO", "50%", {"12"}},     {"INICIADO", "tipo_", {"13"}},
        {"FINALIZADO", "%", {}},     {"IGUAL", "Pão d'Água", {"15"}},
    };
    for (const auto& c : casos) {
        filtra([&] {
            // The first round starts with an empty list, so there is nothing to delete yet.
            if (dialog->Q_Criterio().recordCount() > 0)
                click(dialog->B_Exclui);
            criterio({}, "descricao", c.operador, c.valor);
        });
        EXPECT_EQ(codigos(), c.esperado) << c.operador << " " << c.valor;
    }
}

TEST_F(FiltroGlobal2Test, AValueThatDoesNotFitLeavesTheQueryAsItWas)
{
    // Sets a working filter first, so that the failures below have something to leave untouched.
    filtra([&] { criterio({}, "codigo", "MAIOR", "11"); });
    const QStringList antes = main->sql();
    // A wrong date has a message of its own that names the format; the two bad numbers share the
    // general one.
    const struct {
        const char* campo;
        const char* operador;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"cadastro", "IGUAL", "32/01/2024", "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {"codigo", "IGUAL", "dez", "Erro no Critério de Seleção!"},
        {"codigo", "IGUAL", "10; drop table t_caixa", "Erro no Critério de Seleção!"},
    };
    for (const auto& c : casos) {
        filtra(
            [&] {
                // A refused criterion stays in the dialog, so each round deletes the one before
                // it.
                click(dialog->B_Exclui);
                criterio({}, c.campo, c.operador, c.valor);
            },
            true, QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(dialog->OK()) << c.valor;
        // Text and open rows must both be those of codigo > 11: a refused filter neither changes
        // the statement nor closes the query.
        EXPECT_EQ(main->sql(), antes) << c.valor;
        EXPECT_EQ(codigos(), QStringList({"15", "14", "13", "12"})) << c.valor;
    }
    EXPECT_EQ(seam.shown().at(0).icon, ui::MsgIcon::Error);

    // Cancelling changes nothing either.
    filtra([&] { click(dialog->B_Exclui); }, false);
    EXPECT_FALSE(dialog->OK());
    EXPECT_EQ(main->sql(), antes);
    EXPECT_EQ(codigos(), QStringList({"15", "14", "13", "12"}));
}

// Whole-number columns (int4, int8) take the typed number as a whole number,
// however large; a fraction still compares.
TEST_F(FiltroGlobal2Test, WholeNumberColumnsFilterByTheirKind)
{
    exec("create temp table t_lote (id bigint, caixas integer)");
    // 12345678901 is beyond the int4 range and fits bigint, so it shows that the typed number is
    // not narrowed on its way to the id column.
    exec("insert into t_lote values (1, 100000), (2, 99999), (12345678901, 7), (4, 3)");
    main->close();
    main->setSql(QStringList{"select id, caixas from t_lote", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                             "order by id"});
    main->open();
    // The comma has two meanings here. In MENOR "3,5" it is the decimal sign, so 3 passes and 7
    // does not; in DENTRO "7,3" it separates the items 7 and 3, which finds ids 12345678901 and 4,
    // listed in id order.
    const struct {
        const char* campo;
        const char* operador;
        const char* valor1;
        const char* valor2;
        QStringList ids;
    } casos[] = {
        {"caixas", "IGUAL", "100000", "", {"1"}},
        {"caixas", "ENTRE", "99999", "100000", {"1", "2"}},
        {"id", "IGUAL", "12345678901", "", {"12345678901"}},
        {"caixas", "MENOR", "3,5", "", {"4"}},
        {"caixas", "DENTRO", "7,3", "", {"4", "12345678901"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor1);
        filtra([&] {
            while (dialog->Q_Criterio().recordCount() > 0)
                click(dialog->B_Exclui);
            criterio({}, c.campo, c.operador, c.valor1, c.valor2);
        });
        EXPECT_TRUE(dialog->OK());
        EXPECT_EQ(codigos(), c.ids);
    }
}

TEST_F(FiltroGlobal2Test, AStatementThatDoesNotOpenIsRefused)
{
    // A statement with a WHERE of its own: the builder's WHERE breaks it.
    main->close();
    main->setSql(QStringList{"select codigo, descricao from t_caixa where codigo <> :EXCLUIDO",
                             "/* Clausula ORDER BY */", "order by 1"});
    main->paramByName("EXCLUIDO").setAsInteger(99);
    main->open();
    filtra([&] { criterio({}, "descricao", "IGUAL", "x"); }, true, "Erro no Critério de Seleção!");
    EXPECT_FALSE(dialog->OK()) << "a second WHERE does not open";
    // The refused filter leaves the query open with its former rows, the seven inserted less row
    // 99.
    EXPECT_TRUE(main->isActive());
    EXPECT_EQ(main->recordCount(), 6);
}

TEST_F(FiltroGlobal2Test, Screenshot)
{
    const QString dir = qEnvironmentVariable("INV_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set INV_SCREENSHOTS to a folder";
    // The picture is taken inside the script, while the dialog is still open and shows its three
    // criteria.
    filtra([&] {
        criterio({}, "codigo", "MAIOR IGUAL", "10");
        criterio("E", "cadastro", "ENTRE", "01/03/2024", "31/03/2024");
        criterio("OU", "descricao", "CONTENDO", "caixa");
        dialog->grab().save(QDir(dir).filePath("filtro.png"));
    });
}

} // namespace

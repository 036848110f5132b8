// The inventory's lifecycle through the detail form's buttons: start,
// deactivate, finish, undo; the ERP posting inside the save; two desktops.

#include "CicloFixture.h"

#include "ReceiverServer.h"
#include "core/Convert.h"
#include "ui/BusyNote.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

// Not a check: answers like the scripted seam and, before answering, saves a
// picture of each box as the user would see it, and of the window behind it
// while a processing note is up.
class Fotografa : public testsupport::ScriptedInteraction {
public:
    explicit Fotografa(QString dir)
        : m_dir(std::move(dir))
    {
    }

    // The picture comes first and the scripted base class answers afterwards, so expectations are
    // consumed and results returned just as with the plain seam. The lifecycle code sees no
    // difference.
    int messageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons,
                   QWidget* parent) override
    {
        foto(text, caption, icon, buttons == ui::MsgButtons::YesNo, parent);
        return ScriptedInteraction::messageBox(text, caption, icon, buttons, parent);
    }
    // This call carries no caption or icon, so both are derived from the type: a confirmation gets
    // the question icon, anything else is drawn as an error. The buttons are a bit mask here,
    // hence the test of the Yes bit.
    int messageDlg(const QString& text, ui::DlgType type, int buttons, QWidget* parent) override
    {
        foto(text, type == ui::DlgType::Confirmation ? QStringLiteral("Confirmação") : QStringLiteral("Erro"),
             type == ui::DlgType::Confirmation ? ui::MsgIcon::Question : ui::MsgIcon::Error, (buttons & ui::mbYes) != 0,
             parent);
        return ScriptedInteraction::messageDlg(text, type, buttons, parent);
    }

private:
    // Builds a message box of its own, shows it without exec() and grabs it, so nothing waits for
    // a click. The box goes away when the method returns.
    void foto(const QString& text, const QString& caption, ui::MsgIcon icon, bool simNao, QWidget* parent)
    {
        // The counter is padded to two digits, so the first box gives ciclo-01-caixa.png and files
        // sort in the order shown. The window picture, when there is one, shares the number of its
        // box.
        const QString base = QDir(m_dir).filePath(QStringLiteral("ciclo-%1").arg(++m_n, 2, 10, QLatin1Char('0')));
        QWidget* janela = parent ? parent->window() : nullptr;
        if (janela) {
            // The window behind is saved only while the processing note is visible on it, and
            // before the box is shown.
            if (auto* nota = janela->findChild<QLabel*>(QStringLiteral("BusyNote")); nota && nota->isVisible())
                janela->grab().save(base + QStringLiteral("-janela.png"));
        }
        // The messages break their lines with a carriage return, which is turned into a newline
        // for the picture. NoButton leaves the box empty so that the buttons below are the ones it
        // gets.
        QMessageBox box(icon == ui::MsgIcon::Error          ? QMessageBox::Critical
                            : icon == ui::MsgIcon::Warning  ? QMessageBox::Warning
                            : icon == ui::MsgIcon::Question ? QMessageBox::Question
                                                            : QMessageBox::Information,
                        caption, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::NoButton,
                        janela);
        if (simNao) {
            // Buttons are added with their own text and a role, so the captions are Portuguese
            // whatever translation Qt has loaded.
            box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        } else {
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        }
        box.show();
        box.grab().save(base + QStringLiteral("-caixa.png"));
    }

    QString m_dir;
    int m_n = 0;
};

class CicloTest : public CicloFixture {};

// The base date must lie before today for a start. No date passes, today is refused and yesterday
// passes; the three cases sit on both sides of that limit.
TEST_F(CicloTest, StartChecksTheStockBaseDateAgainstTheServersDay)
{
    struct Caso {
        int diasAntes; // base date = today - diasAntes; -1 = null
        bool inicia;
    };
    const Caso casos[] = {{-1, true}, {0, false}, {1, true}};
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.diasAntes);
        const qlonglong almox = almoxarifado(1, k);
        const qlonglong id = inventario(almox, operacao(k), 0);
        ++k;
        // An invalid QVariant is bound for the case of -1, which stores null. The other cases
        // subtract days from the fixture's day: 0 stores today, 1 stores yesterday.
        exec(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = $2 where id_inventario = $1"),
             {id, c.diasAntes < 0 ? QVariant() : QVariant(hoje.addDays(-c.diasAntes))});
        inventarioProduto(id, produto(k));
        abre(id, [&](TF_InventarioDetalhe& d) {
            if (c.inicia) {
                // The whole text is scripted here, with its line breaks and the note about locked
                // items; the other cases give just its first sentence.
                seam->expectMessage(QStringLiteral("Deseja iniciar a contagem de Produtos?\r\rObs: \"Não será possível "
                                                   "incluir/alterar/excluir produtos listados na grade após iniciar o "
                                                   "processo\"."),
                                    ui::mrYes);
                seam->expectMessage(QStringLiteral("Processo de inventário ativado!"));
            } else {
                // A refused date is reported without asking whether to start, so no question is
                // scripted. The text names both the date entered and the latest one allowed, which
                // is yesterday.
                seam->expectMessage(
                    QStringLiteral("Atenção! A Data Base do Estoque precisa ser ao menos uma dia anterior à "
                                   "data de início da contagem.\rData Base Informada: ")
                    + core::dateToStr(hoje) + QStringLiteral("\rData Base máxima permitida: ")
                    + core::dateToStr(hoje.addDays(-1)));
            }
            d.b_inicia->click();
            EXPECT_EQ(d.b_finaliza->isEnabled(), c.inicia);
        });
        // Read from the database after the form has closed, so the check covers what was saved and
        // not just what the form displayed. A refused start must leave neither the new situation
        // nor a release row.
        EXPECT_EQ(situacao(id), c.inicia ? 1 : 0);
        EXPECT_EQ(liberacoes(id), c.inicia ? 1 : 0) << "count 1 released with the start";
    }
}

// Three rules in turn: a start needs at least one item, a deactivation is refused while any
// reading exists, and it goes through once the readings are gone.
TEST_F(CicloTest, StartWithoutItemsAndDeactivationWithReadingsAreRefused)
{
    const qlonglong id = inventario(almoxarifado(), operacao(0), 0);
    abre(id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(
            QStringLiteral("Não existem produtos lançados para inciar a Contagem!\rCadastre os itens do "
                           "inventário primeiro!"));
        d.b_inicia->click();
    });
    EXPECT_EQ(situacao(id), 0);

    // One count row, or one label read, keeps the counting active.
    for (bool leitura : {false, true}) {
        SCOPED_TRACE(leitura);
        const Iniciado i = iniciado(leitura ? 3 : 2);
        // The fixture counts the first two of three boxes. Removing the rows of the others leaves
        // the single count of box one, the smallest case that must still block.
        sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1 and"
                            " id_lote_entrada <> $2"),
             {i.item, i.caixas[0]});
        if (leitura) {
            sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1"),
                 {i.item});
            // With the count rows deleted, one barcode row tied to the item is the sole trace of a
            // reading. This shows that the deactivation looks at both tables.
            sudo(QStringLiteral("insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto)"
                                " select $1, 'X', sequencial_produto from orvex_pcp.inventario_produto"
                                " where id_inventario_produto = $2"),
                 {i.id, i.item});
        }
        abre(i.id, [&](TF_InventarioDetalhe& d) {
            seam->expectMessage(QStringLiteral("Deseja desativar a contagem de Produtos?"), ui::mrYes);
            // The readings are checked after the user has answered Yes, so the question is
            // scripted before the refusal.
            seam->expectMessage(QStringLiteral("Não é possível desativar inventário. Existem leituras realizadas."));
            d.b_inicia->click();
        });
        EXPECT_EQ(situacao(i.id), 1);
        EXPECT_EQ(liberacoes(i.id), 1);
    }

    // Without readings it goes back to pending and count 1 is withdrawn.
    const Iniciado sem = iniciado(4);
    sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1"), {sem.item});
    abre(sem.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desativar a contagem de Produtos?"), ui::mrYes);
        d.b_inicia->click();
        // Items can be edited again as soon as the inventory is pending, without reopening the
        // form.
        EXPECT_TRUE(d.b_adiciona->isEnabled());
    });
    EXPECT_EQ(situacao(sem.id), 0);
    EXPECT_EQ(liberacoes(sem.id), 0);
}

// Two of three boxes are counted, so the finish must leave two live ones. The snapshot is taken
// after the start and holds the cancelled, shipped and blocked flags and the address of each box,
// so an undo that merely brought back the right number of boxes would still fail.
TEST_F(CicloTest, FinishAdjustsTheStockAndUndoRestoresItExactly)
{
    const Iniciado i = iniciado(5);
    const QString antes = estoque(i.almox);
    // The list of shown notes is shared by the whole class, so it is emptied first; otherwise a
    // note from an earlier finish could satisfy the check below.
    ui::BusyNote::shownTexts().clear();
    finaliza(i.id);
    EXPECT_EQ(situacao(i.id), 2);
    EXPECT_EQ(vivas(i.almox), 2) << "the box nobody counted is written off";
    EXPECT_TRUE(ui::BusyNote::shownTexts().contains(QStringLiteral("Ajustando estoque…")));
    EXPECT_FALSE(scalar(QStringLiteral("select data_fim_contagem from orvex_pcp.inventario where id_inventario = $1"),
                        {i.id})
                     .isNull());

    abre(i.id, [&](TF_InventarioDetalhe& d) {
        EXPECT_TRUE(d.b_desfaz_finaliza->isEnabled());
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Desfeito com sucesso o processo de Finalização"));
        d.b_desfaz_finaliza->click();
        EXPECT_TRUE(d.b_finaliza->isEnabled());
    });
    EXPECT_EQ(situacao(i.id), 1);
    EXPECT_EQ(estoque(i.almox), antes);
    // The finish stamps the end of the count and the undo must clear it again, or the started
    // inventory would still carry an end date.
    EXPECT_TRUE(scalar(QStringLiteral("select data_fim_contagem from orvex_pcp.inventario where id_inventario = $1"),
                       {i.id})
                    .isNull());
}

// The limit differs from the one at the start: a start needs a base date before today, while a
// finish also accepts today. Tomorrow is refused without a question.
TEST_F(CicloTest, FinishRefusesABaseDateAfterTodayAndAsksWhenNothingWasCounted)
{
    const Iniciado i = iniciado(6);
    exec(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = $2 where id_inventario = $1"),
         {i.id, hoje.addDays(1)});
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(
            QStringLiteral("Atenção! Não é possível finalizar o Inventário pois a Data Base do Estoque é "
                           "maior que ")
            + core::dateToStr(hoje) + QLatin1Char('.'));
        d.b_finaliza->click();
    });
    EXPECT_EQ(situacao(i.id), 1);

    exec(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = $2 where id_inventario = $1"),
         {i.id, hoje});
    // With the date now acceptable and both count rows gone, the missing readings are the one
    // thing left to ask about. The usual finish question is replaced by this one, and answering No
    // must leave the inventory started.
    sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1"), {i.item});
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Não foi executada nenhuma leitura de etiqueta. Deseja prosseguir?"),
                            ui::mrNo);
        d.b_finaliza->click();
    });
    EXPECT_EQ(situacao(i.id), 1) << "a base date of today passes; No stops";
}

// The ERP posting runs inside the save: its refusal undoes the whole finish.
TEST_F(CicloTest, AnErpRefusalRollsTheFinishBackAndAnAcceptedPostingCommits)
{
    struct Caso {
        bool recusa;
    };
    int k = 7;
    // The refusal uses storeroom and product 7 and the accepted posting 8, so the second pass does
    // not start from the stock of the first.
    for (const Caso c : {Caso{true}, Caso{false}}) {
        SCOPED_TRACE(c.recusa);
        webhook::Options o;
        if (c.recusa) {
            // The refusal is a reply from the receiver with an error status and a message, not a
            // broken connection. The default options stand for a posting that is accepted.
            o.replyStatus = "ERRO";
            o.replyMessage = "Inventário recusado: situação inválida";
        }
        ReceiverServer erp(o);
        // The receiver lives for one pass and has its own URL, so the configuration is rewritten
        // each time. The resource row refers to the API by id, hence it is deleted before the API
        // row and inserted after it.
        admin(QStringLiteral(
                  "delete from orvex_mat.integracao_log; delete from orvex_mat.integracao_recurso;"
                  " delete from orvex_mat.integracao_api;"
                  " insert into orvex_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                  " values (901, 'TalvorenWebhooks', '%1', 'erp', 'erp-demo');"
                  " insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure)"
                  " values (901, 'Inventario', 'inventario')")
                  .arg(QString::fromStdString(erp.url("/api"))));
        const Iniciado i = iniciado(k++);
        const QString antes = estoque(i.almox);
        abre(i.id, [&](TF_InventarioDetalhe& d) {
            seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
            if (!c.recusa)
                seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem"));
            d.b_finaliza->click();
        });
        // One request in both cases: the refusal comes from the receiver's answer, and a refused
        // posting is not sent again.
        EXPECT_EQ(erp.received().size(), 1u);
        if (c.recusa) {
            // ASSERT rather than EXPECT, because the lines below index the first error and must
            // not run on an empty list.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Erro ao comunicar com o WebHooks \r")))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains(QStringLiteral("Inventário recusado"))) << errors[0].toStdString();
            errors.clear();
            EXPECT_EQ(situacao(i.id), 1);
            EXPECT_EQ(estoque(i.almox), antes) << "the stock adjustment went with the rollback";
        } else {
            EXPECT_EQ(situacao(i.id), 2);
            EXPECT_EQ(vivas(i.almox), 2);
        }
    }
    // The receiver behind the stored URL is gone by now, so these rows must not stay for the
    // finishes of later tests.
    admin("delete from orvex_mat.integracao_log; delete from orvex_mat.integracao_recurso;"
          " delete from orvex_mat.integracao_api");
}

// Another desktop finished (or deactivated) meanwhile: refused, nothing applied.
TEST_F(CicloTest, ASituationChangedByAnotherDesktopIsRefused)
{
    const Iniciado i = iniciado(9);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        // The change is made while the form is open and still shows the inventory as started. The
        // finish therefore asks its question first and meets the new situation when it saves.
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = 0 where id_inventario = %1").arg(i.id));
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        d.b_finaliza->click();
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 0) << "the form shows what the other desktop left";
    });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("alterada por outro usuário"))) << errors[0].toStdString();
    errors.clear();
    EXPECT_EQ(situacao(i.id), 0);
    EXPECT_EQ(vivas(i.almox), 3) << "no stock adjusted";
    // The live boxes alone would not reveal an adjustment that was recorded without touching them,
    // so the adjustment table is checked as well.
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.ajuste_estoque_inventario where id_inventario = $1"),
                    {i.id}),
              0);
}

// The finish is committed before the Protheus call: a failing call keeps it
// and says the integration must be repeated.
TEST_F(CicloTest, AFailedProtheusCallKeepsTheCommittedFinish)
{
    // Just the API row is inserted, without an INVENTARIO resource, and that is what the third
    // message below reports. The conflict clause tolerates a row 902 left by an interrupted run.
    admin("insert into orvex_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
          " values (902, 'Protheus', 'http://127.0.0.1:9/protheus', 'x', 'y') on conflict do nothing");
    const Iniciado i = iniciado(10);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        // The messages follow the order of the work: the finish reports success, then the
        // integration reports the missing resource and its own failure. Situation 2 afterwards
        // shows that the failure took nothing back.
        seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem"));
        seam->expectMessage(QStringLiteral("Recurso (INVENTARIO) não lozalizado no Console de Integração"));
        seam->expectMessage(QStringLiteral("a integração com o Protheus falhou"));
        d.b_finaliza->click();
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 2);
    });
    admin("delete from orvex_mat.integracao_api where id_integracao_api = 902");
    EXPECT_EQ(situacao(i.id), 2);
    EXPECT_EQ(vivas(i.almox), 2);
}

// A COMMIT the server refuses (a deferred check) still restores the header.
TEST_F(CicloTest, AFailedCommitRestoresTheHeader)
{
    const Iniciado i = iniciado(11);
    // An initially deferred constraint trigger runs at COMMIT, not at the update, so each step of
    // the save succeeds and the commit itself fails. The condition on the id and on situation 2
    // keeps other inventories and other changes unaffected. It is created after the start because
    // it needs the id.
    admin(QStringLiteral(
              "create or replace function public.recusa_fim() returns trigger language plpgsql as $$ begin"
              " if new.situacao = 2 and new.id_inventario = %1 then raise exception 'commit recusado'; end if;"
              " return new; end $$;"
              " drop trigger if exists recusa_fim on orvex_pcp.inventario;"
              " create constraint trigger recusa_fim after update on orvex_pcp.inventario deferrable initially deferred"
              " for each row execute function public.recusa_fim()")
              .arg(i.id));
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem"));
        d.b_finaliza->click();
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 1) << "the header shows what is stored";
    });
    // Dropping the trigger is enough to lift the refusal. The function stays, and "create or
    // replace" above copes with it on the next run.
    admin("drop trigger recusa_fim on orvex_pcp.inventario");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("commit recusado"))) << errors[0].toStdString();
    errors.clear();
    EXPECT_EQ(situacao(i.id), 1);
    // Still three live boxes: the box nobody counted was written off inside the same transaction
    // and came back with it.
    EXPECT_EQ(vivas(i.almox), 3);
}

TEST_F(CicloTest, UndoIsRefusedWhenALaterInventoryExists)
{
    const Iniciado i = iniciado(12);
    finaliza(i.id);
    // The later inventory shares the storeroom but has another operation. Its mere existence
    // blocks the undo, although it has not been started or adjusted any stock.
    inventario(i.almox, operacao(13), 0); // a later one, still pending
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(
            QStringLiteral("Não é possível desfazer operação. Existem inventários posteriores neste almoxarifado"));
        d.b_desfaz_finaliza->click();
    });
    EXPECT_EQ(situacao(i.id), 2);
}

// The whole cycle on the windows with what the counting station writes: the
// finish leaves exactly the boxes counted, the undo the stock as it was.
TEST_F(CicloTest, WholeCycleWithTheCountingStation)
{
    const qlonglong almox = almoxarifado(1, 14);
    const qlonglong id = inventario(almox, operacao(14), 0);
    const qlonglong p = produto(14);
    inventarioProduto(id, p);
    // The last argument runs from 1401 to 1430 here and from 1501 to 1506 in the other storeroom,
    // so the two sets do not overlap.
    for (int c = 1; c <= 30; ++c)
        lote(p, almox, QVariant(), 1400 + c);
    const qlonglong outro = almoxarifado(1, 15);
    for (int c = 1; c <= 6; ++c)
        lote(p, outro, QVariant(), 1500 + c); // boxes the station may find here by mistake
    // Both storerooms go into one snapshot, because a box of the other one may be counted here and
    // the finish can then change it too.
    const QString antes = estoque(almox) + QLatin1Char('|') + estoque(outro);

    abre(id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja iniciar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Processo de inventário ativado!"));
        d.b_inicia->click();
    });

    QProcess estacao;
    // The station is a separate program that connects to the same database under the role
    // orvex_coletor, so its rows are written with that role's rights and not the test's. The fixed
    // seed keeps its choices repeatable.
    estacao.start(QStringLiteral(INV_COUNTING_STATION),
                  {QStringLiteral("--conninfo"),
                   QString::fromStdString(conninfo) + QStringLiteral(" options='-c role=orvex_coletor'"),
                   QStringLiteral("--inventario"), QString::number(id), QStringLiteral("--modo"),
                   QStringLiteral("contagem"), QStringLiteral("--divergencia"), QStringLiteral("0.3"),
                   QStringLiteral("--semente"), QStringLiteral("7")});
    // waitForFinished also returns false when the program could not be started, so this stops the
    // test before the exit code is read.
    ASSERT_TRUE(estacao.waitForFinished(60000));
    ASSERT_EQ(estacao.exitCode(), 0) << estacao.readAllStandardError().toStdString();
    // A box may have several count rows, hence the distinct. PostgreSQL then wants the sort
    // expression to match the aggregated one, so the ids are sorted as text, where 10 comes before
    // 9. The stock query below sorts the same way, which lets the two strings be compared
    // directly.
    const QString contadas =
        scalar(
            QStringLiteral("select string_agg(distinct ic.id_lote_entrada::text, ',' order by ic.id_lote_entrada::text)"
                           " from orvex_pcp.inventario_contagem ic join orvex_pcp.inventario_produto ip"
                           " on ip.id_inventario_produto = ic.id_inventario_produto where ip.id_inventario = $1"),
            {id})
            .toString();
    // Without any count the finish would ask a different question, and the comparison below would
    // set two empty lists side by side and prove nothing.
    ASSERT_FALSE(contadas.isEmpty());

    finaliza(id);
    EXPECT_EQ(situacao(id), 2);
    // The filter is on the storeroom, so this checks both directions: uncounted boxes have left
    // the live stock, and counted boxes that belonged to the other storeroom now stand in this
    // one.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(id_lote_entrada::text, ',' order by id_lote_entrada::text)"
                                    " from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"
                                    " and cancelado = 0 and expedido = 0"),
                     {almox})
                  .toString(),
              contadas)
        << "the storeroom holds exactly the boxes counted";

    abre(id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Desfeito com sucesso o processo de Finalização"));
        d.b_desfaz_finaliza->click();
    });
    EXPECT_EQ(situacao(id), 1);
    // The undo must restore the other storeroom too, so boxes the finish took over have to be back
    // where they were.
    EXPECT_EQ(estoque(almox) + QLatin1Char('|') + estoque(outro), antes);
}

// Not a check: with INV_GRAB_DIR set, pictures of the lifecycle's boxes and of
// the processing note, to look at.
TEST_F(CicloTest, Fotos)
{
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    // Resetting first destroys the old seam before the new one is built; a plain assignment would
    // build first and destroy second, so both would exist at once. The swap comes before the
    // start, whose messages are scripted on the new seam.
    seam.reset();
    seam = std::make_unique<Fotografa>(dir);
    const Iniciado i = iniciado(17);
    finaliza(i.id);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Desfeito com sucesso"));
        d.b_desfaz_finaliza->click();
        // Taken after the undo, so the picture shows the form with the inventory started again.
        d.grab().save(QDir(dir).filePath(QStringLiteral("ciclo-detalhe.png")));
    });
}

} // namespace

/*
 * Moves an inventory between its situations, 0 pending, 1 started and 2 finished, working on the
 * header row of the register form. Start, deactivation, finish and undo save through
 * gravaConferindo, which locks the stored row, refuses when another desktop changed it, and lets
 * the form's Grava write. Work that must share that save is put in the form's OnCommit beforehand
 * and replaced by an empty step afterwards. Inventories with label reads are finished and reopened
 * through the count closing screen instead. After a refused or failed save the header is read
 * again, so the form shows what is stored.
 */
#include "inventory/register/CicloInventario.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "forms/base/TF_DetailGrid5.h"
#include "integration/TInventario.h"
#include "inventory/register/ListaItens.h"
#include "inventory/register/TelasFechamento.h"
#include "session/RecursoIntegracao.h"
#include "session/ServerRoutines.h"
#include "session/SessaoBanco.h"
#include "ui/BusyNote.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QScopeGuard>

#include <stdexcept>

namespace {

using State = db::Query::State;

const QString Confirmacao = QStringLiteral(".:: Confirmação ::.");
const QString Advertencia = QStringLiteral(".:: Advertência ::.");
const QString Informacao = QStringLiteral(".:: Informação ::.");

// The ERP procedure's operation flag: 0 inclusion, 2 exclusion.
constexpr unsigned char OperacaoInclusao = 0;
constexpr unsigned char OperacaoExclusao = 2;

// Another desktop changed the inventory's situation since this one read it.
class SituacaoAlterada : public std::runtime_error {
public:
    // The text is stored as UTF-8 through toStdString, so whoever shows what() must decode it with
    // fromUtf8, as desfaz does, to keep the accents.
    SituacaoAlterada()
        : std::runtime_error(
            QStringLiteral("Atenção! A situação deste inventário foi alterada por outro usuário "
                           "enquanto esta tela estava aberta. Nada foi gravado; a tela foi atualizada, "
                           "confira a situação atual.")
                .toStdString())
    {
    }
};

// A field can be set only in one of these two states, and a save is worth making only then; the
// callers test this before both.
bool editando(const db::Query& q)
{
    return q.state() == State::Edit || q.state() == State::Insert;
}

int pergunta(const QString& texto, QWidget* parent)
{
    return ui::interaction().messageBox(texto, Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, parent);
}

void erro(const QString& texto, QWidget* parent)
{
    ui::interaction().messageDlg(texto, ui::DlgType::Error, ui::mbOk, parent);
}

// One number from the session connection.
qlonglong conta(const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    // Each parameter is bound by the kind of its value: a date as a date, a null as null, anything
    // else as a number. Text values are therefore not supported. The first column of the first row
    // is the result.
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(sql);
    for (const auto& [nome, valor] : params) {
        db::Param& p = q.paramByName(nome);
        if (valor.typeId() == QMetaType::QDate)
            p.setAsDate(valor.toDate());
        else if (valor.isNull())
            p.clear();
        else
            p.setAsFloat(valor.toDouble());
    }
    q.open();
    // No row gives 0. For the counts that is the natural answer, but for a situation it reads the
    // same as pending, so a deleted inventory looks like situation 0 to inicia until the save
    // checks the row itself.
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Number of labels read for the inventory. Finish, undo and view use it to choose their route:
// above zero means the count closing screen.
qlonglong leiturasCodbar(double id)
{
    return conta(QStringLiteral("SELECT coalesce(count(*), 0) FROM orvex_pcp.inventario_codbar i"
                                " WHERE i.id_inventario = :ID_INVENTARIO"),
                 {{QStringLiteral("ID_INVENTARIO"), id}});
}

// Counts entered per product, which hang on the inventory's product rows and not on the inventory
// itself, hence the join. They are separate from the label reads above, so an inventory can have
// one kind without the other.
qlonglong contagensDoInventario(double id)
{
    return conta(
        QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario_contagem ic"
                       " JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto"
                       " WHERE ip.id_inventario = :id_inventario"),
        {{QStringLiteral("id_inventario"), id}});
}

// Locks the header row and checks that its stored situation is still the one
// the action was decided on. Runs inside the transaction Grava then ends, so
// a second desktop's finish, undo or deactivation in between is refused, not
// applied twice.
void confereSituacao(double id, int esperada)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    // FOR UPDATE keeps the row locked until the transaction ends, not just until this query is
    // destroyed. A second desktop doing the same waits here and then reads the situation the first
    // one left.
    q.setSql(QStringLiteral("SELECT situacao FROM orvex_pcp.inventario WHERE id_inventario = :id FOR UPDATE"));
    q.paramByName(QStringLiteral("id")).setAsFloat(id);
    q.open();
    // A missing row counts as changed too. Example: this desktop decided on 1 and another finished
    // the inventory, so 2 is read and the save is refused.
    if (q.isEmpty() || q.field(0).asInteger() != esperada)
        throw SituacaoAlterada();
}

} // namespace

// ---------------------------------------------------------------- helpers

CicloInventario::CicloInventario(const Ligacao& ligacao)
    : m_ligacao(ligacao)
{
}

// Returns the live field of the header's current row, so a value set through it changes the row
// being edited, and a value read after the header is reopened belongs to the new row.
db::Field& CicloInventario::campo(const QString& nome) const
{
    return cabecalho().fieldByName(nome);
}

int CicloInventario::situacao() const
{
    return static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
}

// The controls as the header's situation says.
void CicloInventario::habilita()
{
    m_ligacao.habilita(situacao());
}

// Reads the header again and stays on the same inventory: when the register's
// filter no longer shows it (another situation), the filter is widened to its
// stored situation; when it is gone, the form says so and closes.
void CicloInventario::recarregaCabecalho()
{
    db::Query& cab = cabecalho();
    // Taken before the close below, while the header still stands on the inventory; it is the only
    // way back to the same row.
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    // Unsaved edits are dropped on purpose: the point of reading again is to show the stored
    // values.
    if (editando(cab))
        cab.cancel();
    cab.close();
    cab.open();
    bool achou = cab.locate(QStringLiteral("ID_INVENTARIO"), {id});
    if (!achou) {
        db::Query q;
        q.setDatabaseName(AliasSessao);
        q.setSql(QStringLiteral("SELECT situacao FROM orvex_pcp.inventario WHERE id_inventario = :id"));
        q.paramByName(QStringLiteral("id")).setAsFloat(id);
        q.open();
        if (!q.isEmpty()) {
            // Example: the register shows only pending inventories and another desktop started
            // this one. The first locate fails, the query gives 1, that situation is added to the
            // filter, and the second locate finds the row.
            m_ligacao.incluiSituacao(static_cast<int>(q.field(0).asInteger()));
            cab.close();
            cab.open();
            achou = cab.locate(QStringLiteral("ID_INVENTARIO"), {id});
        }
    }
    if (!achou) {
        ui::interaction().messageBox(
            QStringLiteral("O inventário %1 não está mais disponível: foi excluído ou alterado por "
                           "outro usuário. A tela será fechada.")
                .arg(static_cast<qlonglong>(id)),
            Advertencia, ui::MsgIcon::Warning, ui::MsgButtons::Ok, m_ligacao.janela);
        m_ligacao.janela->close();
        // Leaves by exception, so nothing after a call of recarregaCabecalho runs on a header that
        // no longer has its row.
        core::abort();
    }
    // On success the header is always left in edit state, as the form's callers expect to set
    // fields straight away.
    cab.edit();
}

// situacaoGuardada is the situation as it was before the caller put the new one into the header.
// Passing the new value would make the check fail each time.
void CicloInventario::gravaConferindo(int situacaoGuardada)
{
    db::Query& cab = cabecalho();
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    db::Transaction tx(*cab.database(), db::Transaction::FinishOpen); // Grava ends it
    // Must stand between opening the transaction and Grava: earlier, the lock would not be held
    // until the save; later, the check would come after the write. When it throws, Grava is not
    // reached and the header is not written.
    confereSituacao(id, situacaoGuardada);
    m_ligacao.janela->Grava();
}

// Start and deactivation: the header and the release row of count 1 are
// written in one transaction, so neither stays without the other.
void CicloInventario::gravaComLiberacao(int situacaoGuardada, int nova, double id)
{
    // nova and id are copied into the step, because it runs later, inside Grava. The flag it
    // receives is not needed.
    m_ligacao.janela->OnCommit = [this, nova, id](bool) { LiberaPrimeiraContagem(nova, id); };
    // Puts the empty step back on success and on failure alike; otherwise the next ordinary save
    // of the form would release or remove count 1 again.
    const auto vazio = qScopeGuard([this] { CommitVazio(); });
    gravaConferindo(situacaoGuardada);
}

void CicloInventario::mostraProcesso(const QString& texto)
{
    // The note exists only while alteraSituacao is saving; at other times the pointer is null and
    // the text is dropped.
    if (m_processo)
        m_processo->setText(texto);
}

// ---------------------------------------------------------------- start / deactivate

void CicloInventario::inicia()
{
    const bool enderecos = contaEnderecos(cabecalho());
    // Only the list that matches the kind of count is checked: addresses when contaEnderecos says
    // so, products otherwise. A list that is not open is treated like an empty one.
    const db::Query& lista = enderecos ? *m_ligacao.enderecos : *m_ligacao.produtos;
    if (!lista.isActive() || lista.isEmpty()) {
        ui::interaction().messageBox((enderecos
                                          ? QStringLiteral("Não existem endereço lançados para inciar a Contagem!")
                                          : QStringLiteral("Não existem produtos lançados para inciar a Contagem!"))
                                         + QStringLiteral("\rCadastre os itens do inventário primeiro!"),
                                     Advertencia, ui::MsgIcon::Warning, ui::MsgButtons::Ok, m_ligacao.janela);
        core::abort();
    }
    db::Query& cab = cabecalho();
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    const int mostrada = static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
    // Another desktop may have started, deactivated or finished it: asking
    // to start or deactivate what is no longer so would be a question with no
    // sound answer.
    const int guardada = static_cast<int>(conta(QStringLiteral("SELECT situacao FROM orvex_pcp.inventario"
                                                               " WHERE id_inventario = :id"),
                                                {{QStringLiteral("id"), id}}));
    // The form shows what was read when it was opened, so it is compared with the stored value
    // before any question is asked. Example: 0 is shown and 1 is stored, so the header is reloaded
    // and the start is refused instead of turning into a deactivation. This throw and the abort
    // above lie outside the try below and reach the caller.
    if (guardada != mostrada) {
        recarregaCabecalho();
        habilita();
        throw SituacaoAlterada();
    }
    if (!editando(cab))
        cab.edit();
    try {
        // One action serves both ways, chosen by the stored situation: anything but 0 is
        // deactivated, 0 is started.
        if (guardada != 0)
            desativaContagem(guardada, enderecos);
        else
            iniciaContagem(enderecos);
    } catch (const core::Abort&) {
        // A refusal already showed its message.
        recarregaCabecalho();
        // The controls follow the row just read again, since the refused action may have changed
        // header fields before it stopped.
        habilita();
    } catch (...) {
        // A real failure is shown before the row is read again.
        ui::handleException(std::current_exception());
        // A situation change detected during the save also ends up here: gravaConferindo throws
        // it, it is shown, and the header then takes the other desktop's values.
        recarregaCabecalho();
        habilita();
    }
}

void CicloInventario::desativaContagem(int guardada, bool enderecos)
{
    db::Query& cab = cabecalho();
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    if (pergunta(QStringLiteral("Deseja desativar a contagem de ")
                     + (enderecos ? QStringLiteral("Endereços") : QStringLiteral("Produtos")) + QLatin1Char('?'),
                 m_ligacao.janela)
        != ui::mrYes)
        return;
    // Adds the counts per product to the label reads of the inventory's own products. Example: no
    // counts and 3 such labels give 3, and the deactivation is refused; both must be zero to go
    // on.
    const qlonglong leituras = contagensDoInventario(id)
        + conta(QStringLiteral(
                    "SELECT count(*) FROM orvex_pcp.inventario_codbar cb WHERE cb.id_inventario = :id"
                    " AND cb.sequencial_produto IN (SELECT ip.sequencial_produto FROM orvex_pcp.inventario_produto ip"
                    " WHERE ip.id_inventario = :id)"),
                {{QStringLiteral("id"), id}});
    if (leituras > 0) {
        erro(QStringLiteral("Não é possível desativar inventário. Existem leituras realizadas."), m_ligacao.janela);
        core::abort();
    }
    // The start is taken back in full: situation, its description and the start date. The save
    // below then removes the release of count 1 in the same transaction.
    campo(QStringLiteral("SITUACAO")).setValue(0);
    campo(QStringLiteral("DESCRICAO_SITUACAO")).setValue(QStringLiteral("Pendente"));
    campo(QStringLiteral("DATA_INICIO_CONTAGEM")).clear();
    if (editando(cab)) {
        // The check expects the situation read in inicia, not the 0 just set in the header. The
        // save ends the edit, so it is opened again afterwards.
        gravaComLiberacao(guardada, 0, id);
        cab.edit();
    }
    // Passes 0 directly to the form, the value just given to the header.
    m_ligacao.habilita(0);
}

void CicloInventario::iniciaContagem(bool enderecos)
{
    db::Query& cab = cabecalho();
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    m_ligacao.deixaDataBase();
    // The server's date is used, so a desktop with a wrong clock cannot move the limit.
    const QDate hoje = DataHoraServidor().date();
    const QDate base = campo(QStringLiteral("DATA_BASE_ESTOQUE")).asDate();
    // The base date must lie before today. Started on 10 March, a base of 10 March is refused and
    // 9 March is accepted. Without a base date the check is skipped.
    if (base.isValid() && base >= hoje) {
        erro(QStringLiteral(
                 "Atenção! A Data Base do Estoque precisa ser ao menos uma dia anterior à data de início da contagem.\r"
                 "Data Base Informada: ")
                 + core::dateToStr(base) + QStringLiteral("\rData Base máxima permitida: ")
                 + core::dateToStr(hoje.addDays(-1)),
             m_ligacao.janela);
        core::abort();
    }
    const QString itens = enderecos ? QStringLiteral("endereços") : QStringLiteral("produtos");
    if (pergunta(QStringLiteral("Deseja iniciar a contagem de ")
                     + (enderecos ? QStringLiteral("Endereços") : QStringLiteral("Produtos"))
                     + QStringLiteral("?\r\rObs: \"Não será possível incluir/alterar/excluir ") + itens
                     + QStringLiteral(" listados na grade após iniciar o processo\"."),
                 m_ligacao.janela)
        != ui::mrYes)
        return;
    // A product row still being edited is posted first, so that it is part of the list that
    // starts. This happens only after the user agreed; a No leaves the row as it was.
    if (editando(*m_ligacao.produtos))
        m_ligacao.produtos->post();
    campo(QStringLiteral("SITUACAO")).setValue(1);
    campo(QStringLiteral("DESCRICAO_SITUACAO")).setValue(QStringLiteral("Iniciado"));
    campo(QStringLiteral("DATA_INICIO_CONTAGEM")).setValue(DataHoraServidor());
    if (editando(cab)) {
        // 0 is the expected stored situation, because inicia calls this method only for a pending
        // inventory. The 1 makes the commit step write the release row rather than remove it.
        gravaComLiberacao(0, 1, id);
        cab.edit();
    }
    m_ligacao.habilita(1);
    ui::interaction().messageBox(QStringLiteral("Processo de inventário ativado!"), Advertencia,
                                 ui::MsgIcon::Information, ui::MsgButtons::Ok, m_ligacao.janela);
}

// Situation 1 records the release of count 1; any other value removes it. Called from the form's
// OnCommit, it becomes part of the header's save.
void CicloInventario::LiberaPrimeiraContagem(int situacao, double idInventario)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    if (situacao == 1) {
        // Update first, insert only if nothing was updated, in one statement. RETURNING 1 gives a
        // row for each release updated, and NOT EXISTS looks at those rows. An inventory without a
        // release gets one with number 1; one that has a release gets only a new date and user, so
        // no second row appears.
        q.setSql(QStringLiteral(
            "WITH atualizadas AS ("
            " UPDATE orvex_pcp.controle_contagem_inventario SET data_liberacao = :data_liberacao,"
            " usuario_liberacao = :usuario_liberacao WHERE id_inventario = :id_inventario RETURNING 1)"
            " INSERT INTO orvex_pcp.controle_contagem_inventario (id_controle_contagem_inventari, id_inventario,"
            " numero_contagem_liberada, data_liberacao, usuario_liberacao)"
            " SELECT nextval('orvex_pcp.sq_controle_contagem_inventari'), :id_inventario, 1, :data_liberacao,"
            " :usuario_liberacao WHERE NOT EXISTS (SELECT 1 FROM atualizadas)"));
        q.paramByName(QStringLiteral("data_liberacao")).setAsDateTime(DataHoraServidor());
        q.paramByName(QStringLiteral("usuario_liberacao")).setAsString(UsuarioOracle().toUpper());
    } else {
        // The inner query collects the ids of the inventory's count 1 releases and hands them to
        // the routine as one array; releases of other counts are left alone.
        q.setSql(QStringLiteral("SELECT pkg_inventario.exclui_itens('controle_contagem_inventario', ARRAY("
                                " SELECT c.id_controle_contagem_inventari FROM orvex_pcp.controle_contagem_inventario c"
                                " WHERE c.id_inventario = :id_inventario AND c.numero_contagem_liberada = 1))"));
    }
    // Set after the branch because both statements name this parameter, while date and user exist
    // only in the first.
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario);
    // One statement: it stands on its own, or joins a caller's transaction.
    db::Transaction tx(*q.database(), db::Transaction::Join);
    q.execSQL();
    tx.commit();
}

void CicloInventario::BloqueiaEnderecosInventario(double idInventario, int operacao)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(QStringLiteral("SELECT pkg_inventario.bloqueio_desbloqueio_endereco(cast(:ID_INVENTARIO AS numeric),"
                            " cast(:OPERACAO AS numeric))"));
    q.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    q.paramByName(QStringLiteral("OPERACAO")).setAsInteger(operacao);
    // Opened only for the effect of the routine; the row it returns is not read.
    q.open();
}

// ---------------------------------------------------------------- finish

void CicloInventario::finaliza()
{
    // Kept for processaEstoque, which sends it with the ERP posting. It is set before either
    // route, since the finish may come later through the callback of a closing screen.
    Tipo_Operacao = QStringLiteral("I");
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    // Without label reads the finish is made from here; with at least one, the count closing
    // screen takes over at the end of the method.
    if (leiturasCodbar(id) < 1) {
        // Asks only when there are no counts per product either. With no labels and 5 such counts
        // there is no question; with neither, anything but Yes stops the finish.
        if (contagensDoInventario(id) == 0
            && ui::interaction().messageDlg(
                   QStringLiteral("Não foi executada nenhuma leitura de etiqueta. Deseja prosseguir?"),
                   ui::DlgType::Confirmation, ui::mbYes | ui::mbNo, m_ligacao.janela)
                != ui::mrYes)
            core::abort();
        const QDate hoje = DataHoraServidor().date();
        const QDate base = campo(QStringLiteral("DATA_BASE_ESTOQUE")).asDate();
        // Less strict than the start: a base date equal to today passes, only a later one is
        // refused, and an empty one is not checked.
        if (base.isValid() && base > hoje) {
            erro(QStringLiteral(
                     "Atenção! Não é possível finalizar o Inventário pois a Data Base do Estoque é maior que ")
                     + core::dateToStr(hoje) + QLatin1Char('.'),
                 m_ligacao.janela);
            core::abort();
        }
        ExecutaFechamento();
        return;
    }
    abreFechamentoContagem(false);
}

// The count closing of label-read inventories, in finish or reopen mode; the
// header is read again afterwards whatever happened there.
void CicloInventario::abreFechamentoContagem(bool reabrir)
{
    // Runs on every way out, including the early return below and an exception from the screen.
    // The inner try is needed because recarregaCabecalho can itself throw, and an exception
    // leaving a scope guard's destructor would end the program.
    const auto depois = qScopeGuard([this] {
        try {
            recarregaCabecalho();
            habilita();
        } catch (...) {
            ui::handleException(std::current_exception());
        }
    });
    // The screens are reached through function objects, and an empty one means that no screen was
    // registered. The user is told, and the guard still reloads the header.
    if (!telasFechamento().contagem) {
        ui::interaction().messageBox(
            QStringLiteral("O fechamento de inventários por leitura de etiquetas ainda não está "
                           "disponível nesta versão do módulo."),
            Informacao, ui::MsgIcon::Information, ui::MsgButtons::Ok, m_ligacao.janela);
        return;
    }
    telasFechamento().contagem(m_ligacao.janela, cabecalho(), reabrir);
}

void CicloInventario::ExecutaFechamento()
{
    // Counting by pallet and counting by address share one closing; either flag is enough.
    const bool porEndereco = campo(QStringLiteral("REALIZAR_CONTAGEM_PALLET")).asInteger() != 0
        || campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO")).asInteger() != 0;
    const bool finalizado = campo(QStringLiteral("SITUACAO")).asInteger() == 2;
    // A started count by product is the plain case and falls to the question at the end. A count
    // by address, or a finished inventory that is only being viewed, goes to the closing screen
    // when one is registered.
    if ((porEndereco || finalizado) && telasFechamento().porProduto) {
        // The screen gets a callback instead of finishing by itself: it reports the chosen count
        // number, and finalizaContagem saves while the screen is still open.
        telasFechamento().porProduto(m_ligacao.janela, cabecalho(),
                                     porEndereco ? QStringLiteral("Fechamento Contagem por Endereço Almoxarifado")
                                                 : QStringLiteral("Fechamento Contagem por Produto e Almoxarifado"),
                                     [this](int numeroContagem) { finalizaContagem(numeroContagem); });
        habilita();
        // The list behind the closed screen goes back to its first row; a list that was not open
        // is left closed.
        db::Query& lista = porEndereco ? *m_ligacao.enderecos : *m_ligacao.produtos;
        if (lista.isActive())
            lista.first();
    } else if (finalizado) {
        // Viewing the closing needs its screen.
        ui::interaction().messageBox(QStringLiteral("A tela de fechamento por endereço ainda não está disponível nesta "
                                                    "versão do módulo."),
                                     Informacao, ui::MsgIcon::Information, ui::MsgButtons::Ok, m_ligacao.janela);
    } else if (
        pergunta(QStringLiteral("Deseja finalizar a contagem de Produtos?\r\rObs: \"O estoque será ajustado de acordo "
                                "com as etiquetas lidas\".\rEste processo poderá demorar alguns minutos ..."),
                 m_ligacao.janela)
        == ui::mrYes) {
        P_FinalizaInventario();
    }
    habilita();
}

void CicloInventario::finalizaContagem(int numeroContagem)
{
    db::Query& cab = cabecalho();
    if (!editando(cab))
        cab.edit();
    // Must be in the header before the finish, because processaEstoque reads the count number from
    // there and not from a parameter.
    campo(QStringLiteral("numero_contagem")).setAsInteger(numeroContagem);
    P_FinalizaInventario();
}

void CicloInventario::P_FinalizaInventario()
{
    // The commit step adjusts the stock, and the flag tells Protheus that the inventory is being
    // included; the undo uses the same method with the opposite pair.
    alteraSituacao(
        2, QStringLiteral("Finalizado"), [this] { CommitFinalizacao(); }, OperacaoInclusao);
}

// Finish (2) or undo (1): the header saved with the commit step in one
// transaction, then the Protheus step. On failure before the commit the
// header is read back as stored, and the failure raised again.
void CicloInventario::alteraSituacao(int nova, const QString& descricao, const std::function<void()>& passo,
                                     unsigned char operacaoProtheus)
{
    db::Query& cab = cabecalho();
    if (!editando(cab))
        cab.edit();
    // Remembered before the field is overwritten, as it is what the locked row is compared with.
    // On a finish from 1, the header already says 2 while the check still looks for a stored 1.
    const QVariant situacao = campo(QStringLiteral("SITUACAO")).value();
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    campo(QStringLiteral("SITUACAO")).setValue(nova);
    campo(QStringLiteral("DESCRICAO_SITUACAO")).setValue(descricao);
    // Only a finish has an end date; an undo clears it, so the inventory looks like one still
    // being counted.
    if (nova == 2)
        campo(QStringLiteral("DATA_FIM_CONTAGEM")).setValue(DataHoraServidor());
    else
        campo(QStringLiteral("DATA_FIM_CONTAGEM")).clear();
    // Separates the failures below: while false, nothing was committed and the header must be read
    // back; once true, the save stands.
    bool gravado = false;
    try {
        if (editando(cab)) {
            m_ligacao.janela->OnCommit = [passo](bool) { passo(); };
            // Without it, the next save of the form would adjust or undo the stock a second time.
            const auto vazio = qScopeGuard([this] { CommitVazio(); });
            // On the window the user looks at: a closing screen over this
            // form finishes through here.
            QWidget* janela = QApplication::activeWindow();
            ui::BusyNote processo(janela && janela->isVisible() ? janela : m_ligacao.janela,
                                  QStringLiteral("Gravando o inventário…"));
            m_processo = &processo;
            // m_processo points to a local object. Locals are destroyed in reverse order, so this
            // guard clears the pointer before the note itself goes, and mostraProcesso does not
            // meet a dead note.
            const auto semNota = qScopeGuard([this] { m_processo = nullptr; });
            gravaConferindo(static_cast<int>(situacao.toLongLong()));
            // Reached only when Grava returned without throwing.
            gravado = true;
        }
        // Comes after the commit, since a call to another system cannot be rolled back with the
        // database. A false result only brings a warning; an exception passes through the handler
        // below without a reload, because gravado is already true.
        if (ExisteIntegracaoProtheus()
            && !ExecutaRecursoProtheus(riINVENTARIO, QString::number(static_cast<qlonglong>(id)), operacaoProtheus,
                                       {})) {
            // Stock and the webhook posting are committed: the situation stays;
            // only the Protheus call must be repeated.
            ui::interaction().messageBox(
                nova == 2 ? QStringLiteral(
                    "Atenção! O inventário foi finalizado e o estoque ajustado, mas a integração com o "
                    "Protheus falhou. Repita a integração do inventário no Protheus.")
                          : QStringLiteral("Atenção! A finalização do inventário foi desfeita, mas a integração com o "
                                           "Protheus falhou. Repita a integração do inventário no Protheus."),
                Advertencia, ui::MsgIcon::Warning, ui::MsgButtons::Ok, m_ligacao.janela);
        }
        if (!editando(cab))
            cab.edit();
    } catch (const SituacaoAlterada&) {
        // Nothing was written; show what the other desktop left.
        recarregaCabecalho();
        habilita();
        // Raised again so that the caller stops and the user gets the message; the form already
        // shows the stored row by then.
        throw;
    } catch (...) {
        if (!gravado) {
            // The transaction was rolled back, so the stored header is as it
            // was: show it rather than save the kept values again (a second
            // save would repeat the refusal, or overwrite another desktop).
            try {
                CommitVazio();
                recarregaCabecalho();
                habilita();
            } catch (...) {
                // The failure being raised is the one to show.
            }
        }
        // The inner handler has ended here, so this raises the original failure and not one from
        // the reload.
        throw;
    }
}

// The server routine of a finish or undo for the header's inventory and
// count, then the ERP posting of Tipo_Operacao.
void CicloInventario::processaEstoque(bool desfaz)
{
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    mostraProcesso(desfaz ? QStringLiteral("Desfazendo o ajuste de estoque…") : QStringLiteral("Ajustando estoque…"));
    // The same query object is used again for each finish or undo, so its parameters are set anew
    // each time.
    db::Query& q = consultaProcessamento(desfaz);
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
    q.paramByName(QStringLiteral("numero_contagem")).setAsFloat(campo(QStringLiteral("numero_contagem")).asFloat());
    q.close();
    // Opening the query runs the server routine; no field is read, and the result is closed at
    // once.
    q.open();
    q.close();
    mostraProcesso(QStringLiteral("Comunicando com o ERP…"));
    // Posted only after the stock routine returned, so a routine that throws leaves the ERP
    // untouched.
    PostaInventarioWebHooks(QString::number(static_cast<qlonglong>(id)), Tipo_Operacao);
}

void CicloInventario::CommitFinalizacao()
{
    processaEstoque(false);
    ui::interaction().messageBox(
        QStringLiteral("Finalizado com sucesso o processo de Contagem de estoque para este Inventário!"), Informacao,
        ui::MsgIcon::Information, ui::MsgButtons::Ok, m_ligacao.janela);
    // The form is still saving when the box closes, so the note goes back to the text it began
    // with.
    mostraProcesso(QStringLiteral("Gravando o inventário…"));
}

void CicloInventario::CommitDesfazFinalizacao()
{
    // The undo puts every box's blocking back as the finish found it; blocking
    // the addresses again here would block boxes that were free before.
    processaEstoque(true);
    ui::interaction().messageBox(
        QStringLiteral("Desfeito com sucesso o processo de Finalização de Contagem de estoque para este Inventário!"),
        Informacao, ui::MsgIcon::Information, ui::MsgButtons::Ok, m_ligacao.janela);
    mostraProcesso(QStringLiteral("Gravando o inventário…"));
}

void CicloInventario::CommitVazio()
{
    // A step that does nothing, not an empty function, so the form can call OnCommit without
    // testing it.
    m_ligacao.janela->OnCommit = [](bool) {};
}

db::Query& CicloInventario::consultaProcessamento(bool desfaz)
{
    // A reference to the member pointer, so that creating the query below fills m_processa or
    // m_desfazProcessa itself. With a plain pointer a new query would be made at each call.
    db::Query*& q = desfaz ? m_desfazProcessa : m_processa;
    if (!q) {
        // The window is the parent and deletes the query with itself; this class only keeps the
        // pointer.
        q = new db::Query(m_ligacao.janela);
        q->setObjectName(desfaz ? QStringLiteral("Q_DesfazProcessaInventario")
                                : QStringLiteral("Q_ProcessaInventario"));
        q->setDatabaseName(AliasSessao);
        q->setSql(
            desfaz ? QStringLiteral("SELECT pkg_inventario.desfaz_finalizar_inventario(cast(:id_inventario AS numeric),"
                                    " cast(:numero_contagem AS numeric))")
                   : QStringLiteral("SELECT pkg_inventario.finalizar_inventario(cast(:id_inventario AS numeric),"
                                    " cast(:numero_contagem AS numeric))"));
    }
    return *q;
}

// ---------------------------------------------------------------- undo

void CicloInventario::desfaz()
{
    // The counterpart of the "I" in finaliza, again set before the route is known.
    Tipo_Operacao = QStringLiteral("D");
    const double id = campo(QStringLiteral("ID_INVENTARIO")).asFloat();
    // An inventory is later when its date is later or, on the same date, its id is higher. For
    // inventory 50 of 10 March, number 51 of that day and number 12 of 11 March both block the
    // undo, while number 49 of 10 March does not. Only the same storeroom counts.
    if (conta(QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario i WHERE i.id_inventario <> :ID_INVENTARIO"
                             " AND i.codigo_almoxarifado = :CODIGO_ALMOXARIFADO"
                             " AND (i.data > :DATA OR (i.data = :DATA AND i.id_inventario > :ID_INVENTARIO))"),
              {{QStringLiteral("ID_INVENTARIO"), id},
               {QStringLiteral("CODIGO_ALMOXARIFADO"), campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat()},
               {QStringLiteral("DATA"), campo(QStringLiteral("DATA")).asDate()}})
        > 0) {
        erro(QStringLiteral("Não é possível desfazer operação. Existem inventários posteriores neste almoxarifado"),
             m_ligacao.janela);
        core::abort();
    }
    // This check is made only for inventories without a stock base date; the others go straight on
    // to the choice of route.
    if (campo(QStringLiteral("DATA_BASE_ESTOQUE")).isNull()) {
        db::Query q;
        q.setDatabaseName(AliasSessao);
        // Looks for labels dated after the finish whose production date is not later than the day
        // of the finish, leaving out shipped and cancelled ones. With a finish on 10 March at
        // 14:00, a label of 15:00 produced that day counts; one produced on 11 March does not.
        q.setSql(QStringLiteral(
            "SELECT count(*) FROM orvex_pcp.lote_entrada l"
            " WHERE l.sequencial_produto IN (SELECT ip.sequencial_produto FROM orvex_pcp.inventario_produto ip"
            "                                 WHERE ip.id_inventario = :id)"
            "   AND l.codigo_almoxarifado = :almoxarifado"
            "   AND l.data_etiqueta > :fim AND l.data_producao <= cast(:fim AS timestamp)::date"
            "   AND l.expedido = 0 AND l.cancelado = 0"));
        q.paramByName(QStringLiteral("id")).setAsFloat(id);
        q.paramByName(QStringLiteral("almoxarifado"))
            .setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
        const QDateTime fim = campo(QStringLiteral("DATA_FIM_CONTAGEM")).asDateTime();
        // Without an end date the parameter goes as null. No comparison with null is true in SQL,
        // so the count is 0 and the undo is not refused for this reason.
        if (fim.isValid())
            q.paramByName(QStringLiteral("fim")).setAsDateTime(fim);
        else
            q.paramByName(QStringLiteral("fim")).clear(db::FieldKind::DateTime);
        q.open();
        if (q.field(0).asInteger() > 0) {
            erro(QStringLiteral("Não é possível desfazer operação. Existem etiquetas registradas posteriores à data de "
                                "finalização do inventário."),
                 m_ligacao.janela);
            core::abort();
        }
    }
    // Returns without enabling the controls here, because abreFechamentoContagem reloads the
    // header and does so itself.
    if (leiturasCodbar(id) > 0) {
        abreFechamentoContagem(true);
        return;
    }
    if (pergunta(
            QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?\r\rObs: \"Os lançamentos de estoque "
                           "serão excluídos e o saldo voltará ao que era antes\".\rEste processo poderá demorar alguns "
                           "minutos ..."),
            m_ligacao.janela)
        == ui::mrYes) {
        // Failures stop here instead of reaching the caller, so the controls are set again below
        // in any case. alteraSituacao has already put back the header if the save did not go
        // through.
        try {
            alteraSituacao(
                1, QStringLiteral("Iniciado"), [this] { CommitDesfazFinalizacao(); }, OperacaoExclusao);
        } catch (const core::Abort&) {
            // A refusal already showed its message.
        } catch (const std::exception& e) {
            ui::interaction().messageBox(QString::fromUtf8(e.what()), QStringLiteral(".:: Erro ::."),
                                         ui::MsgIcon::Error, ui::MsgButtons::Ok, m_ligacao.janela);
        }
    }
    habilita();
}

// ---------------------------------------------------------------- view closing

void CicloInventario::visualizaFechamento()
{
    // With label reads the route is desfaz, so its checks run first and the closing then opens in
    // reopen mode. Without them ExecutaFechamento picks the screen from the count flags and the
    // situation.
    if (leiturasCodbar(campo(QStringLiteral("ID_INVENTARIO")).asFloat()) > 0)
        desfaz();
    else
        ExecutaFechamento();
}

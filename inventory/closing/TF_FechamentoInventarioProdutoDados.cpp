// What the closing screen reads and writes, beneath what it shows: the
// header's values, the statements of the release and the finish, and the
// marks as stored (what a finish would apply, and whether another desktop
// changed them since the lines were read). Calls nothing of the other files.

#include "inventory/closing/TF_FechamentoInventarioProduto.h"

#include "db/Query.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "ui/DataGrid.h"

#include <QDateTime>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <stdexcept>

namespace sqlp = inventario::sql::fechamentoProduto;

// ---------------------------------------------------------------- values

namespace {
// Gives 0 while the header is closed or has no row, so the values below can be asked for before
// the data is opened: finalizado is then false and usaPallet too.
int inteiro(const db::Query& q, const char* campo)
{
    return q.isActive() && !q.isEmpty() ? static_cast<int>(q.fieldByName(QString::fromLatin1(campo)).asInteger()) : 0;
}
} // namespace

int TF_FechamentoInventarioProduto::P() const
{
    return inteiro(*Q_InventarioProduto, "REALIZAR_CONTAGEM_PALLET");
}
int TF_FechamentoInventarioProduto::E() const
{
    return inteiro(*Q_InventarioProduto, "REALIZAR_CONTAGEM_ENDERECO");
}
int TF_FechamentoInventarioProduto::NC() const
{
    return inteiro(*Q_InventarioProduto, "NUMERO_CONTAGEM");
}
int TF_FechamentoInventarioProduto::NL() const
{
    return inteiro(*Q_InventarioProduto, "NUMERO_CONTAGEM_LIBERADA");
}
int TF_FechamentoInventarioProduto::ULTIMA() const
{
    return inteiro(*Q_InventarioProduto, "ULTIMA_CONTAGEM");
}
// Taken from the spin box at the moment of the call, so it can change between two calls; actions
// that span several steps keep it in a local variable.
int TF_FechamentoInventarioProduto::N() const
{
    return SpinEditContagem->value();
}
bool TF_FechamentoInventarioProduto::finalizado() const
{
    return inteiro(*Q_InventarioProduto, "SITUACAO") == 2;
}

QString TF_FechamentoInventarioProduto::tipoOperacao() const
{
    const db::Query& q = *Q_InventarioProduto;
    return q.isActive() && !q.isEmpty() ? q.fieldByName(QStringLiteral("TIPO_OPERACAO")).asString() : QString();
}

// 0 means that no inventory is loaded; guardaMarcasLidas relies on this to skip its query.
double TF_FechamentoInventarioProduto::idInventario() const
{
    const db::Query& q = *Q_InventarioProduto;
    return q.isActive() && !q.isEmpty() ? q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat() : 0;
}

// Divergent is the fallback: unless the identical button is checked, the answer is 0.
int TF_FechamentoInventarioProduto::tipoContagem() const
{
    return m_identica->isChecked() ? 1 : 0;
}

void TF_FechamentoInventarioProduto::setTipoContagem(int index)
{
    // Checking one radio button unchecks the other, so both are silenced; setting the type from
    // code then does not set off what a user's click would. Any index other than 1 selects the
    // divergent lines.
    const QSignalBlocker a(m_divergente), b(m_identica);
    (index == 1 ? m_identica : m_divergente)->setChecked(true);
}

bool TF_FechamentoInventarioProduto::radioVisivel() const
{
    // Asks whether the group itself was hidden, which gives the right answer even before the
    // window is on screen, when isVisible would still be false.
    return !RdgTipoContagem->isHidden();
}

// Pallet counting from the second count on compares pallet by pallet, with or
// without address counting.
bool TF_FechamentoInventarioProduto::usaPallet() const
{
    // With pallet counting on, count 1 gives false and count 2 gives true.
    return P() == 1 && N() >= 2;
}

ui::GridLevel& TF_FechamentoInventarioProduto::View_ContagemProduto() const
{
    return cxGrid_ContagemProduto->master();
}
ui::GridLevel& TF_FechamentoInventarioProduto::View_ProdutoPallet() const
{
    return cxGrid_ContagemEndereco->master();
}
ui::GridLevel& TF_FechamentoInventarioProduto::View_ProdutoEtiqueta() const
{
    return *cxGrid_ContagemEndereco->detail();
}

// ---------------------------------------------------------------- routines

bool TF_FechamentoInventarioProduto::ExisteContagem(int numeroContagem, double id)
{
    db::Query& q = exec(sqlp::existeContagem());
    q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(numeroContagem);
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
    q.open();
    // The answer is taken before the close, because the query is shared and its rows are gone
    // afterwards.
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

bool TF_FechamentoInventarioProduto::ExisteReenderecamento(double id)
{
    db::Query& q = exec(sqlp::existeReenderecamento());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
    q.open();
    // A returned row is not enough: the first column must be above zero, so a result of 0 means no
    // readdressing.
    const bool existe = !q.isEmpty() && q.field(0).asInteger() > 0;
    q.close();
    return existe;
}

void TF_FechamentoInventarioProduto::InsereControleContagem(const QString& usuario, const QDateTime& data,
                                                            int reenderecar, int numeroContagem, double id)
{
    db::Query& q = exec(sqlp::insereControleContagem());
    q.paramByName(QStringLiteral("p_id_inventario")).setAsFloat(id);
    // Receives the count just finished and stores the next one as released: 2 comes in, 3 is
    // written.
    q.paramByName(QStringLiteral("p_numero_contagem_liberada")).setAsInteger(numeroContagem + 1);
    q.paramByName(QStringLiteral("p_data_liberacao")).setAsDateTime(data);
    q.paramByName(QStringLiteral("p_usuario_liberacao")).setAsString(usuario);
    q.paramByName(QStringLiteral("p_reenderecar")).setAsInteger(reenderecar);
    q.execSQL();
}

void TF_FechamentoInventarioProduto::InsereInventarioProduto(double id)
{
    db::Query& q = exec(sqlp::insereInventarioProduto());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
    q.execSQL();
}

// Has to run inside the caller's transaction, as the lock on the header row lasts no longer than
// that. Compares the stored values with those loaded when the header was opened: if the screen
// holds released count 1 and another desktop has released 2, it throws, and the caller's write is
// not reached.
void TF_FechamentoInventarioProduto::confereEstado()
{
    db::Query& q = exec(sqlp::estadoGuardado());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    q.open();
    // A header that no longer exists counts as changed. The columns are read by position,
    // situation first and released count second, so the statement must keep that order.
    const bool igual = !q.isEmpty()
        && q.field(0).asInteger() == Q_InventarioProduto->fieldByName(QStringLiteral("SITUACAO")).asInteger()
        && q.field(1).asInteger() == NL();
    q.close();
    if (!igual)
        throw std::runtime_error(
            QStringLiteral("Atenção! Este inventário foi alterado por outro usuário enquanto esta tela "
                           "estava aberta (situação ou contagem liberada). Nada foi gravado; feche a "
                           "tela e confira o inventário.")
                .toStdString());
}

// ---------------------------------------------------------------- marks as stored

TF_FechamentoInventarioProduto::Marcas TF_FechamentoInventarioProduto::marcasGuardadas(int numeroContagem)
{
    // Returns how many lines are marked and a signature of the marks. The count tells whether a
    // finish would adjust anything; the signature reveals a change even when the count stays the
    // same.
    db::Query& q = exec(sqlp::marcasGuardadas());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(numeroContagem);
    q.open();
    Marcas m;
    m.marcadas = q.fieldByName(QStringLiteral("MARCADAS")).asInteger();
    m.assinatura = q.fieldByName(QStringLiteral("ASSINATURA")).asString();
    q.close();
    return m;
}

void TF_FechamentoInventarioProduto::guardaMarcasLidas()
{
    // This is the baseline marcasAlteradas compares with, so it must be taken again whenever the
    // lines are read or another count is chosen; an old baseline would make unchanged marks look
    // altered.
    if (idInventario() != 0)
        m_marcasLidas = marcasGuardadas(N());
}

bool TF_FechamentoInventarioProduto::marcasAlteradas(bool trava)
{
    // The lock is taken before the signature is read. In the opposite order, a mark could change
    // between the reading and the lock and go unnoticed.
    if (trava) {
        db::Query& q = exec(sqlp::travaMarcas());
        q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
        q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(N());
        q.open();
        // Closing frees the shared query for the next statement; the row locks belong to the
        // transaction and outlast it.
        q.close();
    }
    return marcasGuardadas(N()).assinatura != m_marcasLidas.assinatura;
}

// One query object serves all these statements, and each call drops the result and text of the one
// before. Callers therefore bind, run and read to the end before anything else calls exec, and do
// not keep the reference beyond that.
db::Query& TF_FechamentoInventarioProduto::exec(const QString& sql)
{
    m_exec->close();
    m_exec->setSql(sql);
    return *m_exec;
}

/*
 * Runs the header rules one after another against the row itself, with database lookups for open
 * inventories, the reason and the operation. A rule passes by returning and refuses by showing its
 * message and throwing through core::abort, so later rules can count on the earlier ones having
 * passed. Nothing is kept between calls: the row and the context carry the input.
 */
#include "inventory/register/ValidacaoCabecalho.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "inventory/register/InventarioSql.h"
#include "session/ServerRoutines.h"
#include "ui/Interaction.h"

#include <memory>

namespace inventario {

namespace {

using State = db::Query::State;

// Callers rely on this not returning: they have no else branch, so a return would let the refused
// row go on to the next rule.
[[noreturn]] void recusa(const QString& texto)
{
    ui::interaction().messageDlg(texto, ui::DlgType::Error, ui::mbOk);
    core::abort();
}

[[noreturn]] void recusaInformando(const QString& texto)
{
    ui::interaction().messageBox(texto, QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information,
                                 ui::MsgButtons::Ok);
    core::abort();
}

// Passes the header's own id and its warehouse to the query and refuses when the first column of
// the result is above zero. The row's state is not looked at, so edits are checked as well as
// inserts.
void umAbertoPorAlmoxarifado(db::Query& t)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql::inventariosAbertos());
    q->paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(t.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
    q->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(t.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    q->open();
    if (q->field(0).asInteger() > 0)
        recusa(QStringLiteral("Não é possível incluir um novo registro. Existem inventários pendentes"));
}

// Pending headers only: started and finished ones keep the date they had,
// and so does a started one going back to pending (its date was accepted
// when it was created, maybe days ago).
void dataBaseDentroDoPrazo(db::Query& t, const ContextoCabecalho& c)
{
    db::Field& situacao = t.fieldByName(QStringLiteral("SITUACAO"));
    if (!c.utilizaDataBase || situacao.asInteger() != 0)
        return;
    // A null old value is treated as pending, so such a row still has its date checked.
    if (t.state() == State::Edit && !situacao.oldValue().isNull() && situacao.oldValue().toInt() != 0)
        return;
    const QDate base = t.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).asDate();
    // Both limits are inclusive: with today at 10 March, 7 to 13 March pass, while 6 and 14 March
    // are refused.
    const QDate menor = c.hoje.addDays(-3);
    const QDate maior = c.hoje.addDays(3);
    if (base.isValid() && base > maior)
        recusa(QStringLiteral("Atenção! A Data Base do Estoque não pode ser maior que ") + core::dateToStr(maior)
               + QStringLiteral(". Por favor, verifique."));
    // A missing date skips the upper test and is refused here, with the lower limit in the
    // message.
    if (!base.isValid() || base < menor)
        recusa(QStringLiteral("Atenção! A Data Base do Estoque não pode ser menor que ") + core::dateToStr(menor)
               + QStringLiteral(". Por favor, verifique."));
}

// A reason is checked when it is new or changed, and also when the kind of
// the header changed under it: a reason of another kind must not stay.
void motivoDoTipo(db::Query& t)
{
    db::Field& motivo = t.fieldByName(QStringLiteral("ID_MOTIVO_INVENTARIO"));
    db::Field& tipo = t.fieldByName(QStringLiteral("TIPO_OPERACAO"));
    const qlonglong id = motivo.asInteger();
    if (id == 0)
        return;
    const bool novo = t.state() == State::Insert;
    const QVariant antigo = motivo.oldValue();
    const bool mudou = antigo.isNull() || antigo.toLongLong() != id;
    const bool tipoMudou = tipo.oldValue().toString() != tipo.asString();
    if (!novo && !(t.state() == State::Edit && (mudou || tipoMudou)))
        return;
    // The id, the active flag and the kind are matched in one lookup, so a null result covers an
    // unknown, an inactive and a wrong-kind reason alike.
    const QVariant descricao =
        BuscaValor(QStringLiteral("ORVEX_PCP.MOTIVO_INVENTARIO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("ID_MOTIVO_INVENTARIO"),
                   QStringLiteral("ATIVO = 1 and TIPO_OPERACAO = ") + db::quoteLiteral(tipo.asString()), id);
    if (descricao.isNull())
        recusa(QStringLiteral(
            "Atenção! Motivo do Inventário não cadastrado para essa Operação ou não ativo no Sistema! "));
}

void operacaoValida(db::Query& t, const ContextoCabecalho& c)
{
    // Calling an empty std::function throws, hence the test. The calls below come before
    // core::abort, since nothing after it runs.
    auto foca = [&c] {
        if (c.focaOperacao)
            c.focaOperacao();
    };
    const int operacao = core::strToIntDef(t.fieldByName(QStringLiteral("CODIGO_OPERACAO")).asString(), 0);
    if (operacao == 0) {
        ui::interaction().messageDlg(QStringLiteral("Atenção! É Necessário informar a Operação para inventário! "),
                                     ui::DlgType::Error, ui::mbOk);
        foca();
        core::abort();
    }
    auto op = std::make_unique<db::Query>();
    op->setDatabaseName(QStringLiteral("Data_Base"));
    op->setSql(sql::operacaoAtiva());
    op->paramByName(QStringLiteral("codigo_operacao")).setAsFloat(operacao);
    op->open();
    if (op->isEmpty()) {
        ui::interaction().messageBox(QStringLiteral("Operação não cadastrada no Sistema!"),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information,
                                     ui::MsgButtons::Ok);
        // The code entered stays, but these fields are emptied so that the details of an earlier
        // operation do not remain beside it.
        for (const char* nome : {"TIPO_OPERACAO", "DESCRICAO_OPERACAO", "TIPOOPERACAO"})
            t.fieldByName(QString::fromLatin1(nome)).clear();
        foca();
        core::abort();
    }
    // Counting by address needs the blocking sector and reasons.
    if (op->fieldByName(QStringLiteral("realizar_contagem_endereco")).asInteger() == 1
        && (op->fieldByName(QStringLiteral("id_setor_industria")).isNull()
            || op->fieldByName(QStringLiteral("id_motivo_bloqueio")).isNull()
            || op->fieldByName(QStringLiteral("id_motivo_desbloqueio")).isNull()))
        recusaInformando(QStringLiteral(
            "Atenção! É necessário parametrizar o Setor e Motivo Bloqueio nesta Operação de Inventário!"));
}

QString textoDoTipo(const QString& tipo)
{
    if (tipo == QLatin1String("I"))
        return QStringLiteral("Inventário");
    if (tipo == QLatin1String("R"))
        return QStringLiteral("Retorno Estoque");
    if (tipo == QLatin1String("P"))
        return QStringLiteral("Correção de Pallet");
    // Fallback for the remaining values, an empty kind included.
    return QStringLiteral("Baixa Estoque");
}

} // namespace

void validaCabecalho(db::Query& t, const ContextoCabecalho& contexto)
{
    umAbertoPorAlmoxarifado(t);
    dataBaseDentroDoPrazo(t, contexto);
    motivoDoTipo(t);
    operacaoValida(t, contexto);
    const QString tipo = t.fieldByName(QStringLiteral("TIPO_OPERACAO")).asString();
    // Written before the reason test, so a row refused below already carries the text for its
    // kind.
    t.fieldByName(QStringLiteral("descricao_tipo_operacao")).setAsString(textoDoTipo(tipo));
    // Counts and pallet corrections may go without a reason.
    if (tipo != QLatin1String("I") && tipo != QLatin1String("P")
        && t.fieldByName(QStringLiteral("ID_MOTIVO_INVENTARIO")).isNull())
        recusa(QStringLiteral("Atenção! É Necessário informar o motivo de inventário! "));
}

} // namespace inventario

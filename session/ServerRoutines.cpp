/*
 * Wraps small server reads and actions as plain functions. Most build a temporary query on the
 * session connection, bind their values, run it and convert the first row. The current company
 * lives in the server session, so LogotipoEmpresa and EmpresaAtual ask the server for it instead
 * of taking it as an argument. ExecutaRecursoProtheus goes further: it reads a routine name from a
 * table, checks it against the PostgreSQL catalog and then calls it. ExcluiClausulaIn and
 * InsereClausulaIn work on the same table of keyed values.
 */
#include "session/ServerRoutines.h"

#include "session/SessaoBanco.h"

#include "core/Convert.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "ui/Interaction.h"

#include <QMetaEnum>

namespace {

const QString CaptionInformacao = QStringLiteral(".:: Informação ::.");

// A temporary query on the session connection, freed on every path.
std::unique_ptr<db::Query> temporaryQuery(const QStringList& sql)
{
    auto q = ConsultaSessao();
    q->setSql(sql);
    return q;
}

} // namespace

QString NomeRecursoIntegracao(TRecursoIntegracaoProtheus recurso)
{
    // Must list the names in the order of the enum, since the value is the index: riABATE is 5,
    // names[5] is "riABATE", and dropping two characters gives "ABATE". A value past the end gives
    // an empty string.
    static const char* const names[] = {
        "riGRUPO",      "riFAMILIA",           "riPRODUTO",         "riRECEBIMENTOANIMAIS", "riACERTOPECUARISTA",
        "riABATE",      "riQUARTEIO",          "riDESOSSA",         "riRECLASSIFICACAO",    "riREPROCESSO",
        "riINVENTARIO", "riROMANEIOEXPEDICAO", "riDEVOLUCAOFISICA", "riRECEPCAOPRODUTO"};
    const int i = static_cast<int>(recurso);
    if (i < 0 || i >= static_cast<int>(std::size(names)))
        return {};
    return QString::fromLatin1(names[i]).mid(2);
}

QString NomeEmpresa(double codigoEmpresa)
{
    // Answered without touching the server, so it works with no connection.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    auto q = temporaryQuery(
        {QStringLiteral("select RAZAO_SOCIAL NOME from ORVEX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QImage LogotipoEmpresa()
{
    // The catch covers the query as well as the decoding, so a form or report can ask for the logo
    // without handling errors. Bytes that are no known image format also end as a null image.
    try {
        auto q = temporaryQuery({QStringLiteral("SELECT LOGOTIPO FROM ORVEX_FIS.EMPRESA"),
                                 QStringLiteral(" WHERE CODIGO_EMPRESA = PKG_ORVEX.GET_EMPRESA()")});
        q->open();
        if (q->isEmpty() || q->fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return {};
        QImage image;
        image.loadFromData(q->fieldByName(QStringLiteral("LOGOTIPO")).asBytes());
        return image;
    } catch (...) {
        return {};
    }
}

QString UsuarioOracle()
{
    // session_user stays the login user after SET ROLE, where current_user would give the role. A
    // select without FROM returns one row, so no empty check is needed.
    auto q = temporaryQuery({QStringLiteral("select session_user \"USER\"")});
    q->open();
    return q->fieldByName(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave, const QString& filtro,
                    const QVariant& valor)
{
    QStringList sql{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                    + chave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the filter from escaping the key condition: with "A = 1 OR
    // B = 2" the row must still match the key.
    if (!filtro.isEmpty())
        sql << QStringLiteral("AND (") + filtro + QStringLiteral(")");
    auto q = temporaryQuery(sql);
    // Bound as text like the key always was; the server casts it to the column's type.
    q->paramByName(QStringLiteral("1")).setAsString(core::varToStr(valor));
    q->open();
    if (q->isEmpty())
        return {};
    // Only the first row is read; when several match, the server's order decides which one that
    // is.
    return q->field(0).value();
}

QVariant EmpresaAtual()
{
    auto q = temporaryQuery({QStringLiteral("select PKG_ORVEX.Get_Empresa() EMPRESA")});
    q->open();
    return QVariant(static_cast<int>(q->fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

double ProximoValorSequence(const QString& sequence)
{
    return ProximoValorSequence(sequence, AliasSessao);
}

double ProximoValorSequence(const QString& sequence, const QString& aliasBanco)
{
    const QString name = sequence.trimmed();
    // Built up front because two places throw it: the name check, before any query, and the
    // translation of server errors below.
    const db::DbError naoExiste(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    // Only a plain name can be a sequence; anything else is not one.
    if (!db::isPlainQualifiedName(name, 2))
        throw naoExiste;
    try {
        auto q = temporaryQuery({QStringLiteral("SELECT nextval(:seq) SEQUENCIAL")});
        // temporaryQuery() has already chosen the session alias; this replaces it before the query
        // opens.
        q->setDatabaseName(aliasBanco);
        // The name is bound as a value, not pasted into the SQL. Lower case matches how PostgreSQL
        // stores unquoted names.
        q->paramByName(QStringLiteral("seq")).setAsString(name.toLower());
        q->open();
        return q->fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const db::DbError& e) {
        // No such relation or schema, or a relation that is no sequence. A
        // lost connection or a missing privilege is reported as what it is.
        static const QStringList missing{QStringLiteral("42P01"), QStringLiteral("3F000"), QStringLiteral("42809")};
        if (missing.contains(e.sqlState()))
            throw naoExiste;
        throw;
    }
}

QDateTime DataHoraServidor()
{
    // clock_timestamp() moves on during a transaction, while now() would repeat its start time.
    // Truncation drops the fraction, so 10:15:42.9 gives 10:15:42, and the cast removes the time
    // zone, leaving the session's local time.
    auto q = temporaryQuery({QStringLiteral("SELECT date_trunc('second', clock_timestamp())::timestamp \"Data\"")});
    q->open();
    return q->fieldByName(QStringLiteral("Data")).asDateTime();
}

// Compares field by field and stops at the first difference. The test depends on the query's
// state: an edited record is compared with its old values, while a new one counts as changed once
// a field holds something.
bool DataSetAlterado(db::Query* query)
{
    // No query, a closed one or no current record means nothing to save.
    if (!query || !query->isActive() || query->row() < 0)
        return false;
    const auto state = query->state();
    for (int i = 0; i < query->fieldCount(); ++i) {
        const db::Field& f = query->field(i);
        if (f.kind() == db::FieldKind::Binary) {
            // Binary fields rely on their modified flag in every state, so their contents are not
            // turned into text and compared.
            if (f.isModified())
                return true;
            continue;
        }
        if (state == db::Query::State::Edit) {
            // Compared as text, so a value typed over with the same value does not count as a
            // change.
            if (core::varToStr(f.value()) != core::varToStr(f.oldValue()))
                return true;
        } else if (state == db::Query::State::Insert) {
            // A default filled in by code counts too, since only null is taken as untouched.
            if (!f.isNull())
                return true;
        }
    }
    return false;
}

void ExcluiClausulaIn(int chave)
{
    // Removes every row of the key, whichever of the value columns it uses.
    auto q = temporaryQuery({QStringLiteral("DELETE FROM ORVEX.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q->paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q->execSQL();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    QVariant dados = valor;
    // A null value is mapped to UnknownType even when its variant has a type, so a null string or
    // date reaches the default branch and is refused.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        // The fragment also closes the column list: for an int the statement reads "( CHAVE ,
        // NUMERO ) VALUES ( :CHAVE , :DADOS )". The name comes from this switch, never from the
        // caller.
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QTime:
        // A time alone is a date-time on the date type's day zero.
        dados = QDateTime(QDate(1899, 12, 30), valor.toTime());
        // For example, 14:30 is stored as 1899-12-30 14:30.
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default: // null, Boolean, unsigned 16/32-bit and 64-bit integers ...
        throw db::DbError(QStringLiteral("Tipo de dado inválido!"));
    }
    auto q = temporaryQuery({QStringLiteral("INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , ") + coluna,
                             QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Typed binding: the server gets the value itself, not a text in the
    // desktop's number format that it would have to parse back.
    q->paramByName(QStringLiteral("DADOS")).setValue(dados);
    q->execSQL();
}

bool ExisteIntegracaoProtheus()
{
    // NULLIF turns an empty URL into null, so an integration registered without an address counts
    // as absent. The same test appears in the two lookups below.
    auto q = temporaryQuery({QStringLiteral(" SELECT 1 "), QStringLiteral("   FROM ORVEX_MAT.INTEGRACAO_API I "),
                             QStringLiteral("  WHERE UPPER(I.NOME) LIKE '%PROTHEUS%'  "),
                             QStringLiteral("    AND NULLIF(I.URL, '') IS NOT NULL ")});
    q->open();
    return !q->isEmpty();
}

bool ExisteRecursoApi(const QString& nomeApi, const QString& nomeRecurso)
{
    // The resource must match in full, ignoring case, while the API name may be any part of the
    // registered name. A % or _ in nomeApi acts as a LIKE wildcard.
    auto q = temporaryQuery(
        {QStringLiteral(" SELECT 1 "), QStringLiteral("   FROM ORVEX_MAT.INTEGRACAO_API IA "),
         QStringLiteral("   JOIN ORVEX_MAT.INTEGRACAO_RECURSO IR ON IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API "),
         QStringLiteral("  WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NomeRecurso) "),
         QStringLiteral("    AND UPPER(IA.NOME) LIKE '%' || UPPER(:nomeApi) || '%' "),
         QStringLiteral("    AND NULLIF(IA.URL, '') IS NOT NULL ")});
    q->paramByName(QStringLiteral("nomeApi")).setAsString(nomeApi);
    q->paramByName(QStringLiteral("NomeRecurso")).setAsString(nomeRecurso);
    q->open();
    return !q->isEmpty();
}

bool ExecutaRecursoProtheus(TRecursoIntegracaoProtheus recurso, const QString& chave, unsigned char operacao,
                            const QString& extra)
{
    // Works in three steps: find the routine configured for the resource, check in the catalog
    // that it exists with the right number of arguments, then call it on the session connection.
    // An unconfigured resource ends early with a message.
    const QString nomeRecurso = NomeRecursoIntegracao(recurso);
    auto busca =
        temporaryQuery({QStringLiteral(" SELECT IR.STORED_PROCEDURE "),
                        QStringLiteral("   FROM ORVEX_MAT.INTEGRACAO_RECURSO IR, ORVEX_MAT.INTEGRACAO_API IA "),
                        QStringLiteral("  WHERE IR.NOME_RECURSO = :NOME_RECURSO "),
                        QStringLiteral("    AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API "),
                        QStringLiteral("    AND UPPER(IA.NOME) LIKE '%PROTHEUS%' "),
                        QStringLiteral("    AND NULLIF(IA.URL, '') IS NOT NULL ")});
    // Unlike in ExisteRecursoApi, the resource name is compared with its case, so the table must
    // hold it in capitals as the enum names do.
    busca->paramByName(QStringLiteral("NOME_RECURSO")).setAsString(nomeRecurso);
    busca->open();
    if (busca->isEmpty()) {
        ui::interaction().messageBox(
            QStringLiteral("Recurso (") + nomeRecurso
                + QStringLiteral(") não lozalizado no Console de Integração. Por favor verifique."),
            CaptionInformacao, ui::MsgIcon::Information, ui::MsgButtons::Ok);
        return false;
    }
    const QString procedure = busca->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString().trimmed();
    QString letra;
    // Maps 0, 1 and 2 to insert, update and delete. Any other value leaves the letter empty and
    // the call still goes ahead.
    switch (operacao) {
    case 0:
        letra = QStringLiteral("I");
        break;
    case 1:
        letra = QStringLiteral("U");
        break;
    case 2:
        letra = QStringLiteral("D");
        break;
    default:
        break;
    }
    // The order here is the routine's parameter order. The count matters too: two arguments
    // normally, three for riRECLASSIFICACAO, and the catalog lookup below searches for exactly
    // that many.
    QVariantList args{chave, letra};
    if (recurso == riRECLASSIFICACAO)
        args << extra;
    // From here on an exception becomes a message box and false; one raised by the lookup above
    // goes to the caller.
    try {
        // The name comes from a table row: it must be a plain name of an
        // existing routine taking that many arguments; the values are bound.
        if (!db::isPlainQualifiedName(procedure, 2))
            throw db::DbError(QStringLiteral("Nome de procedimento inválido: ") + procedure);
        // Lower-cased because the catalog holds unquoted names that way. One part is a bare
        // routine name, two are schema and routine.
        const QStringList parts = procedure.toLower().split(QLatin1Char('.'));
        auto rotina = temporaryQuery(
            {QStringLiteral("SELECT p.prokind::text AS prokind"),
             QStringLiteral("  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"),
             QStringLiteral(" WHERE p.proname = :nome AND p.pronargs = :nargs"),
             QStringLiteral(
                 "   AND (n.nspname = :esquema OR (:esquema = '' AND n.nspname = ANY (current_schemas(false))))"),
             QStringLiteral(" LIMIT 1")});
        rotina->paramByName(QStringLiteral("nome")).setAsString(parts.last());
        rotina->paramByName(QStringLiteral("nargs")).setAsInteger(args.size());
        // A bare name is meant to be searched in the session's schema path; current_schemas(false)
        // leaves out the system schemas searched implicitly.
        rotina->paramByName(QStringLiteral("esquema")).setAsString(parts.size() > 1 ? parts.first() : QString());
        rotina->open();
        if (rotina->isEmpty())
            throw db::DbError(QStringLiteral("Procedimento ") + procedure + QStringLiteral(" não existe"));
        // PostgreSQL runs procedures with CALL and functions with SELECT; prokind is "p" for a
        // procedure.
        const bool isProcedure = rotina->fieldByName(QStringLiteral("prokind")).asString() == QLatin1String("p");
        QString placeholders;
        for (qsizetype i = 0; i < args.size(); ++i)
            placeholders += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("$%1::text").arg(i + 1);
        // A procedure "ORVEX_MAT.ENVIA" with two arguments becomes "CALL orvex_mat.envia($1::text,
        // $2::text)". Only the checked name enters the text. The casts give each argument a
        // definite type, so the routine must accept text.
        const QString call = (isProcedure ? QStringLiteral("CALL ") : QStringLiteral("SELECT "))
            + parts.join(QLatin1Char('.')) + QLatin1Char('(') + placeholders + QLatin1Char(')');
        // Runs on the database object directly because the text uses positional $n placeholders,
        // not the named parameters of db::Query.
        db::Database* database = db::Database::find(AliasSessao);
        if (!database)
            throw db::DbError(QStringLiteral("Banco de dados '%1' desconhecido").arg(AliasSessao));
        database->execute(call, args);
        return true;
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), CaptionInformacao, ui::MsgIcon::Information,
                                     ui::MsgButtons::Ok);
        return false;
    }
}

QString ParametrosSessaoBDE()
{
    // Read and deleted in one statement: the PASSWORD row never outlives the
    // read, whatever fails after it.
    auto q = temporaryQuery({QStringLiteral("with lidas as (delete from orvex.orvex_session where name like '*BDE*%'"),
                             QStringLiteral("                returning name, c_value, n_value)"),
                             QStringLiteral("select name, c_value from lidas order by n_value")});
    q->open();
    QStringList lines;
    // A row named "*BDE*USER NAME" with value "ANA" gives the line "USER NAME=ANA". The rows come
    // in n_value order. Since reading deletes them, a caller must keep the result: a second call
    // will not find the same rows.
    for (; !q->eof(); q->next())
        lines << q->fieldByName(QStringLiteral("name")).asString().remove(QStringLiteral("*BDE*")) + QLatin1Char('=')
                + q->fieldByName(QStringLiteral("c_value")).asString();
    q->close();
    return lines.join(QLatin1Char('\n'));
}

// An ordinary function, so both values are evaluated by the caller before the choice is made; an
// expression that fails in the unused branch still fails.
QVariant Iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso)
{
    bool valor = false;
    if (condicao.isNull())
        throw core::ConvertError("Could not convert variant of type (Null) into type (Boolean)");
    if (condicao.typeId() == QMetaType::QString) {
        // Text is tried as true or false in any case, then as a number: " TRUE " gives true, "0"
        // gives false, and "sim" throws.
        const QString s = condicao.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            valor = true;
        else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            valor = false;
        else {
            double n = 0;
            if (!core::tryStrToFloat(s, n))
                throw core::ConvertError("Could not convert variant of type (String) into type (Boolean)");
            valor = n != 0;
        }
    } else if (condicao.canConvert<bool>()) {
        // Other types follow Qt's own conversion, where a number is true when it is not zero.
        valor = condicao.toBool();
    } else {
        throw core::ConvertError(std::string("Could not convert variant of type (") + condicao.typeName()
                                 + ") into type (Boolean)");
    }
    return valor ? seVerdadeiro : seFalso;
}

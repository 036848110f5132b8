#include "integration/TDataSetConverter.h"

#include "core/FormatFloat.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// The table's column kinds.
enum class Tipo { Texto, Inteiro, Flutuante, Booleano, Moeda, Data, DataHora, Hora, Binario };

struct Coluna {
    std::string chave;
    db::Field* field; // not owned
    Tipo tipo;
};

// Server types the table lists. bpchar, name, json and jsonb are text to the
// dataset (a memo for the json types); money is the currency type. Any other
// type (uuid, interval, oid, arrays ...) has no row in the table.
std::optional<Tipo> tipoDoServidor(Oid oid)
{
    switch (oid) {
    case 25:   // text
    case 1043: // varchar
    case 1042: // bpchar
    case 19:   // name
    case 114:  // json
    case 3802: // jsonb
        return Tipo::Texto;
    case 21: // int2
    case 23: // int4
    case 20: // int8
        return Tipo::Inteiro;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return Tipo::Flutuante;
    case 16: // bool
        return Tipo::Booleano;
    case 790: // money
        return Tipo::Moeda;
    case 1082: // date
        return Tipo::Data;
    case 1114: // timestamp
    case 1184: // timestamptz
        return Tipo::DataHora;
    case 1083: // time
        return Tipo::Hora;
    case 17: // bytea
        return Tipo::Binario;
    default:
        return std::nullopt;
    }
}

// A client-only field has no server type: its kind decides.
std::optional<Tipo> tipoDoCampo(const db::Field& field)
{
    if (field.typeOid() != 0)
        return tipoDoServidor(field.typeOid());
    switch (field.kind()) {
    case db::FieldKind::Text:
        return Tipo::Texto;
    case db::FieldKind::Integer:
        return Tipo::Inteiro;
    case db::FieldKind::Float:
        return Tipo::Flutuante;
    case db::FieldKind::Boolean:
        return Tipo::Booleano;
    case db::FieldKind::Date:
        return Tipo::Data;
    case db::FieldKind::DateTime:
        return Tipo::DataHora;
    case db::FieldKind::Time:
        return Tipo::Hora;
    case db::FieldKind::Binary:
        return Tipo::Binario;
    case db::FieldKind::Unknown:
        break;
    }
    return std::nullopt;
}

// money's text follows the server's lc_monetary ("$1,234.50", "R$ 1.234,50",
// "-R$ 0,99", "($0.99)"): the last '.' or ',' is the decimal separator when one
// or two digits follow it, otherwise a group separator.
double valorMonetario(const QString& text)
{
    qsizetype separador = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))
            separador = i;
    qsizetype digitosDepois = 0;
    for (qsizetype i = separador + 1; separador >= 0 && i < text.size(); ++i)
        digitosDepois += text[i].isDigit() ? 1 : 0;
    const bool decimal = separador >= 0 && digitosDepois >= 1 && digitosDepois <= 2;
    QString numero;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isDigit())
            numero += text[i];
        else if (decimal && i == separador)
            numero += QLatin1Char('.');
    }
    const double v = numero.toDouble();
    return text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('(')) ? -v : v;
}

[[noreturn]] void semTipo(const db::Field& field)
{
    throw EDataSetConverterException(QStringLiteral("Cannot find type for field \"%1\"").arg(field.name().toLower()));
}

// Integral values within the exactly representable range go out as integers,
// so 12 is written "12" and not "12.0".
json numero(double v)
{
    constexpr double limite = 9007199254740992.0; // 2^53
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) <= limite)
        return json(static_cast<std::int64_t>(v));
    return json(v);
}

// UTF-8 of a text; most texts are ASCII and short enough for the string's
// own buffer, so they skip the intermediate byte array.
std::string utf8(const QString& text)
{
    std::string out(static_cast<size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80)
            return text.toStdString();
        out[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

json valor(const Coluna& coluna)
{
    const db::Field& field = *coluna.field;
    const QVariant v = field.value();
    switch (coluna.tipo) {
    case Tipo::Texto:
        return v.isNull() ? std::string() : utf8(v.toString());
    case Tipo::Inteiro:
        return json(v.isNull() ? std::int64_t(0) : static_cast<std::int64_t>(v.toLongLong()));
    case Tipo::Flutuante:
        return numero(v.isNull() ? 0.0 : v.toDouble());
    case Tipo::Booleano:
        return json(!v.isNull() && v.toBool());
    case Tipo::Moeda:
        if (v.isNull())
            return nullptr;
        return core::formatFloat(QStringLiteral("0.00##"), valorMonetario(v.toString())).toStdString();
    case Tipo::Data:
        if (v.isNull() || !v.toDate().isValid())
            return nullptr;
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    case Tipo::DataHora:
        if (v.isNull() || !v.toDateTime().isValid())
            return nullptr;
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    case Tipo::Hora:
        if (v.isNull() || !v.toTime().isValid())
            return nullptr;
        return v.toTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    case Tipo::Binario: {
        json bytes = json::array();
        const QByteArray raw = v.toByteArray();
        for (const char c : raw)
            bytes.push_back(static_cast<unsigned char>(c));
        return bytes;
    }
    }
    semTipo(field);
}

std::vector<Coluna> colunas(const db::Query& dataSet)
{
    std::vector<Coluna> result;
    result.reserve(static_cast<size_t>(dataSet.fieldCount()));
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        db::Field& field = dataSet.field(i);
        const std::optional<Tipo> tipo = tipoDoCampo(field);
        if (!tipo)
            semTipo(field);
        result.push_back({field.name().toLower().toStdString(), &field, *tipo});
    }
    return result;
}

json objeto(const std::vector<Coluna>& colunas)
{
    json row = json::object();
    row.get_ref<json::object_t&>().reserve(colunas.size());
    for (const Coluna& c : colunas)
        row.emplace(c.chave, valor(c));
    return row;
}

db::Query& informado(db::Query* dataSet)
{
    if (!dataSet)
        throw EDataSetConverterException(QStringLiteral("DataSet Uninformed."));
    return *dataSet;
}

// Returns the dataset to the remembered row and lets its controls follow
// again, on every way out.
class PosicaoGuardada {
public:
    explicit PosicaoGuardada(db::Query& dataSet)
        : m_dataSet(dataSet)
        , m_bookmark(dataSet.bookmark())
    {
        m_dataSet.disableControls();
    }
    ~PosicaoGuardada()
    {
        try {
            if (m_dataSet.bookmarkValid(m_bookmark))
                m_dataSet.gotoBookmark(m_bookmark);
        } catch (...) {
            // A scroll handler that fails here must not hide the first failure.
        }
        m_dataSet.enableControls();
    }
    PosicaoGuardada(const PosicaoGuardada&) = delete;
    PosicaoGuardada& operator=(const PosicaoGuardada&) = delete;

private:
    db::Query& m_dataSet;
    db::Bookmark m_bookmark;
};

} // namespace

TDataSetConverter::TDataSetConverter(db::Query* dataSet)
    : m_dataSet(dataSet)
{
}

std::optional<nlohmann::ordered_json> TDataSetConverter::DataSetToJSONObject()
{
    return DataSetToJSONObject(m_dataSet);
}

std::optional<nlohmann::ordered_json> TDataSetConverter::DataSetToJSONArray()
{
    return DataSetToJSONArray(m_dataSet);
}

std::optional<nlohmann::ordered_json> TDataSetConverter::DataSetToJSONObject(db::Query* dataSet)
{
    db::Query& q = informado(dataSet);
    if (q.isEmpty())
        return std::nullopt;
    return objeto(colunas(q));
}

std::optional<nlohmann::ordered_json> TDataSetConverter::DataSetToJSONArray(db::Query* dataSet)
{
    db::Query& q = informado(dataSet);
    if (q.isEmpty())
        return std::nullopt;
    const std::vector<Coluna> cols = colunas(q);
    json rows = json::array();
    rows.get_ref<json::array_t&>().reserve(static_cast<size_t>(q.recordCount()));
    PosicaoGuardada posicao(q);
    q.first();
    while (!q.eof()) {
        rows.push_back(objeto(cols));
        q.next();
    }
    return rows;
}

std::shared_ptr<IDataSetConverter> TConverter::DataSet(db::Query* dataSet)
{
    return std::make_shared<TDataSetConverter>(dataSet);
}

#include "integration/TDataSetConverter.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

struct Coluna {
    std::string chave;
    db::Field* field;   // not owned
};

// Integral values within the exactly representable range go out as integers,
// so 12 is written "12" and not "12.0".
json numero(double v)
{
    constexpr double limite = 9007199254740992.0;   // 2^53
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

json valor(const db::Field& field)
{
    const QVariant v = field.value();
    switch (field.kind()) {
    case db::FieldKind::Text:
        return v.isNull() ? std::string() : utf8(v.toString());
    case db::FieldKind::Integer:
        return json(v.isNull() ? std::int64_t(0) : static_cast<std::int64_t>(v.toLongLong()));
    case db::FieldKind::Float:
        return numero(v.isNull() ? 0.0 : v.toDouble());
    case db::FieldKind::Boolean:
        return json(!v.isNull() && v.toBool());
    case db::FieldKind::Date:
        if (v.isNull() || !v.toDate().isValid())
            return nullptr;
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    case db::FieldKind::DateTime:
        if (v.isNull() || !v.toDateTime().isValid())
            return nullptr;
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    case db::FieldKind::Time:
        if (v.isNull() || !v.toTime().isValid())
            return nullptr;
        return v.toTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    case db::FieldKind::Binary: {
        json bytes = json::array();
        const QByteArray raw = v.toByteArray();
        for (const char c : raw)
            bytes.push_back(static_cast<unsigned char>(c));
        return bytes;
    }
    case db::FieldKind::Unknown:
        break;
    }
    throw EDataSetConverterException(
        QStringLiteral("Cannot find type for field \"%1\"").arg(field.name().toLower()));
}

std::vector<Coluna> colunas(const db::Query& dataSet)
{
    std::vector<Coluna> result;
    result.reserve(static_cast<size_t>(dataSet.fieldCount()));
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        db::Field& field = dataSet.field(i);
        if (field.kind() == db::FieldKind::Unknown)
            throw EDataSetConverterException(
                QStringLiteral("Cannot find type for field \"%1\"").arg(field.name().toLower()));
        result.push_back({field.name().toLower().toStdString(), &field});
    }
    return result;
}

json objeto(const std::vector<Coluna>& colunas)
{
    json row = json::object();
    row.get_ref<json::object_t&>().reserve(colunas.size());
    for (const Coluna& c : colunas)
        row.emplace(c.chave, valor(*c.field));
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

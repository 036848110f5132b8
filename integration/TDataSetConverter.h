#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>

namespace db {
class Query;
}

// A conversion that cannot be done. what() is the message (UTF-8).
class EDataSetConverterException : public std::runtime_error {
public:
    explicit EDataSetConverterException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Turns the rows of an open dataset into JSON. Keys are the field names in
// lower case, in field order (calculated fields included); values by the
// column's server type (a client-only field by its kind):
//   text, varchar, bpchar, name, json, jsonb
//                       -> string of the text; null ""
//   integer             -> number; null 0
//   floating point      -> number, integral values without a decimal point
//                          (12, not 12.0), others in shortest form with "."
//                          whatever the locale (2.5); null 0
//   Boolean             -> true / false; null false
//   money (currency)    -> string "0.00##" with the user's decimal separator;
//                          null -> null
//   date                -> "yyyy-mm-dd"; null -> null
//   date and time       -> "yyyy-mm-dd hh:nn:ss"; null -> null
//   time                -> "hh:nn:ss"; null -> null
//   binary              -> array of its bytes (0..255); null []
// A column of any other type (uuid, interval, oid, arrays ...) stops the
// conversion with
// "Cannot find type for field \"<name>\"" and no partial result.
class IDataSetConverter {
public:
    virtual ~IDataSetConverter() = default;
    // The current row as an object; nothing when the dataset is empty.
    virtual std::optional<nlohmann::ordered_json> DataSetToJSONObject() = 0;
    // Every row as an array of objects; nothing when the dataset is empty.
    // The current row is the same afterwards, also when a row fails.
    virtual std::optional<nlohmann::ordered_json> DataSetToJSONArray() = 0;
};

// The converter of one dataset, which it observes and never owns. Without a
// dataset every conversion fails with "DataSet Uninformed.".
class TDataSetConverter : public IDataSetConverter {
public:
    explicit TDataSetConverter(db::Query* dataSet); // not owned

    std::optional<nlohmann::ordered_json> DataSetToJSONObject() override;
    std::optional<nlohmann::ordered_json> DataSetToJSONArray() override;

    static std::optional<nlohmann::ordered_json> DataSetToJSONObject(db::Query* dataSet);
    static std::optional<nlohmann::ordered_json> DataSetToJSONArray(db::Query* dataSet);

private:
    db::Query* m_dataSet; // not owned
};

// Entry point: TConverter::DataSet(query)->DataSetToJSONArray().
class TConverter {
public:
    static std::shared_ptr<IDataSetConverter> DataSet(db::Query* dataSet); // not owned
};

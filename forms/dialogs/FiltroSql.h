#pragma once

#include "db/Param.h"
#include "db/PgTypes.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

// The statement of a browse form's filter: the WHERE part written after the
// WHERE marker from the user's criterion rows. Field names come only from
// the query's own field list and go in as quoted identifiers; every typed
// value is bound as a parameter of the field's class (text, number, date),
// never written into the SQL.
namespace dialogs {

// One criterion row as the user left it (values not yet trimmed).
struct Criterio {
    QString conector; // "E" or "OU"; ignored on the first row
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

// A field of the filtered query and its class.
struct CampoFiltro {
    QString nome;
    db::FieldKind kind = db::FieldKind::Unknown;
};

// A criterion that cannot be written: a date that does not read as one, or
// anything else that does not fit (unknown field or operator, a non-number
// for a numeric field).
class FiltroInvalido : public std::runtime_error {
public:
    enum class Motivo { DataInvalida, Criterio };
    FiltroInvalido(Motivo motivo, const std::string& what)
        : std::runtime_error(what)
        , motivo(motivo)
    {
    }
    Motivo motivo;
};

struct FiltroMontado {
    QStringList linhas;            // the statement with the new WHERE part, no ordering
    QStringList ordem;             // from the ORDER BY marker to the end (may be empty)
    std::vector<db::Param> params; // values of the filter's parameters
};

// The operator words, sorted.
QStringList operadoresFiltro();

// The statement `sql` with its previous filter dropped and one line per
// criterion after "/* Clausula WHERE */" and "WHERE ". Parameter names start
// with a prefix that none of `reservados` (the statement's own parameters)
// starts with. Throws FiltroInvalido.
FiltroMontado montaFiltro(const QStringList& sql, const std::vector<Criterio>& criterios,
                          const std::vector<CampoFiltro>& campos, const QStringList& reservados);

// The text as a LIKE pattern that matches it literally (escape character \).
QString escapaLike(const QString& texto);

} // namespace dialogs

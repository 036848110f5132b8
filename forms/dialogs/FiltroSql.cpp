/*
 * Turns filter criteria into a parameterised WHERE clause. montaFiltro cuts the statement at its
 * WHERE and ORDER BY markers, then appends one condition per criterion, built by condicao. Typed
 * values do not enter the SQL text: Parametros binds each as a parameter and returns the
 * placeholder to write. The ORDER BY part is returned apart in ordem. A bad field, operator,
 * connector or value raises FiltroInvalido, so no partial filter is returned.
 */
#include "forms/dialogs/FiltroSql.h"

#include "core/Convert.h"
#include "db/SqlText.h"

#include <algorithm>
#include <cmath>

namespace dialogs {

namespace {

struct Operador {
    const char* palavra;
    const char* sql;
};

// Three words share LIKE, so condicao tells them apart by the word; the SQL side alone would not
// do.
constexpr Operador Operadores[] = {
    {"CONTENDO", "LIKE"},  {"INICIADO", "LIKE"}, {"FINALIZADO", "LIKE"}, {"IGUAL", "="},
    {"DIFERENTE", "<>"},   {"MAIOR", ">"},       {"MAIOR IGUAL", ">="},  {"MENOR", "<"},
    {"MENOR IGUAL", "<="}, {"ENTRE", "BETWEEN"}, {"DENTRO", "IN"},       {"NULO", "IS NULL"},
};

// The match is exact, including case. Returns a pointer into the static table, or null for an
// unknown word.
const Operador* achaOperador(const QString& palavra)
{
    for (const Operador& o : Operadores)
        if (palavra == QLatin1String(o.palavra))
            return &o;
    return nullptr;
}

bool ehData(db::FieldKind kind)
{
    return kind == db::FieldKind::Date || kind == db::FieldKind::DateTime;
}

// A field of unknown class counts as text, so its value is bound as typed, without parsing.
bool ehTexto(db::FieldKind kind)
{
    return kind == db::FieldKind::Text || kind == db::FieldKind::Unknown;
}

// Marked noreturn so that callers can go on to use a pointer or iterator that was just checked.
[[noreturn]] void criterioInvalido(const QString& motivo)
{
    throw FiltroInvalido(FiltroInvalido::Motivo::Criterio, motivo.toStdString());
}

// Names the filter's parameters and binds them by the field's class.
class Parametros {
public:
    Parametros(const QStringList& reservados)
    {
        // A prefix that none of the statement's own parameters starts with.
        m_prefixo = QStringLiteral("FILTRO_");
        auto usado = [&] {
            return std::any_of(reservados.begin(), reservados.end(),
                               [&](const QString& r) { return r.startsWith(m_prefixo, Qt::CaseInsensitive); });
        };
        // If the statement has a parameter filtro_1, the prefix becomes FILTRO_X, and gains
        // another X if that is taken too. The loop ends because the prefix outgrows the longest
        // reserved name.
        while (usado())
            m_prefixo += QLatin1Char('X');
    }

    // ":name" of a new parameter holding the value as the field's class reads it.
    QString valor(const QString& texto, db::FieldKind kind)
    {
        // The number follows the parameters already stored: FILTRO_1, FILTRO_2 and so on, across
        // all the criteria of one filter.
        db::Param p(m_prefixo + QString::number(m_params.size() + 1));
        if (ehTexto(kind)) {
            p.setAsString(texto);
        } else if (ehData(kind)) {
            const std::optional<QDateTime> d = core::strToDateTime(texto);
            if (!d)
                throw FiltroInvalido(FiltroInvalido::Motivo::DataInvalida, "not a date: " + texto.toStdString());
            // The time of day is dropped, to match the CAST to date that condicao puts on a
            // date-and-time column.
            p.setAsDate(d->date());
        } else {
            double n = 0;
            if (!core::tryStrToFloat(texto, n))
                criterioInvalido(QStringLiteral("not a number: ") + texto);
            // A whole-number column takes only whole-number text ("100000",
            // not "1e+05"); a fraction is compared as numeric.
            if (kind == db::FieldKind::Integer && std::trunc(n) == n && std::abs(n) < 9.0e15) {
                p.setAsInteger(static_cast<qlonglong>(n));
            } else {
                p.setAsFloat(n);
                if (kind == db::FieldKind::Integer) {
                    const QString nome = QStringLiteral("CAST(:%1 AS numeric)").arg(p.name());
                    m_params.push_back(std::move(p));
                    return nome;
                }
            }
        }
        // The placeholder is built before p is moved into the list, since its name cannot be
        // relied on afterwards.
        const QString nome = QLatin1Char(':') + p.name();
        m_params.push_back(std::move(p));
        return nome;
    }

    // Empties the collector, so it is called once, after the last condition.
    std::vector<db::Param> take() { return std::move(m_params); }

private:
    QString m_prefixo;
    std::vector<db::Param> m_params;
};

// Builds one condition without its connector, such as column, operator and placeholder, and adds
// its values to params in the order they appear in the text.
QString condicao(const Criterio& c, const CampoFiltro& campo, Parametros& params)
{
    const QString palavra = c.operador.trimmed();
    const Operador* op = achaOperador(palavra);
    if (!op)
        criterioInvalido(QStringLiteral("unknown operator: ") + palavra);
    const QString valor1 = c.valor1.trimmed();
    // A date-and-time field compares by its day, as the typed value is a day.
    QString coluna = db::quoteIdentifier(campo.nome);
    if (campo.kind == db::FieldKind::DateTime)
        coluna = QStringLiteral("CAST(%1 AS date)").arg(coluna);
    QString valor;
    // Needs no value: whatever was typed is ignored and no parameter is made.
    if (palavra == QLatin1String("NULO")) {
        return coluna + QLatin1Char(' ') + QLatin1String(op->sql);
    } else if (QLatin1String(op->sql) == QLatin1String("LIKE")) {
        // Only a text field takes a pattern: in any other class it is no value.
        const QString texto = escapaLike(valor1);
        // The wildcards go on after the escaping, so typed ones stay literal: 10% with CONTENDO
        // becomes %10\%%, where just the outer signs match anything.
        const QString padrao = palavra == QLatin1String("CONTENDO") ? QLatin1Char('%') + texto + QLatin1Char('%')
            : palavra == QLatin1String("INICIADO")                  ? texto + QLatin1Char('%')
                                                                    : QLatin1Char('%') + texto;
        // For a number or date the text with its added signs goes to that class's parser, whose
        // failure raises FiltroInvalido. The ESCAPE character must be the backslash that
        // escapaLike writes.
        valor = params.valor(ehTexto(campo.kind) ? padrao : QLatin1Char('%') + valor1 + QLatin1Char('%'), campo.kind)
            + QStringLiteral(" ESCAPE '\\'");
    } else if (palavra == QLatin1String("ENTRE")) {
        // Two separate statements fix the order, so the lower bound gets the lower number. BETWEEN
        // includes both ends and matches nothing when the first exceeds the second.
        valor = params.valor(valor1, campo.kind);
        valor += QStringLiteral(" AND ") + params.valor(c.valor2.trimmed(), campo.kind);
    } else if (palavra == QLatin1String("DENTRO")) {
        QStringList itens;
        // "1, 2,3" gives (:FILTRO_1, :FILTRO_2, :FILTRO_3). An empty text still splits into one
        // empty item, so the parentheses are never left empty.
        for (const QString& item : valor1.split(QLatin1Char(',')))
            itens << params.valor(item.trimmed(), campo.kind);
        valor = QLatin1Char('(') + itens.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        valor = params.valor(valor1, campo.kind);
    }
    return coluna + QLatin1Char(' ') + QLatin1String(op->sql) + QLatin1Char(' ') + valor;
}

} // namespace

QStringList operadoresFiltro()
{
    QStringList out;
    for (const Operador& o : Operadores)
        out << QLatin1String(o.palavra);
    out.sort();
    return out;
}

QString escapaLike(const QString& texto)
{
    QString s = texto;
    // The backslash must come first. Done last, it would double the ones just added: 5% would
    // become 5\% and then 5\\%, where the percent sign is a wildcard again.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return s;
}

FiltroMontado montaFiltro(const QStringList& sql, const std::vector<Criterio>& criterios,
                          const std::vector<CampoFiltro>& campos, const QStringList& reservados)
{
    FiltroMontado out;
    out.linhas = sql;
    const qsizetype w = db::lastMarkerLine(out.linhas, db::WhereMarker);
    const qsizetype o = db::lastMarkerLine(out.linhas, db::OrderByMarker);
    // The ORDER BY tail, marker line included, is saved before the WHERE cut, which removes
    // everything to the end and would take it along.
    if (o >= 0) {
        out.ordem = out.linhas.mid(o);
        out.linhas.remove(o, out.linhas.size() - o);
    }
    // The bound matters when the WHERE marker stood after the ORDER BY one: with markers at 5 and
    // 3, three lines remain and index 5 is already gone.
    if (w >= 0 && w < out.linhas.size())
        out.linhas.remove(w, out.linhas.size() - w);

    Parametros params(reservados);
    bool primeira = true;
    for (const Criterio& c : criterios) {
        const QString nome = c.campo.trimmed();
        const auto campo =
            std::find_if(campos.begin(), campos.end(), [&](const CampoFiltro& f) { return f.nome == nome; });
        // Stops unknown names before the iterator is used; the column name written to the SQL
        // therefore comes from campos.
        if (campo == campos.end())
            criterioInvalido(QStringLiteral("unknown field: ") + nome);
        QString conector;
        // The first criterion opens the clause and its connector is not looked at. With no
        // criteria, neither marker nor WHERE is written.
        if (primeira) {
            out.linhas << db::WhereMarker << QStringLiteral("WHERE ");
        } else {
            // Conditions are joined without parentheses, so AND binds before OR: A E B OU C is
            // read as (A AND B) OR C.
            const QString e = c.conector.trimmed();
            if (e == QLatin1String("E"))
                conector = QStringLiteral("AND");
            else if (e == QLatin1String("OU"))
                conector = QStringLiteral("OR");
            else
                criterioInvalido(QStringLiteral("unknown connector: ") + e);
        }
        out.linhas << conector + QStringLiteral("  ") + condicao(c, *campo, params);
        primeira = false;
    }
    out.params = params.take();
    return out;
}

} // namespace dialogs

#pragma once

// Small server reads and actions the forms call. Each runs its statement on
// its own temporary query of the database "Data_Base" and keeps no state.
// Database failures propagate as db::DbError unless noted.

#include "session/RecursoIntegracao.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

// "<Todas>" for 0 or less; the upper-cased company name; "" when unknown.
QString NomeEmpresa(double codigoEmpresa);
// The current company's logo; a null image when missing or on any failure.
QImage LogotipoEmpresa();
// The connected database user.
QString UsuarioOracle();
// First column of "SELECT coluna FROM tabela WHERE chave = :1 [AND (filtro)]";
// null when no row. Table, column and filter come from the forms' code, never
// from user input; the key value is bound.
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave, const QString& filtro,
                    const QVariant& valor);
// The session's current company as a 32-bit integer (0 when not set).
QVariant EmpresaAtual();
// Next value of the sequence; fails with "Sequence <name> não existe!".
double ProximoValorSequence(const QString& sequence);
// The same drawn on the connection of that alias (the value belongs to that session).
double ProximoValorSequence(const QString& sequence, const QString& aliasBanco);
// The server's date and time to the second.
QDateTime DataHoraServidor();
// Whether the query's current record holds anything to save.
bool DataSetAlterado(db::Query* query);
void ExcluiClausulaIn(int chave);
// Stores the value under the key in the column of its type; other types fail
// with "Tipo de dado inválido!" before anything is written.
void InsereClausulaIn(int chave, const QVariant& valor);
bool ExisteIntegracaoProtheus();
bool ExisteRecursoApi(const QString& nomeApi, const QString& nomeRecurso);
// Runs the procedure configured for the resource with the document key and
// the operation letter (and the extra argument for riRECLASSIFICACAO).
// Failures are shown in an information box and give false.
bool ExecutaRecursoProtheus(TRecursoIntegracaoProtheus recurso, const QString& chave, unsigned char operacao,
                            const QString& extra);
// The host's "*BDE*" session rows as "NAME=value" lines; the rows are consumed.
QString ParametrosSessaoBDE();
// The condition converted like a variant to Boolean (null or a non-Boolean
// text fail); a copy of the chosen value.
QVariant Iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

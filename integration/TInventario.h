#pragma once

#include <QObject>
#include <QString>

namespace db {
class Query;
}

// Posts one inventory to the ERP's webhook API ("TalvorenWebhooks", resource
// "Inventario") as a JSON document:
//   {"documento":"Inventario","operacao":"insert"|"delete"|"update",
//    "id_integracao":<id>,"dados":{"codigo_empresa":..,"documento":<id>,
//    "data":"yyyy-mm-dd hh:nn:ss","itens":[{"codigo_produto":"..",
//    "quantidade":<labels and reads counted>,"peso":<sum>}, ...]}}
// Both queries run on the session connection "Data_Base", so they see the
// caller's uncommitted finish or undo. Lives for one posting.
class TInventario : public QObject {
    Q_OBJECT
public:
    explicit TInventario(QObject* owner = nullptr);
    ~TInventario() override;

    db::Query* TInventarioCabecalho = nullptr; // owned (Qt child); object name "TInventario"
    db::Query* TInventarioItem = nullptr;      // owned (Qt child)

    // AIdInventario: the inventory id as text; AOperacao: "I" finish, "D" undo;
    // AJsonRetorno: "N" for the interpreted result. Returns "OK" when posted or
    // when the resource is not enabled, else the failure's message or the
    // reply text. A failure of the enabled test itself propagates.
    QString Post_Inventario(const QString& AIdInventario, const QString& AOperacao, const QString& AJsonRetorno);
};

// The inventory forms' call after finishing ("I") or undoing ("D"): posts the
// inventory when the webhook API has the resource; any failure is thrown as
// EIntegracaoException "Erro ao comunicar com o WebHooks \r" + its message.
void PostaInventarioWebHooks(const QString& idInventario, const QString& operacao);

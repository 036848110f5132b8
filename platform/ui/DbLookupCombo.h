#pragma once

#include "ui/DataControl.h"
#include "ui/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace ui {

// Drop-down list over the rows of another query (the list source): each item
// shows the list field of a row and stands for its key field. Bound to a
// field, it selects the row whose key equals the field and writes the chosen
// key into the field at once; unbound, it keeps the key itself (keyValue).
// The items follow the list source (reopen, inserted, removed and changed
// rows). Keys compare as numbers when both are numbers, else as texts.
//
// Signals: closeUp() each time the drop-down list closes, whether or not the
// choice changed, and always after a choice made in the list (mouse, Enter)
// is stored; a list closed without a choice (Esc, a click elsewhere) raises
// it once control returns to the event loop. keyValueChanged() when the user
// chose another key.
class DbLookupCombo : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    void setListSource(DataSource* source); // not owned
    DataSource* listSource() const { return m_list; }
    void setKeyField(const QString& name);
    QString keyField() const { return m_keyField; }
    void setListField(const QString& name);
    QString listField() const { return m_listField; }

    // The key of the chosen item (the field's value when bound); null if none.
    QVariant keyValue() const { return m_key; }
    // Selects the item with that key (writes nothing).
    void setKeyValue(const QVariant& key);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void showPopup() override;
    void hidePopup() override;

    static bool sameKey(const QVariant& a, const QVariant& b);

signals:
    void closeUp();
    void keyValueChanged(const QVariant& key);

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return m_readOnly; }

    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rebuild();
    void selectKey();
    void choose(int index);
    void finishCloseUp();

    QPointer<DataSource> m_list; // not owned
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_readOnly = false;
    bool m_closeUpPending = false; // the list closed; its choice may still follow
};

} // namespace ui

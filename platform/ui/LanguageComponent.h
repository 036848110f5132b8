#pragma once

#include "core/LanguageDispatcher.h"
#include "core/TextTable.h"
#include "ui/Interaction.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace ui {

// The translatable texts of one form, linked to a language dispatcher:
// captions (texts) and hints (tool tips) of its widgets and actions, a table
// of numbered strings "IDS_0", "IDS_1", ... and the captions and button texts
// of its typed dialogs. Each text is given in Portuguese, Spanish and English;
// an empty cell keeps the Portuguese text, and so does any language outside
// 2..3. Registering a text applies it at once; a change of the dispatcher's
// active language re-applies every text and then emits languageApplied().
//
// Owned by its form (the QObject parent). Targets are observed: one destroyed
// before the component is skipped.
class LanguageComponent : public QObject {
    Q_OBJECT
public:
    // Linked to ui::languageDispatcher() as it is now.
    explicit LanguageComponent(QObject* form);
    LanguageComponent(QObject* form, core::LanguageDispatcher* dispatcher);

    core::LanguageDispatcher* dispatcher() const { return m_dispatcher; }
    void setDispatcher(core::LanguageDispatcher* dispatcher); // not owned; re-applies
    // The dispatcher's active language; 1 without one.
    int language() const;

    // A caption: a button's, label's or action's text, a group box's or
    // menu's title, a window's title; other objects get their "text" property.
    void addCaption(QObject* target, const QString& pt, const QString& es = {}, const QString& en = {});
    // A hint: the tool tip of a widget or action.
    void addHint(QObject* target, const QString& pt, const QString& es = {}, const QString& en = {});

    // Appends the next numbered string and returns its key ("IDS_<n>").
    QString addString(const QString& pt, const QString& es = {}, const QString& en = {});
    core::TextTable& strings() { return m_strings; }
    const core::TextTable& strings() const { return m_strings; }
    // A string in the active language; "" for an unknown key.
    QString text(const QString& key) const;
    QString string(int number) const { return text(QStringLiteral("IDS_%1").arg(number)); }

    // Dialog texts per language; an empty member keeps the Portuguese one of
    // this component, and an empty Portuguese member the built-in text.
    void setDialogTexts(const DialogTexts& pt, const DialogTexts& es = {}, const DialogTexts& en = {});
    // This form's dialog texts in the active language.
    DialogTexts dialogTexts() const;

    // Re-applies the texts in the active language.
    void apply();

    // The component of the nearest object, from `from` up through its parents
    // to its window, that owns one; nullptr if none.
    static const LanguageComponent* nearest(const QObject* from);

signals:
    void languageApplied(int language);

private:
    enum class Slot { Caption, Hint };
    struct Item {
        QPointer<QObject> target;
        Slot slot;
        QString key;
    };
    void add(QObject* target, Slot slot, const QString& pt, const QString& es, const QString& en);
    void applyItem(const Item& item, int language);
    void link(core::LanguageDispatcher* dispatcher);

    QPointer<core::LanguageDispatcher> m_dispatcher; // not owned
    QMetaObject::Connection m_link;
    core::TextTable m_items; // texts of the captions and hints
    QList<Item> m_targets;
    core::TextTable m_strings;
    int m_nextString = 0;
    bool m_hasDialogTexts = false;
    DialogTexts m_dialog[3];
};

} // namespace ui

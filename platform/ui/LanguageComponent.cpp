/*
 * Keeps a form's registered captions and hints in step with the active language. A dispatcher
 * change runs apply(), which sends each registered target through applyItem() to setCaption() or
 * setHint() and then emits languageApplied(). Captions and hints are pushed to their targets,
 * while numbered strings and dialog texts are looked up when asked for, so a caller showing those
 * must fetch them again after a change.
 */
#include "ui/LanguageComponent.h"

#include "core/LanguageDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace ui {

namespace {

// The order of the casts matters: a QMenu is a popup and so counts as a window, and must be caught
// before the window test, or its window title would change instead of its menu title.
void setCaption(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(target))
        box->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (target->isWidgetType() && static_cast<QWidget*>(target)->isWindow())
        static_cast<QWidget*>(target)->setWindowTitle(text);
    else
        target->setProperty("text", text);
}

void setHint(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setToolTip(text);
    else if (target->isWidgetType())
        static_cast<QWidget*>(target)->setToolTip(text);
    else
        target->setProperty("toolTip", text);
}

// Member-wise: empty members of `texts` taken from `fallback`.
DialogTexts filled(DialogTexts texts, const DialogTexts& fallback)
{
    // A member added to DialogTexts must be listed here too, or it stays empty instead of falling
    // back.
    QString DialogTexts::*members[] = {&DialogTexts::warning,      &DialogTexts::error, &DialogTexts::information,
                                       &DialogTexts::confirmation, &DialogTexts::yes,   &DialogTexts::no,
                                       &DialogTexts::ok,           &DialogTexts::cancel};
    for (auto m : members)
        if ((texts.*m).isEmpty())
            texts.*m = fallback.*m;
    return texts;
}

} // namespace

LanguageComponent::LanguageComponent(QObject* form)
    : LanguageComponent(form, languageDispatcher())
{
}

LanguageComponent::LanguageComponent(QObject* form, core::LanguageDispatcher* dispatcher)
    : QObject(form)
{
    link(dispatcher);
}

void LanguageComponent::setDispatcher(core::LanguageDispatcher* dispatcher)
{
    link(dispatcher);
    apply();
}

// The old connection goes first, or the previous dispatcher would go on triggering apply(). A null
// dispatcher leaves the component unlinked, in language 1.
void LanguageComponent::link(core::LanguageDispatcher* dispatcher)
{
    disconnect(m_link);
    m_dispatcher = dispatcher;
    if (dispatcher)
        m_link = connect(dispatcher, &core::LanguageDispatcher::languageChanged, this, [this] { apply(); });
}

// The pointer clears itself when the dispatcher is destroyed, so this then falls back to 1; the
// texts on screen stay until the next apply().
int LanguageComponent::language() const
{
    return m_dispatcher ? m_dispatcher->activeLanguage() : 1;
}

void LanguageComponent::addCaption(QObject* target, const QString& pt, const QString& es, const QString& en)
{
    add(target, Slot::Caption, pt, es, en);
}

void LanguageComponent::addHint(QObject* target, const QString& pt, const QString& es, const QString& en)
{
    add(target, Slot::Hint, pt, es, en);
}

void LanguageComponent::add(QObject* target, Slot slot, const QString& pt, const QString& es, const QString& en)
{
    if (!target)
        return;
    // One text per target and slot: registering again replaces it.
    for (const Item& item : std::as_const(m_targets)) {
        // A destroyed target reads as null and so never matches, even if a new object gets its
        // address.
        if (item.target == target && item.slot == slot) {
            m_items.add(item.key, pt, es, en);
            applyItem(item, language());
            return;
        }
    }
    // Entries are never removed from m_targets, so its size is an unused key: the first item gets
    // "0", the second "1".
    Item item{target, slot, QString::number(m_targets.size())};
    m_items.add(item.key, pt, es, en);
    m_targets << item;
    applyItem(item, language());
}

QString LanguageComponent::addString(const QString& pt, const QString& es, const QString& en)
{
    const QString key = QStringLiteral("IDS_%1").arg(m_nextString++);
    m_strings.add(key, pt, es, en);
    return key;
}

QString LanguageComponent::text(const QString& key) const
{
    return m_strings.text(key, language());
}

void LanguageComponent::setDialogTexts(const DialogTexts& pt, const DialogTexts& es, const DialogTexts& en)
{
    m_hasDialogTexts = true;
    m_dialog[0] = pt;
    m_dialog[1] = es;
    m_dialog[2] = en;
}

// Without texts of its own the component gives the built-in ones of the active language. Otherwise
// gaps are filled through Portuguese: in language 3 an empty `yes` takes m_dialog[0].yes, and if
// that is empty too, the built-in text of language 1, not of 3.
DialogTexts LanguageComponent::dialogTexts() const
{
    const int lang = language();
    const DialogTexts builtIn = defaultDialogTexts(lang);
    if (!m_hasDialogTexts)
        return builtIn;
    const DialogTexts portuguese = filled(m_dialog[0], defaultDialogTexts(1));
    if (lang == 2 || lang == 3)
        return filled(m_dialog[lang - 1], portuguese);
    return portuguese;
}

void LanguageComponent::apply()
{
    const int lang = language();
    for (const Item& item : std::as_const(m_targets))
        applyItem(item, lang);
    emit languageApplied(lang);
}

void LanguageComponent::applyItem(const Item& item, int language)
{
    if (!item.target)
        return;
    const QString text = m_items.text(item.key, language);
    if (item.slot == Slot::Caption)
        setCaption(item.target, text);
    else
        setHint(item.target, text);
}

const LanguageComponent* LanguageComponent::nearest(const QObject* from)
{
    for (const QObject* o = from; o; o = o->parent()) {
        // Direct children only, so a component belonging to a nested widget is not taken for this
        // object's own.
        if (auto* c = o->findChild<LanguageComponent*>(QString(), Qt::FindDirectChildrenOnly))
            return c;
        // A window's texts are its own: a report window opened over a form
        // does not borrow that form's captions.
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

} // namespace ui

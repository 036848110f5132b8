/*
 * Holds the current language number and announces a change by signal, so forms can follow it
 * without polling.
 */
#include "core/LanguageDispatcher.h"

namespace core {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent)
{
}

int LanguageDispatcher::activeLanguage() const
{
    return m_active;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language == m_active)
        return;
    // Stored before the signal, so a slot calling activeLanguage() already reads the new number.
    m_active = language;
    emit languageChanged(language);
}

QStringList LanguageDispatcher::languageNames() const
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

} // namespace core

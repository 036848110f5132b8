/*
 * Keeps the texts in a hash for lookup and the keys in a list beside it, since a hash keeps no
 * insertion order.
 */
#include "core/TextTable.h"

namespace core {

void TextTable::add(const QString& key, const QString& pt, const QString& es, const QString& en)
{
    // Must be tested before the insert below, after which the key would look known.
    if (!m_texts.contains(key))
        m_keys.append(key);
    m_texts.insert(key, {pt, es, en});
}

QString TextTable::text(const QString& key, int language) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.cend())
        return {};
    const QString& translated = language == 2 ? it->es : language == 3 ? it->en : it->pt;
    return translated.isEmpty() ? it->pt : translated;
}

bool TextTable::contains(const QString& key) const
{
    return m_texts.contains(key);
}

QStringList TextTable::keys() const
{
    return m_keys;
}

} // namespace core

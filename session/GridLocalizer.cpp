/*
 * Reads grid texts from an INI file and looks them up by key. Loading fills a language list and a
 * parallel list of text tables, so one index serves both. Lookups fall back to the caller's text.
 */
#include "session/GridLocalizer.h"

#include <QFile>
#include <QSettings>

#include <stdexcept>

void GridLocalizer::loadFromFile(const QString& path)
{
    // QSettings treats a missing file as empty, not as an error, hence this probe.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2")
                                     .arg(path, probe.errorString())
                                     .toStdString());
    probe.close();
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("Arquivo de tradução %1 inválido").arg(path).toStdString());
    // Cleared only after both checks, so a failed load keeps the earlier texts.
    m_languages.clear();
    m_texts.clear();
    ini.beginGroup(QStringLiteral("Languages"));
    QStringList keys = ini.childKeys();
    // Numeric order: as text, "10" would precede "2".
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& k : keys)
        m_languages << ini.value(k).toString();
    ini.endGroup();
    for (const QString& lang : std::as_const(m_languages)) {
        QHash<QString, QString> texts;
        ini.beginGroup(lang);
        for (const QString& k : ini.childKeys())
            texts.insert(k, ini.value(k).toString());
        ini.endGroup();
        m_texts << texts;
    }
    setLanguageIndex(m_index);
}

void GridLocalizer::setLanguageIndex(int index)
{
    // With three languages, 7 becomes 2 and -1 becomes 0.
    m_index = m_languages.isEmpty() ? 0 : std::clamp(index, 0, static_cast<int>(m_languages.size()) - 1);
}

QString GridLocalizer::text(const QString& key, const QString& builtIn) const
{
    if (!m_active || m_index >= m_texts.size())
        return builtIn;
    return m_texts[m_index].value(key, builtIn);
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Texts of the data grid (menus, captions, messages) per language, loaded
// from an INI file:
//
//   [Languages]
//   1=Portuguese
//   2=Spanish
//   3=English
//   [Portuguese]
//   GroupByBox=Arraste o título de uma coluna aqui para agrupar
//   ...
//
// Languages are indexed from 0 in file order; an index past the last one is
// clamped. Inactive until activate(); while inactive text() returns the
// built-in text it is given.
class GridLocalizer {
public:
    // Fails with a message naming the file when it cannot be read or parsed.
    void loadFromFile(const QString& path);
    QStringList languages() const { return m_languages; }
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }
    void activate() { m_active = true; }
    bool isActive() const { return m_active; }
    QString text(const QString& key, const QString& builtIn) const;

private:
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts;
    int m_index = 0;
    bool m_active = false;
};

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace core {

// Translatable texts of one form: key -> Portuguese, Spanish, English.
// text() gives the Portuguese text for language 1, for any number outside 2..3 and
// where the Spanish or English cell is empty; "" for an unknown key.
class TextTable {
public:
    // Adding a key again replaces its texts and keeps its place.
    void add(const QString& key, const QString& pt, const QString& es = {}, const QString& en = {});
    QString text(const QString& key, int language) const;
    bool contains(const QString& key) const;
    // In the order first added.
    QStringList keys() const;

private:
    struct Texts {
        QString pt;
        QString es;
        QString en;
    };
    QHash<QString, Texts> m_texts;
    QStringList m_keys;
};

} // namespace core

#pragma once

#include <QObject>
#include <QStringList>

namespace core {

// The language that translatable forms follow: 1 "Portuguese", 2 "Spanish",
// 3 "English"; 1 at creation. Any number is accepted and kept as it is; forms
// show their Portuguese texts for a number outside 2..3. A form reads
// activeLanguage() when it links and then follows languageChanged, which is
// emitted only when the number actually changes.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    int activeLanguage() const;
    void setActiveLanguage(int language);
    // Names of languages 1..3, in that order.
    QStringList languageNames() const;

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
};

} // namespace core

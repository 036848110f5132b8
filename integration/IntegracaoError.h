#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// A failure of the integration with the external ERP, carrying the text the
// user sees. what() holds it as UTF-8, like every exception of the module.
class EIntegracaoException : public std::runtime_error {
public:
    explicit EIntegracaoException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// The text of any exception of the module (what() is UTF-8).
inline QString MensagemExcecao(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

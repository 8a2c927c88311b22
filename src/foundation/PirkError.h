#pragma once

#include <QString>

#include <exception>

namespace vq::foundation {

// The program's general error: one user-facing message, already localised by the thrower.
// Callers show the message unchanged.
class PirkError : public std::exception {
public:
    explicit PirkError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace vq::foundation

#pragma once

#include <QString>

#include <exception>

namespace vq::platform {

// Where platform errors come from. The capture backend reports a refused screen capture under
// the stream domain with kScreenCaptureUserDeclinedCode.
inline const QString kScreenCaptureStreamErrorDomain = QStringLiteral("vorquell.screen-capture-stream");
inline const QString kFileErrorDomain = QStringLiteral("vorquell.file");
inline constexpr qlonglong kScreenCaptureUserDeclinedCode = -3801;

// An error that comes from the platform (files, capture, devices): a domain, a code and the
// description shown to the user. Thrown unchanged through the layers that pass it on.
class PlatformError : public std::exception {
public:
    PlatformError(QString domain, qlonglong code, QString description)
        : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)),
          m_utf8(m_description.toUtf8())
    {
    }

    const QString& domain() const noexcept { return m_domain; }
    qlonglong code() const noexcept { return m_code; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_domain;
    qlonglong m_code;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace vq::platform

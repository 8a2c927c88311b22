#pragma once

#include <QString>

#include <exception>

namespace vq::foundation {

// The message of a caught error as the user reads it: a PirkError's own text, a platform error's
// description, another exception's what(); an error that is none of these gives fallback.
QString errorText(const std::exception_ptr& error, const QString& fallback = QStringLiteral("?"));

} // namespace vq::foundation

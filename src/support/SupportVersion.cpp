/*
 * Reads the version from QCoreApplication and puts a dash where none is set.
 */
#include "support/SupportVersion.h"

#include <QCoreApplication>

namespace vq::support {

QString appVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("—") : version;
}

} // namespace vq::support

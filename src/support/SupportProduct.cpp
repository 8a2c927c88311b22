/*
 * Turns product macros set by the build into values for the windows.
 */
#include "support/SupportProduct.h"

namespace vq::support {

QUrl productWebsiteURL()
{
    const QUrl url(QStringLiteral(VORQUELL_WEBSITE_URL));
    // An http address, or one without a host, becomes an empty URL just like an unset one.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

QString supportMailAddress()
{
    return QStringLiteral(VORQUELL_SUPPORT_MAIL).trimmed();
}

QUrl supportMailURL()
{
    const QString address = supportMailAddress();
    return address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + address);
}

QString copyrightNotice()
{
    return QStringLiteral(VORQUELL_COPYRIGHT);
}

} // namespace vq::support

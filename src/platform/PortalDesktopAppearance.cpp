/*
 * Keeps the dark and reduced-motion flags in step with the desktop's settings portal. The replies
 * to the two reads at start and the later SettingChanged signals both end in update(), which alone
 * writes the flags and emits changed() when one of them flips.
 */
#include "platform/PortalDesktopAppearance.h"

#include "platform/PlatformLog.h"
#include "platform/Services.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace vq::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kReducedMotion = QStringLiteral("reduced-motion");

// Read() answers a variant that may itself hold a variant.
QVariant unwrap(QVariant value)
{
    // Takes off at most three wrappings; a plain value leaves the loop on the first pass.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            // A value still in its marshalled form has to be streamed out before its content can
            // be looked at.
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus) : m_bus(std::move(bus))
{
    // Subscribed before the reads, so a change made while they are under way is not missed.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kColorScheme);
    read(kReducedMotion);
}

void PortalDesktopAppearance::read(const QString& key)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << kGroup << key;
    // The defaults hold until the portal answers; changed() follows if it says otherwise.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 2000), this);
    // key is captured by copy because the reply arrives after read() has returned.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            update(key, reply.arguments().constFirst());
        } else {
            qCInfo(lcPlatform) << "no" << key << "from the settings portal:" << reply.errorMessage();
        }
    });
}

void PortalDesktopAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal covers other groups of settings too. The value is wrapped again so that update()
    // can unwrap it just like a reply.
    if (group == kGroup) {
        update(key, QVariant::fromValue(value));
    }
}

void PortalDesktopAppearance::update(const QString& key, const QVariant& value)
{
    // Only 1 switches a flag on; 0, 2 or a value that does not convert to a number all count as
    // off.
    const bool on = unwrap(value).toUInt() == 1;
    // Both flags start as false, so a first answer of 0 emits nothing and a first answer of 1
    // emits changed() once.
    if (key == kColorScheme && on != m_dark) {
        m_dark = on;
        Q_EMIT changed();
    } else if (key == kReducedMotion && on != m_reducedMotion) {
        m_reducedMotion = on;
        Q_EMIT changed();
    }
}

template <>
std::shared_ptr<DesktopAppearance> makeDefaultService<DesktopAppearance>()
{
    if (useFakes()) {
        return std::make_shared<FakeDesktopAppearance>();
    }
    return std::make_shared<PortalDesktopAppearance>();
}

} // namespace vq::platform

#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace vq::platform {

// The XDG settings portal's "color-scheme" (1 = prefer dark), read at start and followed
// through its SettingChanged signal. Without a portal the desktop counts as light.
class PortalDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus());
    bool prefersDark() const override { return m_dark; }

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(const QVariant& value);

    QDBusConnection m_bus;
    bool m_dark = false;
};

} // namespace vq::platform

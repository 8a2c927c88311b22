#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <atomic>

namespace vq::platform {

// The XDG settings portal's "color-scheme" (1 = prefer dark) and "reduced-motion" (1 = reduce),
// read at start and followed through its SettingChanged signal. Without a portal, or with one
// too old to know a key, the desktop counts as light and motion as allowed.
class PortalDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus());
    bool prefersDark() const override { return m_dark; }
    bool prefersReducedMotion() const override { return m_reducedMotion; }

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& key);
    void update(const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    bool m_dark = false;
    // Asked by animations on any thread.
    std::atomic<bool> m_reducedMotion = false;
};

} // namespace vq::platform

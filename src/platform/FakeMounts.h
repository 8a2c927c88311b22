/*
 * Answers mount-point queries from an in-memory set that the test edits; a path matches only as
 * the exact string given.
 */
#pragma once

#include "platform/Mounts.h"

#include <QSet>

namespace vq::platform {

// Mount points as the test says.
class FakeMounts final : public Mounts {
public:
    bool isMountPoint(const QString& path) const override { return m_mounted.contains(path); }
    void mount(const QString& path) { m_mounted.insert(path); }
    void unmount(const QString& path) { m_mounted.remove(path); }

private:
    QSet<QString> m_mounted;
};

} // namespace vq::platform

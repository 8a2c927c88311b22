#pragma once

#include "platform/Mounts.h"

namespace vq::platform {

// The kernel's table of this process's mounts (/proc/self/mountinfo), read on every question so a
// disk plugged in or out is seen at once; falls back to comparing devices with the parent folder.
class LinuxMounts final : public Mounts {
public:
    bool isMountPoint(const QString& path) const override;
};

} // namespace vq::platform

#pragma once

#include "platform/Services.h"

#include <QObject>

namespace vq::platform {

// The desktop's workspaces: the program hears when the user switches to another one, so that a
// full-screen overlay or staging window made for the workspace that was shown can go.
class DesktopSpaces : public QObject {
    Q_OBJECT
public:
    ~DesktopSpaces() override = default;

Q_SIGNALS:
    // Another workspace is shown now.
    void activeSpaceChanged();
};

template <>
std::shared_ptr<DesktopSpaces> makeDefaultService<DesktopSpaces>();

// Switches when a test says so.
class FakeDesktopSpaces final : public DesktopSpaces {
    Q_OBJECT
public:
    void switchSpace() { Q_EMIT activeSpaceChanged(); }
};

} // namespace vq::platform

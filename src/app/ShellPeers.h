#pragma once

#include "app/CaptureToast.h"
#include "app/IslandWiring.h"
#include "app/ShellPorts.h"

#include <memory>

namespace vq::app {

// The controllers of other units the shell talks to, each through its port and each absent
// until its create step (or a test) plugs it in, and the capture toast that stands in for the
// island. Main thread.
class ShellPeers final {
public:
    ShellPeers();
    ~ShellPeers();

    ShelfPort* shelf() const { return m_shelf.get(); }
    IslandPort* island() const { return m_island.get(); }
    // The island's wiring itself (its controller and routes), for whoever built it; the rest of
    // the shell talks to island().
    IslandWiring* islandWiring() const { return m_island.get(); }
    RecordingPort* recording() const { return m_recording.get(); }
    CaptureToast& captureToast() { return m_captureToast; }

    void setShelf(std::unique_ptr<ShelfPort> shelf);
    void setIsland(std::unique_ptr<IslandWiring> island);
    void setRecording(std::shared_ptr<RecordingPort> recording);

    // A short confirmation on the island over the screen under the pointer; until the island
    // exists, the capture toast under the pointer.
    void toast(const QString& text, const QString& symbol);
    // The island's shelf-pause toast (silenced or resumed) there; without the island, the plain one.
    void shelfPauseToast(bool silenced, const QString& text);

private:
    std::unique_ptr<ShelfPort> m_shelf;
    std::unique_ptr<IslandWiring> m_island;
    std::shared_ptr<RecordingPort> m_recording;
    CaptureToast m_captureToast;
};

} // namespace vq::app

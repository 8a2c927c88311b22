#pragma once

#include <memory>

namespace vq {

class AreaCapture;
class CaptureController;
class PirkApp;

// Area capture in the shell: the capture operation with the selection overlay as its
// presentation. The hot key, the status menu row and a double click on the tray icon start it.
class AreaCaptureWiring {
public:
    explicit AreaCaptureWiring(PirkApp& app);
    ~AreaCaptureWiring();

    void start();
    CaptureController& controller();
    AreaCapture& area();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vq

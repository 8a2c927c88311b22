#pragma once

#include "capture/CaptureHost.h"
#include "capture/DeliveryTargets.h"

#include <QObject>

#include <memory>

namespace vq {

class CaptureController;
class PirkApp;
class ShelfCaptureTarget;
namespace shelf {
class FilmShelfController;
}

// The capture operation plugged into the shell: the shell's side of it (CaptureHost), the capture
// toast, the island and the shelf as delivery targets. Main thread.
class CaptureWiring final : public QObject, public CaptureHost {
    Q_OBJECT
public:
    // shelf: null when the program runs without a shelf.
    CaptureWiring(PirkApp& app, shelf::FilmShelfController* shelf);
    ~CaptureWiring() override;

    CaptureController& controller() { return *m_controller; }

    // CaptureHost.
    std::optional<bool> popupPanelVisible() const override;
    void cancelPendingMenuPresentation() override;
    void dismissPopup() override;
    void showFailureAlert(const QString& message) override;

private:
    class Toast;
    class Island;

    PirkApp& m_app;
    std::unique_ptr<ShelfCaptureTarget> m_shelf;
    std::unique_ptr<Toast> m_toast;
    std::unique_ptr<Island> m_island;
    std::unique_ptr<CaptureController> m_controller;
};

} // namespace vq

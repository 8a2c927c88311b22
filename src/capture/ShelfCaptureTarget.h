/*
 * Adapts the film shelf controller to the CaptureShelf interface, so delivery code can work
 * through that interface without naming the controller.
 */
#pragma once

#include "capture/DeliveryTargets.h"

namespace vq::shelf {
// Declared only, since a reference needs no full type; the .cpp includes the controller's header.
class FilmShelfController;
} // namespace vq::shelf

namespace vq::capture {

// The film shelf controller as a delivery target.
class ShelfCaptureTarget final : public CaptureShelf {
public:
    explicit ShelfCaptureTarget(shelf::FilmShelfController& controller) : m_controller(controller) {}

    bool isShelfEnabled() const override;
    bool isWindowVisible() const override;
    void suspend() override;
    void endSuspension() override;
    bool isPaused() const override;
    void unpause() override;
    void acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet,
                       std::function<void(const shelf::CaptureArrivalOutcome&)> done) override;
    void quietForIsland() override;

private:
    // Not owned: the controller has to outlive this target.
    shelf::FilmShelfController& m_controller;
};

} // namespace vq::capture

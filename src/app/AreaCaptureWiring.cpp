/*
 * Builds the area capture on first use and starts region captures through it. The controller
 * reaches the shell through a host, which forwards menu questions to the app and overlay requests
 * to the AreaCapture. The AreaCapture in turn is constructed from the controller, so the host can
 * be given its pointer only once all three objects exist.
 */
#include "app/AreaCaptureWiring.h"

#include "app/AppLog.h"
#include "app/PirkApp.h"
#include "capture/AreaCapture.h"
#include "capture/CaptureController.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QPointer>

namespace vq {

namespace {

class AreaCaptureHost final : public CaptureHost {
public:
    explicit AreaCaptureHost(PirkApp& app) : m_app(&app) {}
    AreaCapture* area = nullptr;

    // An empty answer means there is no popup at all; false means there is one, but its panel is
    // missing or hidden.
    std::optional<bool> popupPanelVisible() const override
    {
        PirkPopup* popup = m_app ? m_app->popup() : nullptr;
        if (!popup) {
            return std::nullopt;
        }
        return popup->panel() && popup->panel()->isVisible();
    }
    void cancelPendingMenuPresentation() override
    {
        if (m_app) {
            m_app->cancelPendingMenuPresentation();
        }
    }
    void dismissPopup() override
    {
        if (PirkPopup* popup = m_app ? m_app->popup() : nullptr) {
            popup->dismiss();
        }
    }
    bool presentSelectionOverlay(const QList<CapturedScreen>& entries, CaptureMode mode) override
    {
        // Until Parts has set the pointer, the answer is false, as if no overlay could be shown.
        return area && area->presentSelectionOverlay(entries, mode);
    }
    bool closeOverlays() override { return area && area->closeOverlays(); }

private:
    // Turns null when the app is destroyed, which is why each use tests it first.
    QPointer<PirkApp> m_app;
};

} // namespace

// The member order matters: each member is built from the one above it, and destruction runs the
// other way, so the controller outlives the area and the host outlives both.
struct AreaCaptureWiring::Parts {
    explicit Parts(PirkApp& app) : host(app), controller(host, DeliveryTargets{}), area(controller)
    {
        host.area = &area;
    }
    AreaCaptureHost host;
    CaptureController controller;
    AreaCapture area;
};

AreaCaptureWiring::AreaCaptureWiring(PirkApp& app) : m_parts(std::make_unique<Parts>(app)) {}

// Defined here because the unique_ptr needs the complete Parts type to delete it.
AreaCaptureWiring::~AreaCaptureWiring() = default;

void AreaCaptureWiring::start()
{
    m_parts->controller.startCapture(CaptureMode::region);
}

CaptureController& AreaCaptureWiring::controller()
{
    return m_parts->controller;
}

AreaCapture& AreaCaptureWiring::area()
{
    return m_parts->area;
}

void PirkApp::startAreaCapture()
{
    if (!m_areaCapture) {
        m_areaCapture = std::make_unique<AreaCaptureWiring>(*this);
        qCInfo(lcApp) << "area capture ready";
    }
    m_areaCapture->start();
}

} // namespace vq

#pragma once

#include "platform/ClockTask.h"
#include "skin/HUDLabel.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include <QPointF>
#include <QPointer>

class QWidget;

namespace vq::skin {

// The delayed tooltip of a toolbar pill: a button's title shows 0.18 s after the pointer entered
// it, centred above the pill inside the host. After the pill changed under a resting pointer,
// the button that slid under it shows nothing until the pointer moves. Main thread.
class PillTooltip {
public:
    static constexpr double kDelay = 0.18;
    static constexpr double kHoverSuppression = 0.35;

    // The label and the pill are children of host, which outlives this.
    PillTooltip(QWidget* host, PillBar* pill, HUDLabel* label);

    // A pill button's hover changed.
    void hoverChanged(HUDButton* button, bool entered);
    void hide();
    // The pill was rebuilt or moved: hover is reset and the resting pointer shows nothing.
    void suppressHover();

private:
    void show(HUDButton* button);

    QPointer<QWidget> m_host;
    QPointer<PillBar> m_pill;
    QPointer<HUDLabel> m_label;
    platform::ClockTask m_work;
    QPointer<HUDButton> m_button;
    double m_suppressUntil = 0;
    QPointF m_suppressPoint;
};

} // namespace vq::skin

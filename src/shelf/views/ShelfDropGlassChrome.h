#pragma once

#include "skin/FlippedView.h"

#include <QRectF>

#include <optional>

namespace vq::shelf {

// Where the drop slot is drawn in a chrome of the given size: the laid-out incoming slot when it
// is at least 96 x 48, else a slot centred a little below the middle, never closer than 36 pt to
// the top.
QRectF dropGlassSlot(QSizeF bounds, std::optional<QRectF> slotRect);

// What the chrome draws inside the slot, by the slot's height (grown while targeted).
struct DropGlassSlotContent {
    bool icon = false;
    double iconDiameter = 0;
    bool subtitle = false;
};
DropGlassSlotContent dropGlassSlotContent(double slotHeight);

// The drawn overlay of the drop glass: the soft background, the glow, the outer border and the
// slot with its instruction. phase is the shimmer's time in seconds (0 when still).
class ShelfDropGlassChrome : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfDropGlassChrome(QWidget* parent = nullptr);

    // What the glass asks it to draw; the setters only store, the glass repaints.
    void setDark(bool dark) { m_dark = dark; }
    bool targeted() const { return m_targeted; }
    void setTargeted(bool targeted) { m_targeted = targeted; }
    bool opaqueFallback() const { return m_opaqueFallback; }
    void setOpaqueFallback(bool opaque) { m_opaqueFallback = opaque; }
    const std::optional<QRectF>& slotRect() const { return m_slotRect; }
    void setSlotRect(std::optional<QRectF> slot) { m_slotRect = slot; }
    double phase() const { return m_phase; }
    void setPhase(double phase) { m_phase = phase; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
    bool m_targeted = false;
    bool m_opaqueFallback = false;
    std::optional<QRectF> m_slotRect;
    double m_phase = 0;
};

} // namespace vq::shelf

#pragma once

#include "capture/selection/SelectionHandle.h"
#include "capture/timed/TimedCaptureSettings.h"

#include <QPointF>
#include <QRectF>
#include <Qt>

#include <optional>

namespace vq::capture {

// The staging rectangle of a timed capture and its editing by pointer and arrow keys, in view
// points (origin at the display's top-left, y down). In full mode nothing edits it.
class TimedStagingModel {
public:
    static constexpr double kGripRadius = 12.0;
    static constexpr double kMinimumSide = 32.0;
    static constexpr double kMinimumDraw = 12.0;

    TimedStagingModel(const QSizeF& bounds, const QRectF& rect, TimedCaptureMode mode)
        : m_bounds(QPointF(0, 0), bounds), m_rect(rect), m_mode(mode)
    {
    }

    TimedCaptureMode mode() const { return m_mode; }
    // True when the mode changed.
    bool setMode(TimedCaptureMode mode);
    const QRectF& selectionRect() const { return m_rect; }
    const QRectF& bounds() const { return m_bounds; }
    std::optional<SelectionHandle> activeHandle() const { return m_handle; }
    bool dragging() const { return m_handle.has_value(); }

    // Pointer: press starts a drag (region mode); drag returns true when the rectangle changed;
    // release returns the rectangle to report, if any.
    void press(QPointF point);
    bool drag(QPointF point);
    std::optional<QRectF> release(QPointF point);

    // An arrow key (Qt::Key_Left..Key_Down) moves by 1 point, 10 with Shift; in region mode the
    // rectangle is reported after every arrow, changed or not. nullopt: not handled.
    std::optional<QRectF> arrow(int key, bool shift);

    // The cursor over a point: the arrow in full mode, else the grip's.
    Qt::CursorShape cursorAt(QPointF point) const;

private:
    QRectF dragged(QPointF point) const;
    std::optional<QRectF> drawn(QPointF point) const;

    QRectF m_bounds;
    QRectF m_rect;
    TimedCaptureMode m_mode;
    std::optional<SelectionHandle> m_handle;
    QPointF m_dragStart;
    QRectF m_dragOrigin;
};

} // namespace vq::capture

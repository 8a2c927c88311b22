#pragma once

#include "editor/PenShape.h"
#include "platform/ClockTask.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace vq::editor {

// The pen's hold-to-snap: a stroke whose pointer rests (no drag beyond 5 points of where the hold
// began) for 0.42 s becomes the regular shape the recogniser finds in it, with a short glow;
// dragging on beyond 6 points of the anchor reshapes it. At most one snap per stroke. Window
// distances are in points (zoom-independent); strokes and shapes are in image pixels. It writes
// the canvas's live stroke, which it is given. Main thread; the timers run on the clock service.
class PenSnap : public QObject {
    Q_OBJECT
public:
    static constexpr double kHoldDuration = 0.42;
    static constexpr double kHoldTolerance = 5;
    static constexpr double kAdjustThreshold = 6;
    static constexpr double kFlashDuration = 0.28;
    static constexpr qsizetype kMinimumPoints = 6;

    explicit PenSnap(QList<QPointF>& points) : m_points(points) {}

    // A press: everything reset, the stroke starts at p (no hold is measured before a drag).
    void begin(QPointF p);
    // A drag to image point p at window point v; true when the stroke changed (redraw).
    bool drag(QPointF window, QPointF p);
    // The hold's action: replaces the stroke by its shape when one is found and the stroke has
    // not snapped yet. Returns the shape.
    std::optional<PenShape> snap();
    // Cancels the hold and the glow and forgets the stroke's snap state (the stroke stays).
    void reset();
    void cancelHold();

    bool locked() const { return m_locked; }
    bool adjusting() const { return m_adjusting; }
    bool flashing() const { return m_flash; }
    bool holdPending() const { return m_holdTimer.isPending(); }
    const QList<QPointF>& rawPoints() const { return m_raw; }
    const std::optional<PenShape>& snappedShape() const { return m_shape; }

    // Whether the pen tool is still in use when the hold fires (assumed without it).
    void setPenToolQuery(std::function<bool()> isPenTool);
    // An image point in window coordinates (for an anchor without a hold origin).
    void setWindowMapping(std::function<QPointF(QPointF)> imageToWindow);

Q_SIGNALS:
    // The stroke needs a redraw (snap, end of the glow).
    void changed();
    // The snapped shape's localised name.
    void snapped(const QString& name);

private:
    void startHold(QPointF window);

    std::function<bool()> m_isPenTool;
    std::function<QPointF(QPointF)> m_imageToWindow;
    QList<QPointF>& m_points;
    QList<QPointF> m_raw;
    platform::ClockTask m_holdTimer;
    platform::ClockTask m_flashTimer;
    std::optional<QPointF> m_holdOrigin;
    bool m_flash = false;
    bool m_locked = false;
    std::optional<PenShape> m_shape;
    std::optional<QPointF> m_anchorWindow;
    std::optional<QPointF> m_anchorImage;
    bool m_adjusting = false;
};

} // namespace vq::editor

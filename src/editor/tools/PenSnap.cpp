/*
 * Records a pen stroke and swaps it for a regular shape when the pointer rests. Drags feed two
 * lists: m_points, the canvas's live stroke, and m_raw, the stroke as drawn, which the recogniser
 * reads. A hold that runs out calls snap, which locks the stroke; from then on drags reshape the
 * snapped shape instead of adding points. begin must start each stroke, as it clears the lock.
 */
#include "editor/tools/PenSnap.h"

#include "editor/EditorLog.h"
#include "editor/tools/SnappedShapeAdjustment.h"
#include "foundation/AppFeedback.h"

#include <cmath>

namespace vq::editor {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

void PenSnap::setPenToolQuery(std::function<bool()> isPenTool)
{
    m_isPenTool = std::move(isPenTool);
}

void PenSnap::setWindowMapping(std::function<QPointF(QPointF)> imageToWindow)
{
    m_imageToWindow = std::move(imageToWindow);
}

void PenSnap::begin(QPointF p)
{
    reset();
    m_points = {p};
    m_raw = {p};
}

void PenSnap::cancelHold()
{
    m_holdTimer.cancel();
    m_holdOrigin.reset();
}

void PenSnap::reset()
{
    cancelHold();
    m_flashTimer.cancel();
    m_flash = false;
    m_raw.clear();
    m_locked = false;
    m_shape.reset();
    m_anchorWindow.reset();
    m_anchorImage.reset();
    m_adjusting = false;
}

void PenSnap::startHold(QPointF window)
{
    m_holdOrigin = window;
    m_holdTimer.after(kHoldDuration, [this] {
        m_holdTimer.done();
        snap();
    });
}

bool PenSnap::drag(QPointF window, QPointF p)
{
    if (m_locked && m_shape && m_anchorWindow && m_anchorImage) {
        if (!m_adjusting) {
            // Small movements after the snap are ignored. Once 6 points are passed, m_adjusting
            // stays set, so coming back near the anchor still reshapes.
            if (distance(window, *m_anchorWindow) <= kAdjustThreshold) {
                return false;
            }
            m_adjusting = true;
        }
        // Always from the shape as it snapped, so adjustments never add up.
        m_points = penShapeOutline(adjustSnappedShape(*m_shape, *m_anchorImage, p));
        return true;
    }
    m_points.append(p);
    m_raw.append(p);
    // Measured from where the hold began, not from the last drag, so a slow drift also ends it.
    // With the origin at x = 100, a drag to 104 keeps the hold and one to 106 starts a new one
    // there.
    if (!m_holdOrigin || distance(window, *m_holdOrigin) > kHoldTolerance) {
        startHold(window);
    }
    return true;
}

std::optional<PenShape> PenSnap::snap()
{
    // Copied first, because cancelHold clears it and the anchor below needs it.
    const std::optional<QPointF> origin = m_holdOrigin;
    cancelHold();
    if ((m_isPenTool && !m_isPenTool()) || m_locked || m_raw.size() < kMinimumPoints) {
        return std::nullopt;
    }
    const std::optional<PenShape> shape = recognizePenShape(m_raw);
    if (!shape) {
        // The stroke stays as drawn; the next drag starts a new hold over the whole stroke.
        return std::nullopt;
    }
    m_locked = true;
    m_shape = shape;
    m_adjusting = false;
    m_anchorImage = m_raw.last();
    // Without a hold origin the last point is mapped to the window, or taken as it is when no
    // mapping was set.
    m_anchorWindow = origin ? *origin : (m_imageToWindow ? m_imageToWindow(m_raw.last()) : m_raw.last());
    m_points = penShapeOutline(*shape);
    foundation::lightHapticTick();
    m_flash = true;
    m_flashTimer.after(kFlashDuration, [this] {
        m_flashTimer.done();
        m_flash = false;
        Q_EMIT changed();
    });
    Q_EMIT changed();
    const QString name = penShapeName(*shape);
    // Indexed by the variant's index, so the order must match the alternatives of PenShape.
    static constexpr const char* kinds[] = {"line", "circle", "ellipse", "rectangle", "triangle"};
    const bool square = std::holds_alternative<PenRectangle>(*shape) && std::get<PenRectangle>(*shape).isSquare;
    qCInfo(lcEditor) << "pen stroke snapped:" << (square ? "square" : kinds[shape->index()]);
    Q_EMIT snapped(name);
    return shape;
}

} // namespace vq::editor

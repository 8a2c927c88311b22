#pragma once

#include "platform/ClockTask.h"
#include "shelf/views/PressHold.h"
#include "shelf/views/HandleModel.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QMimeData;
class QMouseEvent;

namespace vq::shelf {

class ShelfHandle;

// How the handle answers the pointer: a click (on the pill, or on one zone of the selection
// bar), a hold of 0.55 s on the expanded pill that silences the shelf, a move of more than 5 pt
// that drags every film (or, from the selection bar's grip, the chosen ones) out as one stack,
// and the secondary click that hangs the shelf's menu from the handle's lower middle. It watches
// the handle's mouse events and takes them, so the button's own click never fires.
class HandlePointer : public QObject {
    Q_OBJECT
public:
    explicit HandlePointer(ShelfHandle* handle);
    ~HandlePointer() override;

    static HandlePointer* of(const ShelfHandle& handle);

    static constexpr double kHoldDelay = 0.55;
    static constexpr double kDragThreshold = 5.0;

    bool pressed() const { return m_pressed; }
    bool holdPending() const { return m_holdWork.isPending(); }
    // Ends a pending hold (also the swallowed release after one).
    void cancelHold();

    // Replaces the drag session in tests: gets what would go out, answers the drop's action.
    using DragRunner = std::function<Qt::DropAction(const QMimeData&, Qt::DropActions allowed)>;
    void setDragRunner(DragRunner run) { m_runDrag = std::move(run); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragRunner m_runDrag;
    void mouseDown(QMouseEvent* event);
    void mouseDragged(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);
    void secondaryClick();
    void holdTimeReached();
    void hold();
    void click(std::optional<HandleZone> pressedZone, const QPointF& at);

    ShelfHandle* m_handle;
    bool m_pressed = false;
    bool m_heldPause = false;
    bool m_didDrag = false;
    QPointF m_startPoint;
    PressHold m_pressHold{kHoldDelay};
    platform::ClockTask m_holdWork;
};

} // namespace vq::shelf

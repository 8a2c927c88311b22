/*
 * Turns the mouse events of the shelf's handle into zone clicks, long presses, stack drags and
 * menu requests. The event filter hands the left button's events to mouseDown, mouseDragged and
 * mouseUp, which share m_pressed, m_didDrag and the hold's state, so that one press ends as at
 * most one of hold, drag or click. The pressed zone is kept on the handle, set at the press and
 * compared again at the release. A drag runs to its end inside mouseDragged, which then resets the
 * press itself.
 */
#include "shelf/views/HandlePointer.h"

#include "foundation/AppFeedback.h"
#include "foundation/Weakly.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/FilmDragMimeData.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCursors.h"
#include "shelf/views/ShelfHandle.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

// Where the stack's picture hangs: its middle at the anchor, its top 14 pt above the handle's
// vertical middle.
constexpr double kStackImageRise = 14.0;

// The stack goes out as one set of data: every film's file, one URI each, and the films' ids
// under the shelf's own type so that the shelf refuses them as a drop. A picture is offered
// only for a stack of one image: a receiver taking the picture would drop the other films.
QMimeData* stackMimeData(const QList<StackDragItem>& items)
{
    QList<QUrl> urls;
    QStringList ids;
    for (const StackDragItem& item : items) {
        urls.append(item.fileURL);
        // Ids are joined by line breaks; a UUID's text is only hex digits and hyphens, so Latin-1
        // loses nothing.
        ids.append(item.id.toString(QUuid::WithoutBraces).toUpper());
    }
    std::optional<QString> picture;
    if (items.size() == 1 && items.first().offersImageData) {
        picture = items.first().fileURL.toLocalFile();
    }
    return new FilmDragMimeData(urls, ids.join(u'\n').toLatin1(), picture);
}

} // namespace

HandlePointer::HandlePointer(ShelfHandle* handle) : QObject(handle), m_handle(handle)
{
    // of() finds this object by the same name among the handle's direct children, so the two
    // strings must stay equal.
    setObjectName(QStringLiteral("handlePointer"));
    handle->installEventFilter(this);
}

HandlePointer::~HandlePointer()
{
    m_holdWork.cancel();
}

HandlePointer* HandlePointer::of(const ShelfHandle& handle)
{
    return handle.findChild<HandlePointer*>(QStringLiteral("handlePointer"), Qt::FindDirectChildrenOnly);
}

// Leaves m_pressed alone: the press itself goes on and can still become a click or a drag. It also
// clears m_heldPause, so a caller that needs that flag must read it first.
void HandlePointer::cancelHold()
{
    m_pressHold.cancel();
    m_holdWork.cancel();
    m_heldPause = false;
}

bool HandlePointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it counts as a press or the second
    // of two quick clicks would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            secondaryClick();
        } else if (mouse->button() == Qt::LeftButton) {
            mouseDown(mouse);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            mouseDragged(mouse);
        } else if (auto* view = qobject_cast<FilmShelfView*>(m_handle->parentWidget());
                   view && m_handle->window()->isVisible()) {
            // The handle sets no cursor itself: the shelf decides (the grip's open hand).
            view->resolvePointerHover(m_handle->mapTo(view, mouse->position()));
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            mouseUp(static_cast<QMouseEvent*>(event));
        }
        return true;
    // The hide ends the hold but is passed on, since the handle still has to handle the event
    // itself.
    case QEvent::Hide:
        cancelHold();
        return false;
    default:
        return false;
    }
}

void HandlePointer::secondaryClick()
{
    // Runs before the checks, so a right click during a left press ends the long press even when
    // no menu follows.
    cancelHold();
    if (m_handle->state().inSelectionState() || !m_handle->window() || !m_handle->hearsContextMenu()) {
        return;
    }
    const QPointF bottomMiddle = m_handle->mapToGlobal(QPointF(m_handle->width() / 2.0, m_handle->height()));
    Q_EMIT m_handle->contextMenuRequested(platform::GlobalCoordinates::current().pointFromQt(bottomMiddle));
}

void HandlePointer::mouseDown(QMouseEvent* event)
{
    ShelfHandle& handle = *m_handle;
    cancelHold();
    m_pressed = true;
    m_didDrag = false;
    // Window coordinates, so the distance dragged stays right if the handle moves within its
    // window during the press.
    m_startPoint = event->scenePosition();
    // The selection bar remembers the zone under the press and returns before the timer is armed:
    // it has no long press.
    if (handle.state().inSelectionState()) {
        handle.setPressedZone(handle.zoneAt(event->position()));
        handle.setDown(false);
        handle.update();
        return;
    }
    handle.setPressedZone(std::nullopt);
    handle.setDown(true);
    handle.update();
    if (!handle.state().expanded || !handle.hearsHide()) {
        return; // a collapsed handle has no long press
    }
    // The hold is tracked twice: m_pressHold keeps the press's timestamp to judge the release by,
    // and the timer lets the hold fire while the button is still down.
    m_pressHold.press(event->timestamp());
    m_holdWork.after(kHoldDelay, foundation::weakly(*this, [](HandlePointer& pointer) {
                         pointer.m_holdWork.done();
                         pointer.holdTimeReached();
                     }));
}

// The timer running out is not enough, as it may run late: the pointer's present state decides. On
// a no, mouseUp settles the matter from the release's timestamp.
void HandlePointer::holdTimeReached()
{
    const bool holds = m_pressHold.holdTimeReached(platform::service<platform::Pointer>().state());
    qCDebug(lcShelf) << "handle hold time reached" << (holds ? "with the button down" : "after the release");
    if (holds) {
        hold();
    }
}

// Reached from the timer or from mouseUp. Clearing m_pressed makes a second call return early, so
// one press asks for the hide at most once. The selection state is checked again because it may
// have changed since the press.
void HandlePointer::hold()
{
    ShelfHandle& handle = *m_handle;
    if (!m_pressed || m_didDrag || handle.state().inSelectionState()) {
        return;
    }
    m_heldPause = true;
    m_pressed = false;
    handle.setDown(false);
    handle.update();
    foundation::lightHapticTick();
    Q_EMIT handle.hideRequested();
}

void HandlePointer::mouseDragged(QMouseEvent* event)
{
    ShelfHandle& handle = *m_handle;
    const QPointF d = event->scenePosition() - m_startPoint;
    const double distance = std::hypot(d.x(), d.y());
    // Leaving the handle ends the hold but not the press: coming back and releasing inside can
    // still click.
    if (!handle.rect().contains(event->position().toPoint()) || distance > kDragThreshold) {
        m_pressHold.cancel();
        m_holdWork.cancel();
    }
    // The distance must exceed the threshold: a move of (3, 4) is exactly 5 and stays a click, (4,
    // 4) is about 5.66 and drags.
    if (!m_pressed || m_didDrag || !handle.state().expanded || distance <= kDragThreshold) {
        return;
    }
    QList<StackDragItem> items;
    bool selected = false;
    if (handle.state().inSelectionState()) {
        // Only a press that began on the grip drags from the selection bar; from another zone the
        // press goes on and may still click that zone.
        if (handle.pressedZone() != HandleZone::grab || handle.state().comparisonCount < 1
            || !handle.offersStack(true)) {
            return;
        }
        items = handle.stackForDragging(true);
        selected = true;
    } else {
        if (handle.state().count < 1 || !handle.offersStack(false)) {
            return;
        }
        items = handle.stackForDragging(false);
    }
    if (items.isEmpty()) {
        return; // the press goes on; a release inside still clicks
    }
    // Set before the signal and the nested event loop, so that moves arriving meanwhile cannot
    // start a second drag.
    m_didDrag = true;
    handle.setDown(false);
    handle.releasePointer();
    handle.update();
    foundation::lightHapticTick();
    // Chosen once, so the start and the end go out through the same signal even if the selection
    // state changes during the drag.
    const auto dragChanged = selected ? &ShelfHandle::selectedStackDragChanged : &ShelfHandle::stackDragChanged;
    Q_EMIT(handle.*dragChanged)(true, {});

    QMimeData* mime = stackMimeData(items);
    // The drag runs a nested event loop: the handle (and this pointer with it) may be gone when
    // it returns.
    const QPointer<ShelfHandle> weakHandle(&handle);
    Qt::DropAction result = Qt::IgnoreAction;
    if (m_runDrag) {
        result = m_runDrag(*mime, Qt::CopyAction);
        // The runner only borrows the data, so it is deleted here; in the other branch QDrag takes
        // ownership.
        delete mime;
    } else {
        auto* drag = new QDrag(&handle);
        drag->setMimeData(mime);
        const std::optional<double> scale = handle.window() && handle.window()->windowHandle()
            ? std::optional<double>(handle.window()->windowHandle()->devicePixelRatio())
            : std::nullopt;
        const StackDragImage picture = renderStackDragImage(items, scale);
        if (!picture.image.isNull()) {
            double anchorX = handle.width() / 2.0;
            if (selected) {
                if (const auto zones = handle.zoneLayout()) {
                    anchorX = zones->grip.center().x();
                }
            }
            const QPointF origin(anchorX - picture.size.width() / 2, handle.height() / 2.0 - kStackImageRise);
            // The hot spot is the press relative to the picture's top left, which places the
            // picture by the handle and not by the pointer. In a 200 by 40 handle an 80 wide
            // picture starts at (60, 6); a press at (90, 20) gives the hot spot (30, 14).
            const QPointF pressed = handle.mapFrom(handle.window(), m_startPoint.toPoint());
            drag->setPixmap(QPixmap::fromImage(picture.image));
            drag->setHotSpot((pressed - origin).toPoint());
        }
        useShelfDragCursors(*drag);
        result = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    if (!weakHandle) {
        return;
    }
    // The press ends with the drag, so its state is reset here without waiting for a release
    // event.
    cancelHold();
    m_pressed = false;
    m_didDrag = false;
    handle.setPressedZone(std::nullopt);
    handle.setDown(false);
    handle.update();
    Q_EMIT(handle.*dragChanged)(false, result == Qt::IgnoreAction ? Qt::DropActions() : Qt::DropActions(result));
}

void HandlePointer::mouseUp(QMouseEvent* event)
{
    ShelfHandle& handle = *m_handle;
    // Stops only the timer; m_pressHold must keep its press until the release has been compared
    // with it.
    m_holdWork.cancel();
    // A release that came the hold time after the press was a long press, however late the main
    // thread ran the timer.
    if (m_pressed && !m_didDrag && m_pressHold.releaseCompletesHold(event->timestamp())) {
        hold();
    }
    // Read before cancelHold clears it.
    const bool held = m_heldPause;
    cancelHold();
    if (!m_pressed || held) {
        return; // a long press swallows its release
    }
    m_pressed = false;
    // Copied before the handle's own value is cleared, because click() compares it with the zone
    // under the release.
    const std::optional<HandleZone> pressedZone = handle.pressedZone();
    handle.setPressedZone(std::nullopt);
    handle.setDown(false);
    handle.update();
    if (m_didDrag || !handle.rect().contains(event->position().toPoint())) {
        return;
    }
    click(pressedZone, event->position());
}

// Outside the selection state the whole handle is one button and no zone is passed. In the
// selection bar the release must fall in the zone that was pressed, and the number of chosen films
// must suit the action.
void HandlePointer::click(std::optional<HandleZone> pressedZone, const QPointF& at)
{
    ShelfHandle& handle = *m_handle;
    const HandleState& state = handle.state();
    if (!state.inSelectionState()) {
        handle.clickZone(std::nullopt);
        return;
    }
    const std::optional<HandleZone> zone = handle.zoneAt(at);
    if (!zone || zone != pressedZone) {
        return;
    }
    const int chosen = state.comparisonCount;
    bool offered = false;
    // With one film chosen only airDrop and exit answer; with five, the stitches do too but
    // compare does not. The grip never clicks.
    switch (*zone) {
    case HandleZone::stitchVertical:
    case HandleZone::stitchHorizontal:
        offered = chosen >= 2;
        break;
    case HandleZone::compare:
        offered = chosen >= 2 && chosen <= 4;
        break;
    case HandleZone::airDrop:
        offered = chosen >= 1;
        break;
    case HandleZone::exit:
        offered = true;
        break;
    case HandleZone::grab:
        break;
    }
    if (offered) {
        handle.clickZone(zone);
    }
}

} // namespace vq::shelf

/*
 * Holds the interaction state of the capture overlay and turns pointer and key events into a
 * selection, a picked window or a measurement. The mode (region, long shot, recording,
 * measurement) and the pick mode (drag, window, box) decide together which branch an event takes.
 * A drag lives in start and end, with the drag origin fields as its fixed reference; picking lives
 * in hoveredWindow and hoveredBoxRect. Handlers change these fields and then call changed(), which
 * rebuilds the layers and announces the new look. Results leave as signals, which reset() silences
 * for good.
 */
#include "capture/selection/SelectionModel.h"

#include "capture/CaptureLog.h"
#include "capture/selection/SelectionLayout.h"
#include "foundation/AppFeedback.h"
#include "foundation/BlankPixelImage.h"
#include "foundation/Localized.h"
#include "inspection/MeasurementText.h"
#include "foundation/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

constexpr double kRecordingThreshold = 6.5;
constexpr double kMeasurementThreshold = 5.5;
// Smallest side a grip can leave when a recording selection is resized.
constexpr double kMinResize = 16.0;

// An absent rectangle counts as too small, so callers need no separate check. Both sides must
// reach the limit: 200 by 3 fails a limit of 4.
bool atLeast(const std::optional<QRectF>& rect, double side)
{
    return rect && rect->width() >= side && rect->height() >= side;
}

// Windows are matched by ID alone, and two empty values count as the same.
bool sameWindow(const std::optional<TargetWindow>& a, const std::optional<TargetWindow>& b)
{
    return a.has_value() == b.has_value() && (!a || a->windowID == b->windowID);
}

// Unused slots default to outside, which is harmless because callers pass one of the eight grips;
// passing outside itself would match each test.
bool moves(SelectionHandle grip, SelectionHandle a, SelectionHandle b = SelectionHandle::outside,
           SelectionHandle c = SelectionHandle::outside)
{
    return grip == a || grip == b || grip == c;
}

} // namespace

SelectionModel::SelectionModel(QImage image, bool longShot, QList<TargetWindow> windows, bool allowWindowCapture,
                               QSizeF size, double scale)
    : m_image(std::move(image)), m_baseMode(longShot ? SelectionMode::longShot : SelectionMode::region),
      m_mode(m_baseMode), m_windows(std::move(windows)), m_allowWindowCapture(allowWindowCapture), m_size(size),
      m_scale(scale)
{
    // The detector factory, the snap tick and the clipboard writer are held as function objects,
    // so they can be exchanged without touching the event code. The factory does not run here;
    // ensureBoxDetector calls it on first need.
    m_makeDetector = [](const QImage& image, QSizeF size) { return makeRulerSelectionDetector(image, size); };
    m_playSnapTick = [] { foundation::AppFeedback::shared().lightHapticTick(); };
    m_copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) {
            return false;
        }
        clipboard->setText(text);
        return true;
    };
    // Builds the first scene directly, without the signal that changed() would send.
    updateLayers();
}

SelectionModel::~SelectionModel() = default;

// Call this after the state is complete, since the layers are rebuilt from the fields as they
// stand and listeners may read them at once.
void SelectionModel::changed()
{
    updateLayers();
    if (!m_reset) {
        Q_EMIT appearanceChanged();
    }
}

void SelectionModel::reportSelect(std::optional<QRectF> rect)
{
    if (!m_reset) {
        Q_EMIT selected(rect);
    }
}

// Width, height and distance arrive already in pixels; the scale goes along so that a receiver can
// get back to points.
void SelectionModel::reportMeasurement(double width, double height, double distance)
{
    if (!m_reset) {
        Q_EMIT measurementFinished(width, height, distance, m_scale);
    }
}

void SelectionModel::setMode(SelectionMode mode)
{
    if (m_mode != mode) {
        m_mode = mode;
        changed();
    }
}

void SelectionModel::setRecordingMode(bool on)
{
    // Switching a mode off counts only while that mode is current. setRecordingMode(false) during
    // a measurement therefore leaves the measurement alone instead of falling back to the base
    // mode.
    if (on || m_mode == SelectionMode::recording) {
        setMode(on ? SelectionMode::recording : m_baseMode);
    }
}

void SelectionModel::setMeasurementMode(bool on)
{
    if (on || m_mode == SelectionMode::measurement) {
        setMode(on ? SelectionMode::measurement : m_baseMode);
    }
}

std::optional<QRectF> SelectionModel::selectionRect() const
{
    if (!start || !end) {
        return std::nullopt;
    }
    // start and end may lie in any order, since a drag can run in any direction: start (300, 200)
    // and end (100, 50) give origin (100, 50) and size 200 by 150.
    const QRectF rect(QPointF(std::min(start->x(), end->x()), std::min(start->y(), end->y())),
                      QSizeF(std::abs(end->x() - start->x()), std::abs(end->y() - start->y())));
    // A measurement may be a pure horizontal or vertical line, so its zero width or height must
    // survive and it skips the area check below.
    if (measurementMode()) {
        return rect;
    }
    // A line has no area to clip; keep its place so a zero-size case reads as nothing chosen.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return QRectF(rect.topLeft(), QSizeF(0, 0));
    }
    return rect.intersected(bounds());
}

void SelectionModel::setWindows(QList<TargetWindow> windows)
{
    if (m_reset) {
        return;
    }
    m_windows = std::move(windows);
    // The pointer may be resting while the list changes, so the hover is worked out again without
    // waiting for a move.
    if (windowCaptureMode() && rulerPointer) {
        updateHoveredWindow(*rulerPointer);
    }
}

std::optional<TargetWindow> SelectionModel::windowAt(QPointF point) const
{
    // The first frame that contains the point wins, so the order of the list decides between
    // overlapping windows.
    for (const TargetWindow& window : m_windows) {
        if (window.frame.contains(point)) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<QRectF> SelectionModel::anchorRect() const
{
    if (!(recordingMode() || measurementMode()) || !windowCaptureMode()) {
        return std::nullopt;
    }
    std::optional<QRectF> source;
    // A detected box takes precedence over the window it lies in; the window's frame serves when
    // there is no box.
    if (boxSnapMode() && hoveredBoxRect) {
        source = hoveredBoxRect;
    } else if (hoveredWindow) {
        source = hoveredWindow->frame;
    }
    if (!source) {
        return std::nullopt;
    }
    // The frame may reach past the overlay, so it is clipped first, and a remainder under 2 points
    // on either side counts as no anchor.
    const QRectF clipped = source->intersected(bounds());
    if (clipped.isNull() || clipped.width() < 2 || clipped.height() < 2) {
        return std::nullopt;
    }
    return clipped;
}

void SelectionModel::setWindowCaptureMode(bool on, std::optional<QPointF> pointer)
{
    if (!m_allowWindowCapture) {
        return;
    }
    // Both directions drop the current drag and selection, because a drag's points have no meaning
    // while picking, and a stale pressed pill must not act on the next release.
    m_pick = on ? PickMode::window : PickMode::drag;
    start.reset();
    end.reset();
    lastDragPoint.reset();
    activeDragging = false;
    panningSelection = false;
    dragAction.reset();
    clearSnaps();
    hoveringConfirm = false;
    pressingConfirm = false;
    if (pointer) {
        rulerPointer = pointer;
    }
    if (on) {
        // Option may already be down when picking begins. No new modifier event would come for it,
        // so box mode is entered here.
        if ((recordingMode() || measurementMode()) && m_optionHeld) {
            m_pick = PickMode::box;
        }
        if (!rulerPointer) {
            hoveredBoxRect.reset();
        } else {
            // The window must be set before detectBox runs, which takes its search area from
            // hoveredWindow.
            hoveredWindow = windowAt(*rulerPointer);
            hoveredBoxRect =
                (recordingMode() || measurementMode()) && boxSnapMode() ? detectBox(*rulerPointer) : std::nullopt;
        }
    } else {
        hoveredWindow.reset();
        hoveredBoxRect.reset();
    }
    changed();
}

void SelectionModel::updateHoveredWindow(QPointF point)
{
    if (!windowCaptureMode()) {
        return;
    }
    rulerPointer = point;
    std::optional<TargetWindow> window = windowAt(point);
    // The box search reads the window under the pointer.
    const std::optional<TargetWindow> previous = hoveredWindow;
    // The new window is put in place just for the search, and the old one is restored afterwards
    // so that the comparison below still sees the previous state. Without the restore the window
    // test would compare equal and a change of window could go unnoticed.
    hoveredWindow = window;
    std::optional<QRectF> box =
        (recordingMode() || measurementMode()) && boxSnapMode() ? detectBox(point) : std::nullopt;
    hoveredWindow = previous;
    // Moves that keep the same window and box end here, so no repaint is asked for each pointer
    // event.
    if (sameWindow(window, hoveredWindow) && box == hoveredBoxRect) {
        return;
    }
    hoveredWindow = std::move(window);
    hoveredBoxRect = box;
    changed();
}

void SelectionModel::commitRecordingSelection()
{
    if (!recordingMode()) {
        return;
    }
    // Too small a selection is still reported, but as no selection, the same answer that Escape
    // and the right button give.
    const auto rect = selectionRect();
    reportSelect(atLeast(rect, 4) ? rect : std::nullopt);
}

// Box detection and snapping --------------------------------------------------------------------

SelectionDetector* SelectionModel::ensureBoxDetector()
{
    // The detector is built on first need from the image. When the factory yields nothing, callers
    // get null and do without snapping, and the next call tries again. After reset() no new one is
    // made, as the image has been given up.
    if (!m_detector && !m_reset && m_makeDetector) {
        m_detector = m_makeDetector(m_image, m_size);
    }
    return m_detector.get();
}

void SelectionModel::setBoxSnapMode(bool on, std::optional<QPointF> pointer)
{
    if (!(recordingMode() || measurementMode()) || !windowCaptureMode()) {
        return;
    }
    // The caller's pointer is preferred to the remembered one. With neither, box mode is still
    // switched on and the next move finds the box.
    const std::optional<QPointF> p = pointer ? pointer : rulerPointer;
    m_pick = on ? PickMode::box : PickMode::window;
    hoveredBoxRect = on && p ? detectBox(*p) : std::nullopt;
    if (on) {
        qCDebug(lcCapture) << "box mode on, the box:" << hoveredBoxRect.value_or(QRectF());
    }
    changed();
}

void SelectionModel::setAccessibleBoxSearch(std::unique_ptr<AccessibleBoxSearch> search)
{
    // Assigning destroys the previous search and its connection with it, so answers reach the
    // model from the current search alone.
    m_accessibleBoxes = std::move(search);
    if (m_accessibleBoxes) {
        connect(m_accessibleBoxes.get(), &AccessibleBoxSearch::answered, this, &SelectionModel::accessibleBoxAnswered);
    }
}

// The application has said what lies under the pointer's latest cell: the box is looked for anew.
void SelectionModel::accessibleBoxAnswered()
{
    // An answer can arrive after the mode has changed or the pointer has left, so each condition
    // of a box search is checked again. The search itself then goes through detectBox, which still
    // prefers a box found in the pixels.
    if (!(recordingMode() || measurementMode()) || !windowCaptureMode() || !boxSnapMode() || !rulerPointer
        || !hoveredWindow) {
        return;
    }
    const std::optional<QRectF> box = detectBox(*rulerPointer);
    if (box == hoveredBoxRect) {
        return;
    }
    hoveredBoxRect = box;
    qCDebug(lcCapture) << "box from the window's elements:" << box.value_or(QRectF());
    changed();
}

std::optional<QRectF> SelectionModel::detectBox(QPointF point)
{
    SelectionDetector* detector = ensureBoxDetector();
    if (!detector) {
        return std::nullopt;
    }
    // The search stays within the window under the pointer, or covers the whole overlay when there
    // is none.
    const QRectF search = hoveredWindow ? hoveredWindow->frame : bounds();
    if (const auto box = detector->detect(point, search)) {
        if (!hoveredWindow) {
            return box;
        }
        const QRectF& frame = hoveredWindow->frame;
        // A box that comes within 6 points of the window on both sides is just the window again,
        // so the search goes on. In an 800 by 600 window, 796 by 598 is passed over, while 796 by
        // 300 is taken because its height is well below 594.
        if (box->width() <= frame.width() - 6 || box->height() <= frame.height() - 6) {
            return box;
        }
    }
    if (!hoveredWindow) {
        return std::nullopt;
    }
    // The window's own elements: its application says where its panels are.
    const auto& window = hoveredWindow->window;
    // Asked after the pixels gave nothing useful, and just for a window with a known owning
    // process. If it has no box now, the window's frame stands in, and accessibleBoxAnswered runs
    // this search again when an answer comes.
    if (m_accessibleBoxes && window && window->owner && window->owner->processID > 0) {
        if (const auto box = m_accessibleBoxes->find(window->owner->processID, hoveredWindow->frame, point)) {
            return box;
        }
    }
    return hoveredWindow->frame;
}

void SelectionModel::setMagneticSnap(std::optional<double> x, std::optional<double> y)
{
    // The tick marks catching a new line. Going from none to 120 ticks, staying on 120 is silent,
    // and so is letting go. It must be worked out before the fields are overwritten.
    const bool engages = (x && x != magneticSnapX) || (y && y != magneticSnapY);
    magneticSnapX = x;
    magneticSnapY = y;
    if (engages && m_playSnapTick) {
        m_playSnapTick();
    }
}

void SelectionModel::clearSnaps()
{
    // Drops both guides without a tick; catching the same line later then counts as new and ticks
    // again.
    magneticSnapX.reset();
    magneticSnapY.reset();
}

QList<QRectF> SelectionModel::snapCandidates() const
{
    QList<QRectF> rects;
    rects.reserve(m_windows.size());
    for (const TargetWindow& window : m_windows) {
        rects.append(window.frame);
    }
    return rects;
}

QPointF SelectionModel::snapPointer(QPointF point, bool bypass)
{
    // Snapping serves free drags in measurement and recording. The other modes, picking and the
    // bypass get the raw point, and guides from an earlier snap are dropped so they do not linger
    // on screen.
    if (!(measurementMode() || recordingMode()) || bypass || windowCaptureMode()) {
        clearSnaps();
        return point;
    }
    const double threshold = recordingMode() ? kRecordingThreshold : kMeasurementThreshold;
    // Screen edges attract the pointer while recording; a measurement passes none and relies on
    // the windows and the image.
    const std::optional<QRectF> screen = recordingMode() ? std::optional<QRectF>(bounds()) : std::nullopt;
    if (SelectionDetector* detector = ensureBoxDetector()) {
        const inspection::PointSnap snap = detector->snapPoint(snapCandidates(), screen, point, threshold);
        setMagneticSnap(snap.guideX, snap.guideY);
        return {snap.x, snap.y};
    }
    setMagneticSnap(std::nullopt, std::nullopt);
    return point;
}

QRectF SelectionModel::snapMovedRect(QRectF rect, bool bypass)
{
    // Keeps the rectangle inside the overlay. The outer max wins, so one wider than the overlay
    // sits at 0 instead of getting a negative position.
    rect.moveTo(std::max(0.0, std::min(rect.x(), m_size.width() - rect.width())),
                std::max(0.0, std::min(rect.y(), m_size.height() - rect.height())));
    if (recordingMode() && !bypass && !windowCaptureMode()) {
        if (SelectionDetector* detector = ensureBoxDetector()) {
            const inspection::RectSnap snap =
                detector->snapMovingRect(snapCandidates(), rect, bounds(), kRecordingThreshold);
            setMagneticSnap(snap.guideX, snap.guideY);
            return snap.rect;
        }
    }
    clearSnaps();
    return rect;
}

QPointF SelectionModel::panSelection(QPointF pointer, bool bypass)
{
    // The position is derived from the drag's origin on each call, not added up from steps, so
    // snaps and stops at the edge do not build up an offset. With the origin at x 10, a pointer 30
    // to the left gives 0, and coming back to 5 left gives 5.
    const QPointF delta = pointer - dragOriginPoint;
    const double x =
        std::clamp(dragOriginRect.x() + delta.x(), 0.0, std::max(0.0, m_size.width() - dragOriginRect.width()));
    const double y =
        std::clamp(dragOriginRect.y() + delta.y(), 0.0, std::max(0.0, m_size.height() - dragOriginRect.height()));
    const QRectF r = snapMovedRect(QRectF(QPointF(x, y), dragOriginRect.size()), bypass);
    // The flips put start and end back on the corners they had, so that a drawing drag paused with
    // Space goes on pulling the same corner.
    start = QPointF(panFlipX ? r.right() : r.left(), panFlipY ? r.bottom() : r.top());
    end = QPointF(panFlipX ? r.left() : r.right(), panFlipY ? r.top() : r.bottom());
    return *end;
}

QRectF SelectionModel::snapResizedRect(SelectionHandle grip, bool bypass, QRectF r, QPointF origin, QPointF pointer)
{
    using H = SelectionHandle;
    // The pointer can leave the overlay during a drag; clamping it keeps the edges from following
    // it out.
    const QPointF p(std::clamp(pointer.x(), 0.0, m_size.width()), std::clamp(pointer.y(), 0.0, m_size.height()));
    const QPointF d = p - origin;
    const bool left = moves(grip, H::topLeft, H::bottomLeft, H::left);
    const bool right = moves(grip, H::topRight, H::right, H::bottomRight);
    const bool top = moves(grip, H::topLeft, H::top, H::topRight);
    const bool bottom = moves(grip, H::bottomRight, H::bottom, H::bottomLeft);
    double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
    if (left) {
        // The dragged edge stops 16 points short of the opposite one, so the rectangle cannot turn
        // over. With left 100, right 200 and a pull of 150, min(250, 184) gives 184. The other
        // three edges mirror this.
        minX = std::max(std::min(r.left() + d.x(), r.right() - kMinResize), 0.0);
    }
    if (right) {
        maxX = std::min(std::max(r.right() + d.x(), r.left() + kMinResize), m_size.width());
    }
    if (top) {
        minY = std::max(std::min(r.top() + d.y(), r.bottom() - kMinResize), 0.0);
    }
    if (bottom) {
        maxY = std::min(std::max(r.bottom() + d.y(), r.top() + kMinResize), m_size.height());
    }
    // Size and origin are rounded, and the far edges follow from them, so the result has whole
    // numbers throughout. Edges at 10.4 and 50.6 give width 40 and origin 10, hence 50 for the
    // right edge, not 51.
    const double width = roundHalfAway(maxX - minX);
    const double height = roundHalfAway(maxY - minY);
    minX = roundHalfAway(minX);
    minY = roundHalfAway(minY);
    maxX = minX + width;
    maxY = minY + height;

    SelectionDetector* detector = recordingMode() && !bypass && !windowCaptureMode() ? ensureBoxDetector() : nullptr;
    if (!detector) {
        clearSnaps();
        return {minX, minY, maxX - minX, maxY - minY};
    }
    const QList<QRectF> candidates = snapCandidates();
    const QRectF screen = bounds();
    std::optional<double> snapX, snapY;
    if (right) {
        const auto v = detector->snapVerticalEdge(candidates, screen, maxX, minY, maxY, kRecordingThreshold);
        // A line is accepted if it keeps the minimum size and lies within the overlay; otherwise
        // the edge stays where the pointer put it and no guide is shown.
        if (v && *v >= minX + kMinResize && *v <= m_size.width()) {
            maxX = *v;
            snapX = v;
        }
    } else if (left) {
        const auto v = detector->snapVerticalEdge(candidates, screen, minX, minY, maxY, kRecordingThreshold);
        if (v && *v <= maxX - kMinResize && *v >= 0) {
            minX = *v;
            snapX = v;
        }
    }
    // The vertical edge is settled first, so this search runs along the width the rectangle will
    // really have.
    if (bottom) {
        const auto w = detector->snapHorizontalEdge(candidates, screen, maxY, minX, maxX, kRecordingThreshold);
        if (w && *w >= minY + kMinResize && *w <= m_size.height()) {
            maxY = *w;
            snapY = w;
        }
    } else if (top) {
        const auto w = detector->snapHorizontalEdge(candidates, screen, minY, minX, maxX, kRecordingThreshold);
        if (w && *w <= maxY - kMinResize && *w >= 0) {
            minY = *w;
            snapY = w;
        }
    }
    setMagneticSnap(snapX, snapY);
    return {minX, minY, maxX - minX, maxY - minY};
}

// Pointer ---------------------------------------------------------------------------------------

void SelectionModel::mouseEntered(QPointF p)
{
    // Keyboard focus is asked for when the pointer enters in measurement, picking or recording,
    // where keys such as Space and the modifiers steer the work. A plain region drag does not ask
    // for it.
    if (measurementMode()) {
        rulerPointer = p;
        if (!m_reset) {
            Q_EMIT keyWanted();
        }
        if (windowCaptureMode()) {
            updateHoveredWindow(p);
        } else {
            changed();
        }
    } else if (windowCaptureMode()) {
        if (!m_reset) {
            Q_EMIT keyWanted();
        }
        updateHoveredWindow(p);
    } else if (recordingMode()) {
        rulerPointer = p;
        if (!m_reset) {
            Q_EMIT keyWanted();
        }
    }
}

void SelectionModel::mouseMoved(QPointF p, OverlayModifiers modifiers)
{
    // Remembered because setWindowCaptureMode needs it later, when Space arrives without this
    // event's modifiers.
    m_optionHeld = modifiers.option;
    if (windowCaptureMode()) {
        updateHoveredWindow(p);
    } else if (measurementMode()) {
        rulerPointer = snapPointer(p, modifiers.command);
        // Once a measurement has a start point it stays on show, so moving the pointer needs no
        // repaint.
        if (!start) {
            changed();
        }
    } else if (recordingMode()) {
        rulerPointer = p;
        const QRectF pill = confirmRect();
        const bool hovering = !pill.isEmpty() && pill.contains(p);
        // Repaints on entering or leaving the confirm pill, not on each move within the selection.
        if (hovering != hoveringConfirm) {
            hoveringConfirm = hovering;
            changed();
        }
    }
}

void SelectionModel::mouseExited()
{
    if (measurementMode() || recordingMode()) {
        // The remembered pointer must go too, or a later window list or search answer would hover
        // something the pointer has left.
        rulerPointer.reset();
        clearSnaps();
        if (windowCaptureMode()) {
            hoveredWindow.reset();
            hoveredBoxRect.reset();
            changed();
        } else if (measurementMode()) {
            if (!start) {
                changed();
            }
        } else {
            hoveringConfirm = false;
            changed();
        }
    } else if (windowCaptureMode() && hoveredWindow) {
        hoveredWindow.reset();
        changed();
    }
}

void SelectionModel::mouseDown(QPointF p, OverlayModifiers modifiers, int clickCount)
{
    m_optionHeld = modifiers.option;
    // A press while picking just refreshes the hover; the choice is made on release, so the user
    // can still slide to another window.
    if (windowCaptureMode()) {
        rulerPointer = p;
        updateHoveredWindow(p);
        return;
    }
    if (recordingMode() && !measurementMode()) {
        rulerPointer = p;
        // The order of the tests matters: the pill may lie over the selection or near a grip, so
        // it is tried first, then the existing selection, and last a new drag.
        const QRectF pill = confirmRect();
        if (!pill.isEmpty() && pill.contains(p)) {
            pressingConfirm = true;
            hoveringConfirm = true;
            changed();
            return;
        }
        const auto selection = selectionRect();
        if (atLeast(selection, 8)) {
            const SelectionHandle h = selectionHandleAt(p, *selection, kGripRadius);
            // The second press of a double-click inside confirms at once, before a move drag is
            // set up.
            if (h == SelectionHandle::inside && clickCount >= 2) {
                commitRecordingSelection();
                return;
            }
            if (h != SelectionHandle::outside) {
                // From here on the rectangle and the press point stay fixed while the drag runs,
                // and each move is computed against them.
                dragAction = h;
                dragOriginRect = *selection;
                dragOriginPoint = p;
                panFlipX = panFlipY = false;
                activeDragging = true;
                panningSelection = h == SelectionHandle::inside;
                lastDragPoint = p;
                clearSnaps();
                changed();
                return;
            }
        }
        // As a drag kind, outside means drawing a new selection. It replaces the old one, starting
        // from zero size at the press point.
        dragAction = SelectionHandle::outside;
        dragOriginPoint = p;
        dragOriginRect = QRectF(p, QSizeF(0, 0));
        panFlipX = panFlipY = false;
        start = end = lastDragPoint = p;
        activeDragging = true;
        panningSelection = false;
        clearSnaps();
        changed();
        return;
    }
    // A measurement snaps its first point as well, so both ends can lie exactly on a line; a
    // region starts where it was pressed.
    const QPointF s = measurementMode() ? snapPointer(p, modifiers.command) : p;
    rulerPointer = start = end = lastDragPoint = s;
    activeDragging = true;
    panningSelection = false;
    changed();
}

QPointF SelectionModel::axisLocked(QPointF s) const
{
    if (!m_shiftHeld || !start) {
        return s;
    }
    // The longer distance from start decides the axis, and a tie goes to the horizontal. From
    // (100, 100), the point (160, 130) becomes (160, 100).
    return std::abs(s.x() - start->x()) >= std::abs(s.y() - start->y()) ? QPointF(s.x(), start->y())
                                                                        : QPointF(start->x(), s.y());
}

void SelectionModel::mouseDragged(QPointF p, OverlayModifiers modifiers)
{
    m_optionHeld = modifiers.option;
    m_shiftHeld = modifiers.shift;
    if (windowCaptureMode()) {
        rulerPointer = p;
        updateHoveredWindow(p);
        return;
    }
    if (recordingMode() && !measurementMode()) {
        // A press that began on the pill stays with it: moving off and back changes the highlight
        // but does not start a selection.
        if (pressingConfirm) {
            const QRectF pill = confirmRect();
            const bool hovering = !pill.isEmpty() && pill.contains(p);
            if (hovering != hoveringConfirm) {
                hoveringConfirm = hovering;
                changed();
            }
            return;
        }
        rulerPointer = lastDragPoint = p;
        reapplyRecordingDrag(p, modifiers.command);
        changed();
        return;
    }
    if (panningSelection && start && end && lastDragPoint) {
        clearSnaps();
        const QPointF lo(std::min(start->x(), end->x()), std::min(start->y(), end->y()));
        const QPointF hi(std::max(start->x(), end->x()), std::max(start->y(), end->y()));
        // The step is limited so that neither side leaves the overlay: with the left edge at 10, a
        // move of -30 shifts by -10. lastDragPoint still takes the true pointer, so the selection
        // follows at once when the pointer turns back.
        const QPointF d(std::clamp(p.x() - lastDragPoint->x(), -lo.x(), m_size.width() - hi.x()),
                        std::clamp(p.y() - lastDragPoint->y(), -lo.y(), m_size.height() - hi.y()));
        *start += d;
        *end += d;
        lastDragPoint = p;
        changed();
        return;
    }
    lastDragPoint = p;
    QPointF e = p;
    if (measurementMode() && start) {
        e = axisLocked(snapPointer(p, modifiers.command));
        if (m_shiftHeld) {
            // The lock has overridden the snapped coordinate on this axis, so its guide would
            // point at a line the end no longer lies on.
            if (e.y() == start->y()) {
                magneticSnapY.reset();
            }
            if (e.x() == start->x()) {
                magneticSnapX.reset();
            }
        }
    }
    rulerPointer = end = e;
    changed();
}

void SelectionModel::reapplyRecordingDrag(QPointF p, bool bypass)
{
    // Shared by pointer moves and modifier changes, so it must give the same result when called
    // twice with the same point. Holding Space moves the selection whatever kind of drag is
    // running, hence the test of panningSelection before the grips.
    if (dragAction == SelectionHandle::inside || panningSelection) {
        panSelection(p, bypass);
    } else if (dragAction && isGrip(*dragAction)) {
        const QRectF r = snapResizedRect(*dragAction, bypass, dragOriginRect, dragOriginPoint, p);
        start = r.topLeft();
        end = r.bottomRight();
    } else {
        const QPointF d = p - dragOriginPoint;
        // Below 1 point from the press there is no snapping, so that a plain click is not pulled
        // to a nearby line.
        const QPointF e = std::hypot(d.x(), d.y()) >= 1 ? snapPointer(p, bypass) : p;
        rulerPointer = end = e;
    }
}

void SelectionModel::finishRecordingDrag(QPointF p, OverlayModifiers modifiers)
{
    // The release point is applied once more, as it may differ from the last move. For a new
    // selection this needs 4 points of travel; a shorter one keeps the end it already has.
    if (dragAction == SelectionHandle::inside || panningSelection) {
        panSelection(p, modifiers.command);
    } else if (dragAction == SelectionHandle::outside) {
        const QPointF d = p - dragOriginPoint;
        if (std::hypot(d.x(), d.y()) >= 4) {
            end = snapPointer(p, modifiers.command);
        }
    } else if (dragAction) {
        const QRectF r = snapResizedRect(*dragAction, modifiers.command, dragOriginRect, dragOriginPoint, p);
        start = r.topLeft();
        end = r.bottomRight();
    }
    // The drag state is cleared after its last use above and before changed(), so the overlay is
    // drawn at rest.
    activeDragging = false;
    panningSelection = false;
    dragAction.reset();
    lastDragPoint.reset();
    panFlipX = panFlipY = false;
    clearSnaps();
    const auto selection = selectionRect();
    // The surviving selection is clipped and put in order, with start at the top left. Under 8
    // points on a side it is dropped, which is how a click clears it. Nothing is reported yet, as
    // recording waits for the pill, a double-click or Return.
    if (atLeast(selection, 8)) {
        start = selection->topLeft();
        end = selection->bottomRight();
    } else {
        start.reset();
        end.reset();
    }
    rulerPointer = p;
    changed();
}

void SelectionModel::finishRegionOrMeasurement(QPointF p, OverlayModifiers modifiers)
{
    activeDragging = false;
    panningSelection = false;
    dragAction.reset();
    lastDragPoint.reset();
    if (measurementMode() && start) {
        end = axisLocked(snapPointer(p, modifiers.command));
        // Must follow snapPointer, which may just have set a guide again.
        clearSnaps();
    } else {
        end = p;
    }
    changed();
    if (measurementMode()) {
        if (!start || !end) {
            return;
        }
        const double dx = std::abs(end->x() - start->x()) * m_scale;
        const double dy = std::abs(end->y() - start->y()) * m_scale;
        // Under one pixel both ways counts as a click and clears the measurement. At scale 2, a
        // drag of 30 by 40 points reports 60, 80 and 100 pixels, while 0.4 by 0.4 points comes to
        // 0.8 and is dropped.
        if (dx < 1 && dy < 1) {
            start.reset();
            end.reset();
            changed();
        } else {
            reportMeasurement(dx, dy, std::hypot(dx, dy));
        }
        return;
    }
    const auto selection = selectionRect();
    // A click or a drag under 4 points on a side reports no selection, so the receiver gets an
    // answer either way.
    reportSelect(atLeast(selection, 4) ? selection : std::nullopt);
}

void SelectionModel::mouseUp(QPointF p, OverlayModifiers modifiers)
{
    m_optionHeld = modifiers.option;
    m_shiftHeld = modifiers.shift;
    if (windowCaptureMode()) {
        rulerPointer = p;
        // Refreshed for the release point, so the window chosen is the one under the pointer now.
        updateHoveredWindow(p);
        if (!measurementMode()) {
            if (hoveredWindow && !m_reset) {
                TargetWindow window = *hoveredWindow;
                if (recordingMode()) {
                    if (const auto anchor = anchorRect()) {
                        // For recording, the frame handed out is the box or the clipped window,
                        // while the rest of the target still names the window.
                        window.frame = *anchor;
                    }
                }
                // The flag is false while Option is held. Option also selects box mode during
                // recording, so a box picked with it held arrives with false.
                Q_EMIT windowSelected(window, !modifiers.option);
            }
        } else if (const auto a = anchorRect()) {
            const double w = a->width() * m_scale, h = a->height() * m_scale;
            reportMeasurement(w, h, std::hypot(w, h));
        }
        return;
    }
    if (recordingMode() && !measurementMode()) {
        if (pressingConfirm) {
            pressingConfirm = false;
            hoveringConfirm = false;
            const QRectF pill = confirmRect();
            // The press counts if it also ends on the pill; released elsewhere it is called off
            // and the selection stays.
            if (!pill.isEmpty() && pill.contains(p)) {
                commitRecordingSelection();
            } else {
                changed();
            }
            return;
        }
        finishRecordingDrag(p, modifiers);
        return;
    }
    finishRegionOrMeasurement(p, modifiers);
}

void SelectionModel::rightMouseDown()
{
    reportSelect(std::nullopt);
}

// Keys ------------------------------------------------------------------------------------------

std::optional<QPointF> SelectionModel::pointerOr(std::optional<QPointF> pointer) const
{
    return pointer ? pointer : rulerPointer;
}

void SelectionModel::keyDown(OverlayKey key, bool isAutoRepeat, OverlayModifiers modifiers,
                             std::optional<QPointF> pointer)
{
    m_optionHeld = modifiers.option;
    m_shiftHeld = modifiers.shift;
    // Tested before anything else, so Escape ends the overlay's work in each mode, even during a
    // drag.
    if (key == OverlayKey::escape) {
        reportSelect(std::nullopt);
        return;
    }
    const bool confirmKey = key == OverlayKey::returnKey || key == OverlayKey::keypadEnter;
    if (recordingMode() && !windowCaptureMode() && confirmKey) {
        // With too little selected, Return is swallowed, where a commit would have reported an
        // empty choice.
        if (atLeast(selectionRect(), 4)) {
            commitRecordingSelection();
        }
        return;
    }
    if (key == OverlayKey::space) {
        if (activeDragging && start && end) {
            // A held Space repeats, so the reference is taken at the first press; taking it again
            // would move the base under a running pan. The flips record which corner the end is,
            // for panSelection to keep.
            if (!panningSelection) {
                dragOriginRect = selectionRect().value_or(QRectF());
                dragOriginPoint = pointerOr(pointer).value_or(*end);
                panFlipX = start->x() > end->x();
                panFlipY = start->y() > end->y();
            }
            panningSelection = true;
            return;
        }
        // Without a drag, Space switches window picking. Repeats are ignored, or holding the key
        // would flip the mode back and forth.
        if (!isAutoRepeat && m_allowWindowCapture) {
            if (m_playSnapTick) {
                m_playSnapTick();
            }
            const bool on = !windowCaptureMode();
            setWindowCaptureMode(on, pointer);
            if (!m_reset) {
                Q_EMIT windowModeToggled(on);
            }
        }
        return;
    }
    const bool arrow =
        key == OverlayKey::left || key == OverlayKey::right || key == OverlayKey::down || key == OverlayKey::up;
    const auto selection = selectionRect();
    // Arrow keys nudge a finished recording selection by 1 point, or by 10 with Shift. The size is
    // kept and the move stops at the overlay's edge: at x 4, Shift and left give 0.
    if (arrow && recordingMode() && !windowCaptureMode() && !activeDragging && atLeast(selection, 4)) {
        const double step = modifiers.shift ? 10 : 1;
        QRectF r = *selection;
        switch (key) {
        case OverlayKey::left:
            r.moveLeft(std::max(r.x() - step, 0.0));
            break;
        case OverlayKey::right:
            r.moveLeft(std::min(r.x() + step, m_size.width() - r.width()));
            break;
        case OverlayKey::down:
            r.moveTop(std::min(r.y() + step, m_size.height() - r.height()));
            break;
        default:
            r.moveTop(std::max(r.y() - step, 0.0));
            break;
        }
        // At the edge nothing moves, so there is nothing to repaint.
        if (r != *selection) {
            start = r.topLeft();
            end = r.bottomRight();
            changed();
        }
        return;
    }
    if (measurementMode() && modifiers.command && key == OverlayKey::c) {
        copyMeasurement(); // with nothing measured it asks for a drag first
    }
}

bool SelectionModel::hasMeasurement() const
{
    // While picking, the anchor is what would be measured; otherwise both ends of a drag are
    // needed.
    return measurementMode() && (windowCaptureMode() ? anchorRect().has_value() : (start && end));
}

void SelectionModel::keyUp(OverlayKey key)
{
    // A drag begun inside the selection is a pan by itself, so letting go of Space must not end
    // it. Other drags return to drawing or resizing.
    if (key == OverlayKey::space && dragAction != SelectionHandle::inside) {
        panningSelection = false;
        panFlipX = panFlipY = false;
    }
}

void SelectionModel::flagsChanged(OverlayModifiers modifiers, std::optional<QPointF> pointer)
{
    m_optionHeld = modifiers.option;
    m_shiftHeld = modifiers.shift;
    if ((measurementMode() || recordingMode()) && windowCaptureMode()) {
        // Modifier events also come for other keys, so the box search runs when Option really
        // differs from the current pick mode.
        if (modifiers.option != boxSnapMode()) {
            setBoxSnapMode(modifiers.option, pointer);
        }
        return;
    }
    // Pressing or releasing Command without moving the pointer must switch snapping off or on at
    // once, so the running drag is worked out again at the last known point.
    if (recordingMode() && !measurementMode() && activeDragging) {
        const std::optional<QPointF> p = pointerOr(pointer);
        if (!p) {
            return;
        }
        reapplyRecordingDrag(*p, modifiers.command);
        changed();
    }
}

void SelectionModel::copyMeasurement()
{
    if (!measurementMode()) {
        return;
    }
    double width = 0, height = 0;
    // While picking without an anchor this falls through to start and end, which
    // setWindowCaptureMode has cleared, so the hint appears.
    const auto anchor = windowCaptureMode() ? anchorRect() : std::nullopt;
    if (anchor) {
        width = anchor->width() * m_scale;
        height = anchor->height() * m_scale;
    } else if (!start || !end) {
        hintOverride = foundation::localized(QStringLiteral("请先拖动测量，再按 ⌘C 复制"));
        qCDebug(lcCapture) << "nothing measured to copy: the hint asks for a drag";
        changed();
        return;
    } else {
        width = std::abs(end->x() - start->x()) * m_scale;
        height = std::abs(end->y() - start->y()) * m_scale;
    }
    const double distance = std::hypot(width, height);
    const QString text = inspection::measurementClipboardText(width, height, distance);
    // The text must reach the clipboard before success is shown or the measurement reported; on
    // failure the hint stays as it was.
    if (!m_copyText || !m_copyText(text)) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    reportMeasurement(width, height, distance);
    hintOverride = foundation::localized(QStringLiteral("已复制测量值 · 再拖动可重测 · Esc / 右键退出"));
    changed();
}

// End ---------------------------------------------------------------------------------------------

void SelectionModel::reset()
{
    // Set first, so that nothing below can send a signal and ensureBoxDetector builds no new
    // detector.
    m_reset = true;
    // Replaces the model's own copy of the capture; the detector holds pixels of its own, which
    // are released separately below.
    m_image = foundation::blankPixelImage();
    dragAction.reset();
    hoveringConfirm = false;
    pressingConfirm = false;
    // The connections stay (reset may run inside one of their slots) but nothing is reported
    // from now on; they go with the model.
    if (m_detector) {
        m_detector->releasePixels();
        m_detector.reset();
    }
    m_accessibleBoxes.reset(); // with its cache
    hoveredBoxRect.reset();
    rulerPointer.reset();
    clearSnaps();
    m_windows.clear();
    // The scene is emptied directly, as changed() would rebuild it from the remaining state.
    m_scene = OverlayScene();
}

} // namespace vq::capture

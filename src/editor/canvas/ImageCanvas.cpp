/*
 * Shows the picture inside m_imageRect and turns mouse input into tool gestures, previews and
 * signals. Events are mapped to image pixels and routed by the current tool: stitch and watermark
 * take theirs first, then the note input is asked, and what is left goes to the tool, which builds
 * up m_preview.points. A finished shape is reported by committed() and its points are cleared.
 * Painting shows the presentation base or else the image, from a reduced copy when that is sharp
 * enough, then the preview, and afterwards runs the work queued by afterNextFrame().
 */
#include "editor/canvas/ImageCanvas.h"

#include "editor/tools/ToolRegistry.h"
#include "foundation/BlankPixelImage.h"
#include "foundation/OwnSignals.h"
#include "skin/RoundedRectPath.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vq::editor {

namespace {

// The desktop's numbers of a left press, drag and release, which the watermark tool receives.
constexpr int kLeftPress = 1;
constexpr int kLeftRelease = 2;
constexpr int kLeftDrag = 6;

// A mouse wheel's notches come at most about 100 ms apart while it turns: the smooth repaint
// waits until none came for longer.
constexpr int kZoomSettleMs = 150;

// Posted behind a frame's update request, at its low priority, so it runs after that paint.
class FrameWorkEvent : public QEvent {
public:
    // Registered once for the process, so the number belongs to this event alone and event() may
    // cast on the type.
    static inline const QEvent::Type kType = QEvent::Type(QEvent::registerEventType());
    explicit FrameWorkEvent(quint64 frames) : QEvent(kType), frames(frames) {}
    const quint64 frames; // the paints there had been when it was posted
};

} // namespace

Qt::CursorShape canvasCursor(ToolId toolId, bool canPan, bool panning, std::optional<Qt::CursorShape> noteCursor,
                             std::optional<Qt::CursorShape> stitchOverride)
{
    // A note under the pointer wins over everything. The stitch override counts only while the
    // tool's route is stitch; otherwise the tool decides.
    if (noteCursor) {
        return *noteCursor;
    }
    const Tool& tool = toolRegistry().tool(toolId);
    if (tool.route() == PointerRoute::stitch && stitchOverride) {
        return *stitchOverride;
    }
    return tool.cursor(canPan, panning);
}

ImageCanvas::ImageCanvas(QImage image, std::optional<QImage> presentationBase, QWidget* parent)
    : skin::FlippedView(parent), m_image(std::move(image)), m_presentationBase(std::move(presentationBase))
{
    // The area around the image and its rounded corners is left unpainted, so Qt must not assume
    // that each paint fills the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    // The pen's snap is a member: its questions and signals end with the canvas.
    m_pen.setPenToolQuery([this] { return m_preview.tool == ToolId::pen; });
    // Takes image pixels to the canvas and then to the window. The lower bound of 1 keeps a null
    // image from causing a division by zero.
    m_pen.setWindowMapping([this](QPointF p) {
        const QPointF canvas(m_imageRect.x() + p.x() * m_imageRect.width() / std::max(m_image.width(), 1),
                             m_imageRect.y() + p.y() * m_imageRect.height() / std::max(m_image.height(), 1));
        return mapTo(window(), canvas);
    });
    connect(&m_pen, &PenSnap::changed, this, &ImageCanvas::redrawPreview);
    connect(&m_pen, &PenSnap::snapped, this, &ImageCanvas::penShapeSnapped);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kZoomSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ImageCanvas::drawSmoothly);
}

void ImageCanvas::drawQuickly()
{
    m_quick = true;
    // Starting a running timer begins its wait again: calls at 0, 100 and 200 ms bring the smooth
    // repaint at 350 ms. No repaint is asked for here; the flag only affects paints that come
    // anyway.
    m_settle.start();
}

void ImageCanvas::drawSmoothly()
{
    m_settle.stop();
    // Only a canvas that was drawing quickly needs the extra repaint, so calling this at rest
    // costs nothing.
    if (std::exchange(m_quick, false)) {
        update();
    }
}

void ImageCanvas::setPanAllowed(std::function<bool()> allowed)
{
    // Kept as a question and asked again at each press and cursor change, so the answer need not
    // be pushed here when it changes.
    m_panAllowed = std::move(allowed);
}

void ImageCanvas::setStitchPointerHandler(std::function<bool(QMouseEvent*, QPointF)> handler)
{
    m_stitchPointer = std::move(handler);
}

void ImageCanvas::setNoteInput(CanvasNoteInput* input)
{
    // The input is not owned. It must stay alive until another one or null is set, or until
    // teardown() lets go of it.
    m_note = input;
}

ImageCanvas::~ImageCanvas()
{
    // Done in the destructor's body, while the members that the pen's callbacks read still exist.
    m_pen.reset();
}

void ImageCanvas::setImage(const QImage& image)
{
    m_image = image;
    // The reduction was made from the old image. A new one has to be set after the image, since
    // one set before is dropped here.
    m_reduced = QImage();
    update();
}

void ImageCanvas::setReduction(const QImage& reduced)
{
    // Only a real reduction of the current image counts.
    m_reduced = reduced.width() < m_image.width() ? reduced : QImage();
    update();
}

void ImageCanvas::setBaseReduction(const QImage& reduced)
{
    // The base must be set first: without one the reduction is discarded, and a different base
    // clears it again.
    m_baseReduced = m_presentationBase && reduced.width() < m_presentationBase->width() ? reduced : QImage();
    update();
}

void ImageCanvas::afterNextFrame(std::function<void()> work)
{
    m_frameWork.append(std::move(work));
    // One event serves all work asked for between two paints. Three calls after paint 7 post a
    // single event carrying 7. If paint 8 comes first, it runs the work and the event is ignored
    // as outdated; if no paint comes, the event runs the work itself.
    if (m_frameWorkPostedAt != m_frames) {
        m_frameWorkPostedAt = m_frames;
        QCoreApplication::postEvent(this, new FrameWorkEvent(m_frames), Qt::LowEventPriority);
    }
}

void ImageCanvas::runFrameWork()
{
    // Work may ask for more; that waits for the frame after.
    const QList<std::function<void()>> work = std::exchange(m_frameWork, {});
    for (const auto& item : work) {
        item();
    }
}

bool ImageCanvas::event(QEvent* event)
{
    if (event->type() == FrameWorkEvent::kType) {
        // After a paint the work has run, and work asked for since has a later event of its own.
        if (static_cast<FrameWorkEvent*>(event)->frames == m_frames) {
            // Cleared before the work runs, because m_frames has not moved: work that calls
            // afterNextFrame() again would otherwise find its event marked as posted and get none.
            m_frameWorkPostedAt.reset();
            runFrameWork();
        }
        return true;
    }
    return skin::FlippedView::event(event);
}

void ImageCanvas::setPresentationBase(const std::optional<QImage>& base)
{
    // cacheKey() compares the identity of the image data, not its pixels, so the test is cheap but
    // equal pictures made separately count as different. When only one side has a base, the first
    // comparison is false and nothing is dereferenced.
    const bool same = base.has_value() == m_presentationBase.has_value()
        && (!base || base->cacheKey() == m_presentationBase->cacheKey());
    // Must be worked out before the member is overwritten. The signal goes out last, so its
    // receivers see the new base in place.
    const bool cleared = m_presentationBase && !base;
    m_presentationBase = base;
    if (!same) {
        m_baseReduced = QImage();
        update();
    }
    if (cleared) {
        Q_EMIT presentationBaseCleared();
    }
}

void ImageCanvas::setTool(ToolId tool)
{
    if (tool == m_preview.tool) {
        return;
    }
    // The new tool is stored first because the pen's query, the hover tracking and the cursor all
    // read it.
    m_preview.tool = tool;
    m_pen.reset();
    if (!m_preview.points.isEmpty()) {
        m_preview.points.clear();
        update();
    }
    updateHoverTracking();
    refreshCursor();
}

void ImageCanvas::setPoints(QList<QPointF> points)
{
    m_preview.points = std::move(points);
    // Repaints even for an empty list, since that is how an old preview is wiped.
    update();
}

void ImageCanvas::setInk(const QColor& ink)
{
    if (ink != m_preview.ink) {
        m_preview.ink = ink;
        redrawPreview();
    }
}

void ImageCanvas::setMaskColor(const QColor& color)
{
    if (color != m_preview.maskColor) {
        m_preview.maskColor = color;
        redrawPreview();
    }
}

void ImageCanvas::setStrokeScales(const StrokeScales& scales)
{
    m_preview.strokeScales = scales;
    redrawPreview();
}

void ImageCanvas::setTextBlocks(const QList<QRectF>& blocks, bool selectAll)
{
    m_preview.textBlocks = blocks;
    m_preview.selectAllTextBlocks = selectAll;
    update();
}

void ImageCanvas::setStitchCursorOverride(std::optional<Qt::CursorShape> cursor)
{
    m_stitchCursor = cursor;
    refreshCursor();
}

void ImageCanvas::resetPenSnap()
{
    m_pen.reset();
}

void ImageCanvas::redrawPreview()
{
    // Ink, mask colour and stroke widths show only in shapes made of points, so without points a
    // change of them needs no repaint.
    if (!m_preview.points.isEmpty()) {
        update();
    }
}

void ImageCanvas::setImageRect(const QRectF& rect)
{
    if (rect != m_imageRect) {
        m_imageRect = rect;
        update();
        Q_EMIT imageRectChanged();
    }
}

void ImageCanvas::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    // Sent although the image's rectangle may be unchanged: the overlays cover the whole canvas
    // and take their new size on this signal.
    Q_EMIT imageRectChanged();
}

QPointF ImageCanvas::imagePoint(const QPointF& canvasPoint) const
{
    const double w = m_image.width();
    const double h = m_image.height();
    const QPointF p = canvasPoint - m_imageRect.topLeft();
    // A side under one point is not divided by.
    const double x = m_imageRect.width() < 1 ? p.x() * w : p.x() * w / m_imageRect.width();
    const double y = m_imageRect.height() < 1 ? p.y() * h : p.y() * h / m_imageRect.height();
    // Points outside the picture are pulled to its edge. With a 2000 pixel wide image shown 500
    // wide at x = 40, canvas x 290 gives 1000 and canvas x 10 gives 0. The upper limit is the
    // width itself, one past the last pixel column.
    return {std::clamp(x, 0.0, w), std::clamp(y, 0.0, h)};
}

QPointF ImageCanvas::eventPoint(const QMouseEvent* event) const
{
    return imagePoint(event->position());
}

const Tool& ImageCanvas::currentTool() const
{
    return toolRegistry().tool(m_preview.tool);
}

ToolPointer ImageCanvas::pointer(const QMouseEvent* event)
{
    // scenePosition() is in window coordinates, the same space that the pen's window mapping
    // delivers.
    return {m_preview.points, m_pen, event->scenePosition(), bool(event->modifiers() & Qt::ShiftModifier)};
}

void ImageCanvas::refreshCursor()
{
    // Whether a pan is going on is read from m_panLast, so callers change that member first and
    // refresh the cursor afterwards.
    setCursor(canvasCursor(m_preview.tool, m_panAllowed && m_panAllowed(), m_panLast.has_value(),
                           m_note ? m_note->noteCursor() : std::nullopt, m_stitchCursor));
}

void ImageCanvas::updateHoverTracking()
{
    // Without tracking Qt sends moves only while a button is held. It is switched on just for the
    // tools and notes that need more, which spares the other tools those events.
    setMouseTracking(currentTool().followsPointer() || (m_note && m_note->noteNeedsTracking()));
}

void ImageCanvas::teardown()
{
    m_pen.reset();
    // Reset directly and not through setPresentationBase(), so presentationBaseCleared() is not
    // sent during teardown.
    m_presentationBase.reset();
    m_baseReduced = QImage();
    m_image = foundation::blankPixelImage();
    m_reduced = QImage();
    m_preview.points.clear();
    // An event already posted for this work will find an empty list and do nothing.
    m_frameWork.clear();
    m_settle.stop();
    m_quick = false;
    // Dropping the callbacks releases whatever they captured. Each use of them and of the note
    // input tests for null first, so events that still arrive are harmless.
    m_panAllowed = nullptr;
    m_stitchPointer = nullptr;
    m_note = nullptr;
    foundation::disconnectOwnSignals(*this);
    setMouseTracking(false);
    update();
}

const QImage& ImageCanvas::shownImage() const
{
    return m_presentationBase ? *m_presentationBase : m_image;
}

void ImageCanvas::paintEvent(QPaintEvent* event)
{
    paintImage(event);
    // Counted after the painter has finished, and also when paintImage() returned early with
    // nothing to draw. An event posted before this paint now carries an old number.
    ++m_frames;
    runFrameWork();
}

void ImageCanvas::paintImage(QPaintEvent* event)
{
    const QImage& image = shownImage();
    const QRectF target = m_imageRect;
    const QRectF exposed = QRectF(event->rect()).intersected(target);
    if (image.isNull() || exposed.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // The corners are rounded only where they are in view: a clip costs nothing elsewhere.
    const QRectF corners = target.adjusted(12, 12, -12, -12);
    // 12 is the largest radius canvasCornerRadius() gives, so an exposed area within this inset
    // cannot touch a corner.
    if (!corners.contains(exposed)) {
        painter.setClipPath(skin::continuousRoundedRectPath(target, canvasCornerRadius(target)));
    }
    // Device pixels per image pixel: a 4000 pixel wide image shown 500 wide on a screen of ratio 2
    // gives 0.25. A reduction 1000 pixels wide is just enough for that and is used; any larger,
    // and the full image takes over.
    const double scale = target.width() * devicePixelRatioF() / image.width();
    // Shown no larger than the reduction: the small copy looks the same and draws in a fraction
    // of the time. Up close only the exposed pixels of the full image are sampled.
    const QImage& reduced = m_presentationBase ? m_baseReduced : m_reduced;
    const QImage& source = (!reduced.isNull() && scale <= double(reduced.width()) / image.width()) ? reduced : image;
    // Smoothing helps only when the picture is shrunk; at full size and above the pixels stay
    // crisp. It is left out while the zoom is still moving.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1 && !m_quick);
    // Measured on the chosen source, so the same steps serve the reduction: with 1000 pixels over
    // a 500 wide target, an area exposed 100 units in is read from pixel 200.
    const double sx = source.width() / target.width();
    const double sy = source.height() / target.height();
    const QRectF from((exposed.x() - target.x()) * sx, (exposed.y() - target.y()) * sy, exposed.width() * sx,
                      exposed.height() * sy);
    painter.drawImage(exposed, source, from);
    painter.setClipping(false);
    // The preview gets the edited image even while a base is shown, because the points are in its
    // pixels and the mosaic samples it. It sets its own clip, so the one above is switched off.
    drawCanvasPreview(painter, m_preview, m_image, target);
    painter.end();
    Q_EMIT painted();
}

void ImageCanvas::hover(QPointF p)
{
    // The note input hears of the pointer under any tool and takes nothing away from the tool's
    // own signal below.
    if (m_note) {
        m_note->noteHover(p);
    }
    switch (currentTool().route()) {
    case PointerRoute::picker:
        Q_EMIT colorPointed(p, false);
        break;
    case PointerRoute::watermark:
        Q_EMIT watermarkHovered(p);
        break;
    case PointerRoute::stitch:
        Q_EMIT stitchHovered(p);
        break;
    default:
        break;
    }
}

void ImageCanvas::enterEvent(QEnterEvent* event)
{
    // Reports the position on entry, so a tool that follows the pointer need not wait for its
    // first move.
    if (currentTool().followsPointer()) {
        hover(imagePoint(event->position()));
    }
    skin::FlippedView::enterEvent(event);
}

void ImageCanvas::leaveEvent(QEvent* event)
{
    if (m_note) {
        m_note->noteExit();
    }
    switch (currentTool().route()) {
    case PointerRoute::picker:
        Q_EMIT colorPointerLeft();
        break;
    case PointerRoute::watermark:
        // An empty value tells the receivers that the pointer is no longer over the canvas.
        Q_EMIT watermarkHovered(std::nullopt);
        break;
    case PointerRoute::stitch:
        Q_EMIT stitchHovered(std::nullopt);
        break;
    default:
        break;
    }
    skin::FlippedView::leaveEvent(event);
}

void ImageCanvas::keyPressEvent(QKeyEvent* event)
{
    if (m_note && m_note->noteKey(event)) {
        return;
    }
    skin::FlippedView::keyPressEvent(event);
}

void ImageCanvas::hideEvent(QHideEvent* event)
{
    // A canvas hidden in mid-stroke may not see the release, so the pen's snap is ended here.
    m_pen.reset();
    skin::FlippedView::hideEvent(event);
}

void ImageCanvas::mousePressEvent(QMouseEvent* event)
{
    // Reading the count also puts it back to 1, before any button is looked at. A double click of
    // another button therefore cannot leave a 2 behind for the next left press.
    const int clicks = std::exchange(m_clickCount, 1);
    if (event->button() == Qt::RightButton) {
        m_pen.reset();
        Q_EMIT rightClicked();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        skin::FlippedView::mousePressEvent(event);
        return;
    }
    Q_EMIT focusRequested();
    const Tool& tool = currentTool();
    const PointerRoute route = tool.route();
    const QPointF p = eventPoint(event);
    if (route == PointerRoute::stitch) {
        if (m_stitchPointer) {
            m_stitchPointer(event, p);
        }
        return;
    }
    if (route == PointerRoute::watermark) {
        Q_EMIT watermarkPointed(kLeftPress, p);
        return;
    }
    // On the note route the press ends here even when the input refuses it, so no shape is
    // started. On the other routes a refused press goes on to the tool.
    if ((m_note && m_note->notePress(p, clicks)) || route == PointerRoute::note) {
        return;
    }
    ToolPointer gesture = pointer(event);
    switch (route) {
    case PointerRoute::ruler:
        tool.press(gesture, p);
        Q_EMIT rulerChanged(m_preview.points);
        return;
    case PointerRoute::picker:
        Q_EMIT colorPointed(p, true);
        return;
    case PointerRoute::pan:
        if (m_panAllowed && m_panAllowed()) {
            // Having a value is also the mark that a pan is under way. Global coordinates are
            // used, as positions relative to the canvas would shift if it moved under the pointer.
            m_panLast = event->globalPosition();
            refreshCursor();
            return;
        }
        // Not consumed: the surface behind drags the window.
        skin::FlippedView::mousePressEvent(event);
        return;
    default:
        tool.press(gesture, p);
        update();
        return;
    }
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: the note editor tells it from a single one.
    m_clickCount = 2;
    // Qt delivers the second press of a double click as this event in place of a press, so it is
    // passed on, or tools would miss it.
    mousePressEvent(event);
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A pan takes the moves before any routing. Each step is measured from the last event, not
    // from the press: from (100, 100) to (104, 98) it reports 4 and -2.
    if (m_panLast) {
        const QPointF now = event->globalPosition();
        const QPointF d = now - *m_panLast;
        m_panLast = now;
        Q_EMIT panned(d.x(), d.y());
        return;
    }
    const QPointF p = eventPoint(event);
    // A move with only another button held counts as hovering too.
    if (!(event->buttons() & Qt::LeftButton)) {
        hover(p);
        return;
    }
    const Tool& tool = currentTool();
    const PointerRoute route = tool.route();
    if (route == PointerRoute::stitch) {
        if (m_stitchPointer) {
            m_stitchPointer(event, p);
        }
        return;
    }
    if (route == PointerRoute::watermark) {
        Q_EMIT watermarkPointed(kLeftDrag, p);
        return;
    }
    if (m_note && m_note->noteDrag(p)) {
        return;
    }
    if (route == PointerRoute::picker) {
        Q_EMIT colorPointed(p, false);
        return;
    }
    // No points means that no tool gesture is in progress, for instance because setTool() cleared
    // them in the middle of a drag.
    if (m_preview.points.isEmpty()) {
        return;
    }
    ToolPointer gesture = pointer(event);
    if (route == PointerRoute::ruler) {
        if (tool.drag(gesture, p)) {
            Q_EMIT rulerChanged(m_preview.points);
        }
        return;
    }
    // The tool's answer decides on the repaint, so moves it reports as without effect cost none.
    if (tool.drag(gesture, p)) {
        update();
    }
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        skin::FlippedView::mouseReleaseEvent(event);
        return;
    }
    if (m_panLast) {
        // Reset before the cursor is refreshed, which would otherwise still see a pan in progress.
        m_panLast.reset();
        refreshCursor();
        Q_EMIT panEnded();
        return;
    }
    const Tool& tool = currentTool();
    const PointerRoute route = tool.route();
    const QPointF p = eventPoint(event);
    if (route == PointerRoute::stitch) {
        if (m_stitchPointer) {
            m_stitchPointer(event, p);
        }
        return;
    }
    if (route == PointerRoute::watermark) {
        Q_EMIT watermarkPointed(kLeftRelease, p);
        return;
    }
    if (m_note && m_note->noteRelease()) {
        return;
    }
    if (m_preview.points.isEmpty()) {
        m_pen.reset();
        return;
    }
    ToolPointer gesture = pointer(event);
    if (route == PointerRoute::ruler) {
        // The ruler's points are not cleared here, unlike a shape's below. release() must return
        // at least one point, because first() and last() need a list that is not empty.
        const QList<QPointF> measured = tool.release(gesture, p);
        Q_EMIT rulerChanged(measured);
        Q_EMIT rulerCommitted(measured.first(), measured.last());
        return;
    }
    const QList<QPointF> taken = tool.release(gesture, p);
    // The preview is emptied before the signal, so receivers find the canvas ready for the next
    // gesture and the finished shape is not drawn twice.
    m_preview.points.clear();
    m_pen.reset();
    update();
    Q_EMIT committed(taken, m_preview.tool, m_preview.ink);
}

} // namespace vq::editor

#pragma once

#include "editor/canvas/CanvasNoteInput.h"
#include "editor/tools/CanvasPreview.h"
#include "editor/tools/PenSnap.h"
#include "editor/tools/Tool.h"
#include "skin/FlippedView.h"

#include <QImage>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <optional>

class QMouseEvent;

namespace vq::editor {

// The cursor a canvas shows, from its tool and whether its image can be panned.
Qt::CursorShape canvasCursor(ToolId tool, bool canPan, bool panning,
                             std::optional<Qt::CursorShape> noteCursor = std::nullopt,
                             std::optional<Qt::CursorShape> stitchOverride = std::nullopt);

// The drawing view of the editor: it covers the viewport and shows the displayed image (or the
// presentation base in its place) stretched over the image's rectangle, which the viewport sets
// for its zoom and scroll position (only the visible part is ever drawn, so no coordinate grows
// with the zoom), and over it the live preview of the tool in use. It turns presses, drags and
// releases into gestures and hands finished ones to its owner through the callbacks; it never
// changes the image itself. In the view tool a drag pans the viewport.
class ImageCanvas : public skin::FlippedView {
    Q_OBJECT
public:
    // presentationBase: drawn in place of image from the start (a picture over a stand-in).
    explicit ImageCanvas(QImage image, std::optional<QImage> presentationBase = std::nullopt,
                         QWidget* parent = nullptr);
    ~ImageCanvas() override;

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    const std::optional<QImage>& presentationBase() const { return m_presentationBase; }
    // Draws base in place of the image; redraws only when it changed.
    void setPresentationBase(const std::optional<QImage>& base);
    ToolId tool() const { return m_preview.tool; }
    // A new tool drops the gesture in progress and the pen's snap state.
    void setTool(ToolId tool);
    // The unfinished gesture (image pixels).
    const QList<QPointF>& points() const { return m_preview.points; }
    void setPoints(QList<QPointF> points);
    // The tool settings the owner hands down.
    const CanvasPreview& preview() const { return m_preview; }
    void setInk(const QColor& ink);
    void setMaskColor(const QColor& color);
    void setStrokeScales(const StrokeScales& scales);
    void setTextBlocks(const QList<QRectF>& blocks, bool selectAll);
    void setStitchCursorOverride(std::optional<Qt::CursorShape> cursor);
    PenSnap& penSnap() { return m_pen; }
    // Cancels the pen's hold and glow and forgets its snap (owners call it on tool changes,
    // undo, redo and dropped strokes).
    void resetPenSnap();
    // Where the whole image lies in the canvas's coordinates.
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF& rect);
    // Draws the image unsmoothed until no call has come for a moment, then repaints it smoothly:
    // a wheel turning over several large panes keeps to the frame rate. drawSmoothly ends it now.
    void drawQuickly();
    void drawSmoothly();
    bool isDrawingQuickly() const { return m_quick; }
    // A canvas point in image pixels, clamped to the image.
    QPointF imagePoint(const QPointF& canvasPoint) const;
    // Re-chooses the cursor (after a zoom, a tool change, a pan).
    void refreshCursor();
    // Turns pointer tracking on for the tools that follow the pointer, off otherwise.
    void updateHoverTracking();
    // Drops the image, handlers, connections and strokes when the window closes.
    void teardown();
    // The reduced copy to draw when the image is shown at that scale or smaller (1 = none).
    void setReduction(const QImage& reduced);
    // The same for the presentation base; a new base drops it.
    void setBaseReduction(const QImage& reduced);
    // Runs work once the next frame has been painted, or, when no paint comes (a hidden
    // window), once the events queued before it have run: work that would only slow that frame
    // down (the spares and the reduction of an edit just shown).
    void afterNextFrame(std::function<void()> work);

    // Whether a drag in the view tool pans (the viewport answers; no pan without it).
    void setPanAllowed(std::function<bool()> allowed);
    // The stitch tool's pointer: the handler answers true when the stitch logic took the event.
    void setStitchPointerHandler(std::function<bool(QMouseEvent*, QPointF)> handler);
    // The note editor's input; in the note tool a press goes no further anyway. None: nullptr.
    // The input outlives its use or is unset first.
    void setNoteInput(CanvasNoteInput* input);

Q_SIGNALS:
    // The image is shown again after a presentation base (its reduction is worth making now).
    void presentationBaseCleared();
    // A drag of the view tool moved by dx, dy points; panEnded when it was released.
    void panned(double dx, double dy);
    void panEnded();
    // A left press on the canvas (the window wants the keyboard here).
    void focusRequested();
    // A right press.
    void rightClicked();
    // A finished gesture of the annotation, mask and text tools: points, tool, ink.
    void committed(const QList<QPointF>& points, vq::editor::ToolId tool, const QColor& ink);
    void penShapeSnapped(const QString& name);
    // The picker: a press picks (true); hover and drags only point (false).
    void colorPointed(QPointF point, bool pick);
    void colorPointerLeft();
    // The watermark tool: press 1, drag 6, release 2 (the desktop's mouse event numbers).
    void watermarkPointed(int kind, QPointF point);
    void watermarkHovered(std::optional<QPointF> point);
    void stitchHovered(std::optional<QPointF> point);
    void rulerChanged(const QList<QPointF>& points);
    void rulerCommitted(QPointF start, QPointF end);
    // The image's rectangle moved or the canvas was resized (views over it follow).
    void imageRectChanged();
    // After each paint (the first painted frame is logged by the editor).
    void painted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const QImage& shownImage() const;
    void paintImage(QPaintEvent* event);
    void runFrameWork();
    void hover(QPointF p);
    void redrawPreview();
    // The image point under a mouse event.
    QPointF eventPoint(const QMouseEvent* event) const;
    const Tool& currentTool() const;
    // The live gesture as the tool's pointer handling sees it at a mouse event.
    ToolPointer pointer(const QMouseEvent* event);

    QImage m_image;
    QImage m_reduced;
    std::optional<QImage> m_presentationBase;
    QImage m_baseReduced;
    CanvasPreview m_preview;
    PenSnap m_pen{m_preview.points};
    std::optional<Qt::CursorShape> m_stitchCursor;
    std::optional<QPointF> m_panLast;
    QRectF m_imageRect;
    bool m_quick = false; // drawn unsmoothed until m_settle fires
    QTimer m_settle;
    int m_clickCount = 1;
    std::function<bool()> m_panAllowed;
    std::function<bool(QMouseEvent*, QPointF)> m_stitchPointer;
    CanvasNoteInput* m_note = nullptr;
    QList<std::function<void()>> m_frameWork;
    quint64 m_frames = 0; // paints so far
    std::optional<quint64> m_frameWorkPostedAt; // the paint count when the fallback was posted
};

} // namespace vq::editor

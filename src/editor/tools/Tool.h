#pragma once

#include "editor/EditorState.h"
#include "editor/tools/ToolDescriptor.h"
#include "foundation/MaskColor.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

#include <optional>

class QPainter;

namespace vq::editor {

class PenSnap;
struct CanvasPreview;

// Where the canvas sends a tool's pointer events.
enum class PointerRoute {
    pan, // a drag pans the image
    stroke, // press, drag and release build preview points; the release commits them
    ruler, // like a stroke, but the points are a measurement, reported as they change
    picker, // the pointer samples colours
    watermark, // the watermark mode takes the raw events
    stitch, // the stitch mode takes the raw events first
    note, // the note editor takes the events
};

// The live gesture a tool's pointer handling writes.
struct ToolPointer {
    QList<QPointF>& points; // image pixels
    PenSnap& pen;
    QPointF window; // the event's point in the window (points)
    bool shift = false;
};

// A finished gesture, as a tool commits it.
struct ToolStroke {
    QList<QPointF> points;
    QColor ink;
    double strokeScale = 1.0;
    foundation::MaskColor maskColor;
};

// The next state a tool's commit makes of the current one.
struct ToolCommit {
    EditorState next;
    bool shape = false; // the undo entry keeps only the pixels of changeAreas
    QList<QRect> changeAreas;
    std::optional<QImage> maskBase; // a mask: the image under it (its look can change later)
    QList<QRectF> maskRects; // and the rectangles it covers
    QString doneKey; // the message once committed (a text table key)
};

// One canvas tool. The registry makes one of each and hands out its descriptor; the canvas asks
// it for the cursor and for what its pointer does, the preview draws through it and the commit
// turns a finished gesture into the next editor state.
class Tool {
public:
    explicit Tool(ToolDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}
    virtual ~Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    const ToolDescriptor& descriptor() const { return m_descriptor; }
    ToolId id() const { return m_descriptor.id; }
    bool hasStrokeScale() const { return m_descriptor.strokeScaled; }

    virtual PointerRoute route() const = 0;
    // Whether the canvas follows the pointer without a button held.
    virtual bool followsPointer() const { return false; }
    virtual Qt::CursorShape cursor(bool canPan, bool panning) const;

    // The stroke and ruler routes' gesture: a press starts it, a drag moves it (true when it
    // changed), a release finishes it and answers the finished points (empty: nothing to commit).
    virtual void press(ToolPointer& pointer, QPointF p) const;
    virtual bool drag(ToolPointer& pointer, QPointF p) const;
    virtual QList<QPointF> release(ToolPointer& pointer, QPointF p) const;

    // Draws the gesture in progress (the painter is clipped to the image and in canvas
    // coordinates); nothing by default.
    virtual void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                             const QRectF& imageRect) const;
    // Whether the preview has anything to draw without a gesture (the text tool's blocks).
    virtual bool previewsWithoutGesture() const { return false; }

    // The state after the gesture, or nullopt when the tool commits nothing (too small, not an
    // editing tool). Throws the bitmap factory's PirkError when the result cannot be drawn.
    virtual std::optional<ToolCommit> commit(const EditorState& state, const ToolStroke& stroke) const;

private:
    ToolDescriptor m_descriptor;
};

} // namespace vq::editor

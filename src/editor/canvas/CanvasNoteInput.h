#pragma once

#include <QPointF>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace vq::editor {

// The note editor's input on a canvas (image pixels): a press (with its click count), drag or
// release it takes (true) goes no further; keys are offered to it first. It also chooses the
// cursor over a note and whether the canvas follows the pointer without a button held.
class CanvasNoteInput {
public:
    virtual ~CanvasNoteInput() = default;
    virtual bool notePress(QPointF p, int clicks) = 0;
    virtual bool noteDrag(QPointF p) = 0;
    virtual bool noteRelease() = 0;
    virtual void noteHover(QPointF p) = 0;
    virtual void noteExit() = 0;
    virtual bool noteKey(QKeyEvent*) { return false; }
    virtual std::optional<Qt::CursorShape> noteCursor() const = 0;
    virtual bool noteNeedsTracking() const = 0;
};

} // namespace vq::editor

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QColor>
#include <QTransform>

#include <optional>

class QWidget;

namespace vq::annotations {

// What the note interaction needs of the canvas whose image it annotates. The editor's canvas
// implements it; tests use a fake. Points are image pixels (origin top-left, y down).
class NoteCanvasHost {
public:
    virtual ~NoteCanvasHost() = default;

    // The image's pixel size.
    virtual QSizeF imageSize() const = 0;
    // Image pixels into the coordinates of the widget the note views are children of.
    virtual QTransform imageToView() const = 0;
    // Window points per image pixel.
    virtual double viewScale() const = 0;
    // The part of the image on screen.
    virtual QRectF visibleImageRect() const = 0;
    // The pointer over the image, when it is in the canvas's window.
    virtual std::optional<QPointF> pointerImagePoint() const = 0;
    // The ink a note started by typing takes for its leader.
    virtual QColor ink() const = 0;
    // Whether the canvas's tool is the note tool.
    virtual bool noteToolActive() const = 0;
    // The interaction's wish for pointer tracking or its cursor changed.
    virtual void updateHoverTracking() = 0;
    virtual void invalidateCursor() = 0;
    // Brings the window forward with the keyboard on the widget (the note input), or back on
    // the canvas.
    virtual void focusInput(QWidget* input) = 0;
    virtual void focusCanvas() = 0;
};

} // namespace vq::annotations

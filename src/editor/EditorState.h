#pragma once

#include "annotations/NoteAnnotation.h"
#include "editor/ShapeAnnotation.h"
#include "annotations/WatermarkTypes.h"
#include "foundation/MaskColor.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

namespace vq::editor {

// How smart masks are drawn; persisted as "black" or "mosaic" under "redactionStyle".
enum class MaskStyle : quint8 { black = 0, mosaic = 1 };

// Whether the displayed image is a card presentation of the state, or the state itself.
enum class CardTheme : quint8 { light = 0, dark = 1, none = 2 };

// What the screen needs to draw committed shapes as vectors over the image before them.
struct ShapePresentation {
    QImage base;
    QList<ShapeAnnotation> shapes;
    QList<QRectF> rects;
};

// One editing state; copying it shares the images. Rectangles and points are image pixels,
// origin top-left. One undo entry is one state.
struct EditorState {
    QImage source;
    QList<QRectF> smartRects;
    MaskStyle smartStyle = MaskStyle::black;
    foundation::MaskColor smartMaskColor;
    QList<annotations::NoteAnnotation> notes;
    std::optional<ShapePresentation> shapePresentation;
    std::optional<annotations::WatermarkMark> watermark;

    // Flattens the state: notes, then smart masks, then the watermark, each pass into a fresh
    // bitmap; a pass with nothing to draw is skipped, so a plain state renders to source itself.
    // Throws PirkError ("图片过大或无法分配内存", "图像处理失败"). Does not change the state.
    QImage render() const;
};

// What the editor reports to its opener after every display change, and accepts back.
struct EditorSession {
    QImage original;
    EditorState state;
    CardTheme cardTheme = CardTheme::none;
};

// Images are compared by identity: the same pixels object, not equal pixels.
inline bool isSameImage(const QImage& a, const QImage& b)
{
    return a.cacheKey() == b.cacheKey();
}

} // namespace vq::editor

#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchLayout.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::editor {

// What opening the editor on a stitch hands over: the sources in stitch order (with their
// copies aligned for the direction, when the opener made them) and the settings it used.
struct StitchRequest {
    QList<QImage> images;
    QList<QImage> alignedImages;
    stitching::Direction direction = stitching::Direction::vertical;
    qint64 gapPx = 10;
    qint64 borderPx = 0;
    skin::StitchBackgroundColor backgroundColor = skin::StitchBackgroundColor::white();
    // Opened while the sources are still read and composed: images stay empty, picture is the
    // whole stitch drawn small and frames say where its items will lie (image pixels).
    QImage picture;
    QList<QRectF> frames;
};

// The editor's stitch state while stitch mode is on. Frames are image pixels, top left.
struct StitchDraft {
    QList<QImage> initialImages;
    QList<QImage> sourceImages;
    QList<QImage> alignedImages;
    QImage initialImage;
    stitching::Direction direction = stitching::Direction::vertical;
    qint64 gapPx = 10;
    qint64 borderPx = 0;
    skin::StitchBackgroundColor backgroundColor = skin::StitchBackgroundColor::white();
    QList<QRectF> itemFrames;
    // A live preview is shown that is not committed (settings unwritten, baseline unchanged).
    bool hasUncommittedDrag = false;
    // The reorder gesture.
    std::optional<int> dragOriginIndex;
    std::optional<int> draggingIndex;
    QPointF dragGrabOffset;
    QPointF dragStartWindowPoint;
    bool didDragReorder = false;
    bool didChangeOrder = false;
};

// A draft for the stitched image and its request (at least 2 images); the frames stay empty
// when the layout fails.
StitchDraft makeStitchDraft(const QImage& stitched, const StitchRequest& request);

} // namespace vq::editor

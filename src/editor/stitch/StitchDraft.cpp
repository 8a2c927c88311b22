/*
 * Turns a request into the state that stitch mode edits. The opening order and image are kept
 * beside the working copies, so that undo and cancel have something to return to.
 */
#include "editor/stitch/StitchDraft.h"

#include "editor/EditorLog.h"
#include "foundation/PirkError.h"
#include "stitching/StitchRendering.h"

#include <algorithm>

namespace vq::editor {

StitchDraft makeStitchDraft(const QImage& stitched, const StitchRequest& request)
{
    StitchDraft draft;
    draft.initialImages = request.images;
    draft.sourceImages = request.images;
    // Alignment depends only on the images and the direction: the opener's copies serve.
    draft.alignedImages = request.alignedImages.size() == request.images.size()
        ? request.alignedImages
        : alignStitchSources(request.images, request.direction);
    draft.initialImage = stitched;
    draft.direction = request.direction;
    // Out-of-range spacing is pulled to the nearest limit, so a gap of -5 becomes 0.
    draft.gapPx = std::clamp<qint64>(request.gapPx, 0, stitching::kMaxGap);
    draft.borderPx = std::clamp<qint64>(request.borderPx, 0, stitching::kMaxBorder);
    draft.backgroundColor = request.backgroundColor;
    // Sizes follow the order of the images, so frame i belongs to image i.
    QList<QSizeF> sizes;
    for (const QImage& image : request.images) {
        sizes.append(QSizeF(image.size()));
    }
    try {
        draft.itemFrames = stitching::layoutPlan(sizes, draft.direction, draft.gapPx, draft.borderPx).itemFrames;
    } catch (const foundation::PirkError& error) {
        // A failed layout is not fatal: the draft is still returned, with its images and settings.
        qCWarning(lcEditor) << "the stitch opened without item frames:" << error.message();
    }
    return draft;
}

} // namespace vq::editor

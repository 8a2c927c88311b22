#pragma once

#include "editor/tools/TwoPointTool.h"

namespace vq::editor {

// A tool that hides the rectangle between the press and the release point (solid or mosaic):
// the notes it covers are burned in under it, and the image before it is kept so that the
// mask's look can change later.
class MaskTool : public TwoPointTool {
public:
    using TwoPointTool::TwoPointTool;

    std::optional<ToolCommit> commit(const EditorState& state, const ToolStroke& stroke) const override;
    void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                     const QRectF& imageRect) const override;

protected:
    // image with the mask over rect (image pixels).
    virtual QImage masked(const QImage& image, const QRectF& rect, const foundation::MaskColor& colour) const = 0;
    // The mask's live look over canvasRect (canvas coordinates), under its outline.
    virtual void fillPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                             const QRectF& imageRect, const QRectF& canvasRect) const = 0;
};

} // namespace vq::editor

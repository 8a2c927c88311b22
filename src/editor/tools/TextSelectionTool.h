#pragma once

#include "editor/tools/TwoPointTool.h"

namespace vq::editor {

// Selects recognised text: the blocks found are shown, and a drag selects those it meets (the
// editor reads the finished gesture; nothing is drawn into the image).
class TextSelectionTool : public TwoPointTool {
public:
    using TwoPointTool::TwoPointTool;

    Qt::CursorShape cursor(bool canPan, bool panning) const override;
    bool previewsWithoutGesture() const override { return true; }
    void drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                     const QRectF& imageRect) const override;
};

} // namespace vq::editor

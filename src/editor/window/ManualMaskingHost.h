#pragma once

#include <QColor>
#include <QString>

namespace vq::editor {

class EditorDocument;

// What manual masking asks of the window it serves.
class ManualMaskingHost {
public:
    virtual ~ManualMaskingHost() = default;
    // The document masks are drawn into; none once the window let it go.
    virtual EditorDocument* maskDocument() const = 0;
    // Whether the masks' look may change now (not while recognition runs or once closed).
    virtual bool masksEditable() const = 0;
    // Manual masking starts or ends: the inspection tools end, a card shown gives way to the
    // image, an unfinished pen shape is let go.
    virtual void prepareMasking() = 0;
    // The colour panel is given up if it edits the mask colour (the mosaic has none).
    virtual void releaseMaskPanel() = 0;
    // New masks are drawn in this colour.
    virtual void showMaskColor(const QColor& colour) = 0;
    // The toolbar shows what changed.
    virtual void maskingChanged() = 0;
    virtual void maskingBadge(const QString& text, bool failure) = 0;
};

} // namespace vq::editor

#pragma once

#include "editor/window/ColorPanel.h"
#include "foundation/MaskColor.h"
#include "skin/menu/PirkMenuRow.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace vq::editor {

// What an annotation session asks of the window it serves (the editor's, the comparison's).
class AnnotationSessionHost {
public:
    virtual ~AnnotationSessionHost() = default;
    // The toolbar shows what changed.
    virtual void annotationChanged() = 0;
    virtual void annotationBadge(const QString& text) = 0;
    // A menu at the pointer; keepTyping: a note being typed gets the keyboard back after it.
    virtual void presentAnnotationMenu(skin::PirkMenuRows rows, bool keepTyping) = 0;
    // The keyboard back after a choice (canvasOnly: to the canvas even while a note is typed).
    virtual void refocusAfterChoice(bool canvasOnly) = 0;
    // Whether the colour panel may open now (not while recognition runs).
    virtual bool annotationEditable() const = 0;
    // The ink changed (a note being typed takes it where the window wants that).
    virtual void inkChanged(const QColor& ink) = 0;
    // The text colour and size new (or edited) notes take, and the image the sizes are for.
    virtual QColor noteTextColor() const = 0;
    virtual void setNoteTextColor(const QColor& colour, bool fromPanel) = 0;
    virtual double noteFontScale() const = 0;
    virtual void setNoteFontScale(double scale) = 0;
    virtual QSize noteImageSize() const = 0;
    // The masks' colour and style.
    virtual foundation::MaskColor maskColor() const = 0;
    virtual void chooseMaskColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel) = 0;
    virtual void chooseMosaicMasks() = 0;
    // The colour panel opened on the mask or was given up (a drag through it is one undo step).
    virtual void maskPanelReset() = 0;
    // A panel change for a target the window keeps itself (the watermark's, the stitch's).
    virtual void otherPanelColor(ColorPanelTarget target, const QColor& colour) = 0;
};

} // namespace vq::editor

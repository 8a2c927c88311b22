#pragma once

#include <QPointF>
#include <QString>

class QWidget;

namespace vq::editor {

// What the editor's output and redaction actions need of the window that shows the document.
class EditorActionHost {
public:
    virtual ~EditorActionHost() = default;
    // A badge; the failure tone also plays the failure sound.
    virtual void showOutcome(const QString& text, bool failure) = 0;
    // Applies or finishes drafts still open (watermark, note); false when one refused.
    virtual bool finishPendingEdits() = 0;
    // Recognition runs: only its own button and closing act.
    virtual bool recognizing() const = 0;
    virtual void setRecognizing(bool running) = 0;
    // The window a save dialog belongs to; none when the editor has no window (then no dialog).
    virtual QWidget* dialogParent() const = 0;
    // Where the share popup opens (global, y up): below the share button, else the toolbar.
    virtual QPointF shareAnchor() const = 0;
    // Manual masking, annotating and inspection end (a card is shown, recognition starts).
    virtual void leaveEditingModes() = 0;
    virtual void refreshToolbar() = 0;
};

} // namespace vq::editor

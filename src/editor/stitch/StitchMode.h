#pragma once

#include "editor/stitch/StitchDraft.h"
#include "skin/menu/PirkMenuRow.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QSizeF>

#include <functional>
#include <optional>

namespace vq::editor {

class StitchReorderOverlay;

// What stitch mode needs of its editor window.
class StitchModeHost {
public:
    virtual ~StitchModeHost() = default;
    // Shows a live preview: no history, no clipboard, the zoom kept.
    virtual void showTransient(const QImage& image) = 0;
    // Makes image the editor's new baseline and puts it on the clipboard; keepZoom false refits.
    virtual void rebase(const QImage& image, bool keepZoom) = 0;
    // Puts image on the clipboard; throws PirkError when refused.
    virtual void copy(const QImage& image) = 0;
    virtual void showBadge(const QString& text, bool failure) = 0;
    virtual void refreshToolbar() = 0;
    // A slider's value and title, and the colour button's swatch and title.
    virtual void setSlider(const QString& identifier, double value, const QString& title) = 0;
    virtual void setSwatch(const QColor& colour, const QString& title) = 0;
    virtual void presentMenu(skin::PirkMenuRows rows) = 0;
    virtual void dismissPopup() = 0;
    virtual void restoreFocus() = 0;
    virtual void openColorPanel(const QColor& colour) = 0;
    // Gives the shared colour panel up when it edits the background.
    virtual void releaseColorPanel() = 0;
    virtual void setCursor(std::optional<Qt::CursorShape> cursor) = 0;
    virtual void dismiss() = 0;
};

// The editor's stitch mode: the sources are composed again after every change of direction,
// gap, border, background or order. Live changes (sliders, colour panel, a reorder drag) only
// show; a commit writes the settings, reports them and makes the result the baseline. Main
// thread; image pixels, top left.
class StitchMode : public QObject {
    Q_OBJECT
public:
    // The host outlives the mode.
    StitchMode(StitchReorderOverlay* overlay, StitchModeHost& host);

    bool active() const { return m_draft.has_value(); }
    const std::optional<StitchDraft>& draft() const { return m_draft; }
    StitchReorderOverlay* overlay() const { return m_overlay; }

    // stitched is the composed image, or a stand-in of its size when request carries only the
    // picture and frames of a stitch still being composed (see composed()).
    void begin(const QImage& stitched, const StitchRequest& request);
    // Opened on a stitch still being composed: the overlay numbers the items, nothing else acts
    // but cancelling.
    bool composing() const { return m_draft && m_draft->sourceImages.isEmpty(); }
    // The composition arrived: image becomes the baseline (and goes to the clipboard) and the
    // mode works on request's sources from now on.
    void composed(const QImage& image, const StitchRequest& request);
    // A toolbar identifier while the mode is on: true when handled here; false when the mode
    // was left and the editor goes on with it.
    bool performToolbarAction(const QString& identifier);

    void setGap(qint64 value, bool announce, bool live);
    void setBorder(qint64 value, bool announce, bool live);
    void setDirection(stitching::Direction direction);
    void setBackgroundColor(const skin::StitchBackgroundColor& colour, bool announce, bool live);
    // Turns a live preview into a committed change (nothing when none is pending).
    void commitDrag();
    void finish();
    void cancel();
    // Another tool chosen: the stitch stays as the image, quietly.
    void leave();
    // Closing: a pending change is kept, the draft dropped.
    void endForClose();
    // Back to the opening order with the default spacing and white.
    void undo();

    // The canvas's pointer in stitch mode: press, drag or release (true when taken).
    bool handlePointer(QEvent::Type type, QPointF imagePoint, QPointF windowPoint);
    void hover(std::optional<QPointF> imagePoint);

    skin::PirkMenuRows gapMenuRows();
    skin::PirkMenuRows borderMenuRows();
    skin::PirkMenuRows colorMenuRows();
    // Copies the draft into the overlay (or deactivates it without one).
    void syncOverlay();
    // The overlay, and the toolbar's sliders and swatch (the stored values without a draft).
    void syncControls();

    // Logged when a stitch opened before its composition takes the composed image.
    static constexpr const char* kComposedLog = "stitch composed";
    // Set when the stitch came from the shelf: cancelling goes back to it (retractDropped, then
    // shelfStitchCancelled) and finishing closes the preview. Cleared once either happened.
    void setFromShelf(bool fromShelf) { m_fromShelf = fromShelf; }
    bool fromShelf() const { return m_fromShelf; }

Q_SIGNALS:
    // A commit stored the settings: the direction, gap and border (pixels) and background.
    void preferenceChanged(vq::stitching::Direction direction, qint64 gap, qint64 border,
                           const vq::skin::StitchBackgroundColor& background);
    // A stitch from the shelf was cancelled: the card the window would close onto goes away
    // first (retractDropped), then the shelf takes its stitch back.
    void retractDropped();
    void shelfStitchCancelled();

private:
    struct Composition;
    std::optional<Composition> compose(const QList<QImage>& aligned, stitching::Direction direction, qint64 gap,
                                       qint64 border, const skin::StitchBackgroundColor& colour);
    void installFrames(const QList<QRectF>& frames);
    void commitSettings(const QImage& image, bool keepZoom);
    void setSpacing(bool gap, qint64 value, bool announce, bool live);
    void refreshSpacingButton(bool gap, qint64 value);
    void refreshColorButton(const skin::StitchBackgroundColor& colour);
    void dropDraft();
    bool dragTo(QPointF imagePoint, QPointF windowPoint);
    bool release(QPointF imagePoint);

    StitchReorderOverlay* m_overlay;
    StitchModeHost& m_host;
    std::optional<StitchDraft> m_draft;
    QImage m_shown;
    bool m_fromShelf = false;
};

} // namespace vq::editor

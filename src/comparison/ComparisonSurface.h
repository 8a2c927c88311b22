#pragma once

#include "comparison/model/ComparisonGeometry.h"
#include "comparison/model/SynchronisedZoom.h"
#include "editor/EditorActionHost.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/tools/InkPalette.h"
#include "editor/window/AnnotationSessionHost.h"
#include "editor/window/ColorPanel.h"
#include "foundation/MaskColor.h"
#include "platform/ClockTask.h"
#include "skin/FlippedView.h"
#include "skin/toolbar/PillTooltip.h"
#include "skin/menu/PirkMenuRow.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QPushButton;

namespace vq::skin {
class HUDButton;
class HUDLabel;
class PillBar;
class PirkPopup;
} // namespace vq::skin

namespace vq::editor {
class AnnotationSession;
class ZoomControls;
class ZoomHintView;
} // namespace vq::editor

namespace vq::comparison {

class ComparisonPane;

// The content of the comparison window: a rounded card with one pane per image (two side by
// side, three or four in two rows), the zoom row, the sync checkbox and the close button above,
// the annotation pill below, the status badge and the pill's tooltip. One pane is active: the
// zoom keys, undo, redo, copy, save and the tools act on it. Each pane keeps its own undo and
// redo; every committed edit is one undo entry of its pane, reported through paneImageChanged
// and copied to the clipboard. Main thread.
class ComparisonSurface : public skin::FlippedView,
                          private editor::EditorActionHost,
                          private editor::AnnotationSessionHost {
    Q_OBJECT
public:
    explicit ComparisonSurface(const QList<QImage>& images, QWidget* parent = nullptr);
    ~ComparisonSurface() override;

    int paneCount() const { return int(m_panes.size()); }
    ComparisonPane& pane(int index) const { return *m_panes[size_t(index)]; }
    int activeIndex() const { return m_activeIndex; }
    // The toolbar identifier of the tool in use; empty while viewing.
    QString activeTool() const;
    SynchronisedZoom& zoomLink() { return *m_zoomLink; }
    editor::ZoomControls* zoom() const { return m_zoom; }
    editor::ZoomHintView* zoomHint() const { return m_zoomHint; }
    QCheckBox* syncBox() const { return m_sync; }
    QPushButton* closeButton() const { return m_closeButton; }
    skin::PillBar* pill() const { return m_pill; }
    skin::HUDLabel* badge() const { return m_badge; }
    skin::HUDLabel* tooltip() const { return m_tooltip; }
    skin::PirkPopup* popup() const { return m_popup.get(); }
    const editor::InkChoice& ink() const;
    const editor::StrokeScales& strokeScales() const;
    foundation::MaskColor maskColor() const override { return m_maskColor; }
    bool maskPanelUndoPushed() const { return m_maskPanelUndoPushed; }
    editor::ColorPanelTarget colorPanelTarget() const;

    // The dark look (the shelf's dark preference or the desktop's); restyles everything.
    void setDark(bool dark);
    bool dark() const { return m_dark; }

    // While a pane still waits for its decoded image (it shows a reduced picture), zooming and
    // panning work and every edit, copy and save waits.
    bool waitingForImages() const;
    // The decoded images, one per pane in order, take the stand-ins' places.
    void imagesDecoded(const QList<QImage>& images);

    // Lays the parts out now (the badge too).
    void layoutNow();
    void activatePane(int index);
    void showBadge(const QString& text, bool failure, int tone);

    // Keys: true when taken.
    bool handleKey(QKeyEvent* event);
    // Esc: a note draft, a stroke in progress, the tool, then the window, one at a time.
    void escape();
    void copyActiveImage();
    void saveActiveImage();

    // The active pane's history.
    void undo();
    void redo();
    void undoAll();

    // Zoom.
    void zoomBy(double factor);
    void fitPanes();
    void zoomToActualPixels();
    void setSync(bool on);

    // The pill and its actions.
    void refreshToolbar() override;
    void performTool(const QString& identifier);
    void setStrokeScale(const QString& tool, double scale);
    void cycleStrokeWidth(const QString& tool);
    void cycleNoteColor();
    void showStrokeWidthMenu(const QString& tool);
    void endColorPanel();

    // Shapes and masks.
    void commitStroke(const QList<QPointF>& points, editor::ToolId tool, const QColor& ink, int paneIndex);
    void setMaskStyle(bool mosaic);
    void setMaskColor(const foundation::MaskColor& colour, bool announce, bool fromPanel);

    // The picture of the window the closing motion shrinks: the card, every pane's image (its
    // reduced copy) where its viewport shows it, the labels and the bars.
    QImage motionPicture() const;

    // Closing: drafts settled, transient views hidden; then everything released.
    void prepareToClose();
    void teardown();

    // How the owner saves the item shown in pane index; throws PirkError or
    // platform::PlatformError. Unset: the editor's own save into the screenshot folder.
    void setImageSaver(std::function<QUrl(int index)> saver);

    // Logged once, with the pane count, when the window first painted its images.
    static constexpr const char* kFirstFrameLog = "comparison first frame";
    // Logged once every pane holds its decoded image.
    static constexpr const char* kDecodedLog = "comparison images decoded";

Q_SIGNALS:
    // The close button, Esc with nothing left to back out of, or the close key or tool.
    void dismissRequested();
    // A pane's new displayed image (the very image it opened with once back at the start).
    void paneImageChanged(int index, const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // EditorActionHost (the panes' save).
    void showOutcome(const QString& text, bool failure) override;
    bool finishPendingEdits() override;
    bool recognizing() const override { return false; }
    void setRecognizing(bool) override {}
    QWidget* dialogParent() const override;
    QPointF shareAnchor() const override { return {}; }
    void leaveEditingModes() override {}

    // AnnotationSessionHost (the pill's tools, shared by the panes; the notes' of the active one).
    void annotationChanged() override;
    void annotationBadge(const QString& text) override;
    void presentAnnotationMenu(skin::PirkMenuRows rows, bool keepTyping) override;
    void refocusAfterChoice(bool canvasOnly) override;
    bool annotationEditable() const override { return true; }
    void inkChanged(const QColor& ink) override;
    QColor noteTextColor() const override;
    void setNoteTextColor(const QColor& colour, bool fromPanel) override;
    double noteFontScale() const override;
    void setNoteFontScale(double scale) override;
    QSize noteImageSize() const override;
    void chooseMaskColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel) override;
    void chooseMosaicMasks() override;
    void maskPanelReset() override;
    void otherPanelColor(editor::ColorPanelTarget, const QColor&) override {}

    void wirePane(int index);
    ComparisonPane& active() const { return pane(m_activeIndex); }
    bool typing() const;
    void showZoom();
    void realignPanes();
    void applyOutcome(const std::optional<editor::EditorOutcome>& outcome);
    void restyle();
    void presentMenu(skin::PirkMenuRows rows, bool keepTyping);
    void refocus(bool canvasOnly);
    void hideTooltip();
    void toolHoverChanged(skin::HUDButton* button, bool hovering);
    void resetPillHover();
    void refreshStepper(skin::HUDButton* button);
    double strokeScale(const QString& tool) const;
    void logLayout() const;

    // The tools, ink and widths of the pill (made first, gone last).
    std::unique_ptr<editor::AnnotationSession> m_session;
    std::vector<std::unique_ptr<ComparisonPane>> m_panes;
    std::unique_ptr<SynchronisedZoom> m_zoomLink;
    editor::ZoomControls* m_zoom;
    editor::ZoomHintView* m_zoomHint;
    QCheckBox* m_sync;
    QPushButton* m_closeButton;
    skin::PillBar* m_pill;
    skin::HUDLabel* m_badge;
    skin::HUDLabel* m_tooltip;
    int m_activeIndex = 0;
    foundation::MaskColor m_maskColor;
    bool m_maskPanelUndoPushed = false;
    std::unique_ptr<skin::PirkPopup> m_popup;
    std::function<QUrl(int)> m_imageSaver;
    platform::ClockTask m_badgeDismiss;
    skin::PillTooltip m_tooltipHover{this, m_pill, m_tooltip};
    bool m_dark = false;
    // The look the card was last painted for (restyle repaints only what changed).
    std::optional<bool> m_styledDark;
    int m_styledActive = -1;
    bool m_tornDown = false;
    bool m_firstFrameLogged = false;
    // The decoded images are being placed: their panes' refreshes wait for one at the end.
    bool m_placingDecoded = false;
};

} // namespace vq::comparison

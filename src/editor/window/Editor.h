#pragma once

#include "editor/EditorActionHost.h"
#include "editor/EditorState.h"
#include "editor/inspect/EditorInspectionHost.h"
#include "editor/stitch/StitchDraft.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/tools/InkPalette.h"
#include "editor/window/AnnotationRestorePoint.h"
#include "editor/window/AnnotationSession.h"
#include "editor/window/ColorPanel.h"
#include "editor/window/EditorKeyRouter.h"
#include "editor/window/EditorKeyRouterHost.h"
#include "editor/window/EditorModes.h"
#include "editor/window/ManualMasking.h"
#include "editor/window/ManualMaskingHost.h"
#include "foundation/FeedbackEvent.h"
#include "inspection/SampleColor.h"
#include "skin/menu/PirkMenuRow.h"
#include "skin/FloatingWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vq::annotations {
class WatermarkOverlay;
} // namespace vq::annotations

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::editor {

class CanvasOverlays;
class EditorDocument;
class EditorInspection;
class EditorOutput;
class EditorNotes;
class PreviewSurface;
class SmartRedaction;
class StitchMode;
class Tool;
class WatermarkMode;

// What opening an editor takes. Rectangles are global y-up screen coordinates.
struct EditorOpenOptions {
    QImage image;
    QString hint;
    std::optional<QRectF> anchor; // where the image came from; chooses screen and place
    bool copyOnOpen = false;
    std::optional<QRectF> motionSource; // where the opening motion starts (a shelf card)
    double reservedHeight = 0;
    bool activate = true;
    std::optional<EditorSession> session;
    int hintTone = 0; // HUDLabel tone; 5 chooses it from the text
    std::optional<StitchRequest> stitch; // opens in stitch mode (2 images or more)
    // Set while the image is still being decoded: image is then a stand-in of the full size, and
    // this smaller picture is shown over the whole image until imageDecoded hands the image over.
    QImage reduced;
};

// One editor window: the image fitted in its preview surface, the toolbar of its mode, its keys
// and its closing. Reports edits and its closing to whoever opened it. Main thread.
class Editor : public QObject,
               private EditorActionHost,
               private AnnotationSessionHost,
               private EditorKeyRouterHost,
               private ManualMaskingHost,
               private EditorInspectionHost {
    Q_OBJECT
public:
    explicit Editor(EditorOpenOptions options, QObject* parent = nullptr);
    ~Editor() override;

    skin::FloatingWindow* window() const { return m_window; }
    PreviewSurface* surface() const { return m_surface; }
    EditorDocument* document() const { return m_document.get(); }
    // Save, save as, share and card copies (none once closed); the opener sets its callbacks.
    EditorOutput* output() const { return m_output.get(); }
    SmartRedaction* redaction() const { return m_redaction.get(); }
    EditorNotes* notes() const { return m_notes.get(); }
    WatermarkMode* watermarkMode() const { return m_watermark.get(); }
    // The stitch mode; its callbacks are the opener's.
    StitchMode* stitchMode() const { return m_stitch.get(); }
    // A window opened on a stitch still being composed takes the composed image and its sources.
    void stitchComposed(const QImage& image, const StitchRequest& request);
    bool closing() const { return m_closing; }
    bool annotating() const { return m_session->annotating(); }
    ToolId annotation() const { return m_session->tool(); }
    const StrokeScales& strokeScales() const { return m_session->strokeScales(); }
    InspectionMode inspectionMode() const;
    // The picker, text and ruler modes (null once the window closed).
    EditorInspection* inspection() const { return m_inspectionTools.get(); }
    bool manual() const { return m_masking.active(); }
    bool busy() const { return m_busy; }
    // Opened on a reduced picture, the image still on its way: nothing is edited, copied or
    // saved meanwhile; keys that need the image wait for it.
    bool waitingForImage() const { return m_waitingForImage; }
    // The decoded image of a window opened on a reduced picture (with the editing layers kept
    // for it, when there are any). The owner hears of no change: this is where editing starts.
    void imageDecoded(const QImage& image, const std::optional<EditorSession>& session = std::nullopt);
    // Smart redaction's recognition runs: only its own button and closing act meanwhile.
    void setBusy(bool busy);
    EditorModeInputs modeInputs() const;
    skin::ToolGroups toolbarGroups() const;

    // Brings the toolbar, the canvas tool and the window's size limits in line with the mode.
    void refreshToolbar() override;
    // A toolbar button's (or a menu's) action.
    void performToolbarAction(const QString& identifier);
    // The window's keys, routed to the modes, the session and the commands.
    EditorKeyRouter& keys() { return *m_keys; }
    // The watermark mode from the toolbar's "wm": other tool modes end, the draft starts.
    void beginWatermarkMode();

    // A finished canvas gesture (the canvas's onCommit).
    void commitCanvasStroke(const QList<QPointF>& points, ToolId tool, const QColor& ink);
    // Leaves annotate mode giving up every change made in it (image, history, clipboard).
    void abandonAnnotation();
    // A click on the shape tool already in use: its next stroke width.
    void cycleStrokeScale(ToolId tool);
    void setStrokeScale(ToolId tool, double scale);
    const InkChoice& ink() const { return m_session->ink(); }
    // A palette colour (custom off; the index is kept) or a colour from the panel (custom on).
    void setInkColor(const QColor& colour, qsizetype index, bool custom);

    // The pop-up menus, at the pointer; one open at a time.
    void showMaskColorMenu();
    void showMaskStyleMenu();
    void showInkColorMenu();
    void showStrokeMenu(ToolId tool);
    void showNoteSizeMenu();
    void showNoteColorMenu();
    void showOptionsMenu();
    skin::PirkPopup* popup() const { return m_popup.get(); }
    // The shared colour panel, claimed for a target or given up.
    void openColorPanel(ColorPanelTarget target, const QColor& colour);
    void detachColorPanel();
    ColorPanelTarget colorPanelTarget() const;
    // After a choice: the window in front, the keyboard on the canvas.
    void restoreFocus();

    void copy();
    void save();
    void saveAs();
    void undo();
    void redo();
    // Closing with motion (into the card onRetract names); twice closes once.
    void dismiss();
    // Closing at once, without motion (another editor opens, a capture is delivered).
    void prepareToClose();
    // After a display change: the window back on its screen.
    void keepWindowOnScreen();

    // Where a closing window moves to (a card), asked when it closes; none, or none set, closes
    // in place.
    void setRetractTarget(std::function<std::optional<QRectF>()> target);

Q_SIGNALS:
    // The edited image and the whole session after an edit (not for the image it opened with);
    // neither is told once the window closes.
    void imageChanged(const QImage& image);
    void sessionChanged(const EditorSession& session);
    // The window has closed (once).
    void closed();
    // A colour picked and a measurement copied in the inspection modes (pixels, scale 1).
    void colorSampled(const inspection::SampleColor& colour);
    void measurementCaptured(double width, double height, double distance, double scale);

public:
    // Logs the first frame painted with the image, once (tests and benchmarks wait for it).
    static constexpr const char* kFirstFrameLog = "editor first frame";
    // Logged once the image itself is in place (at once when the window opened with it).
    static constexpr const char* kImageReadyLog = "editor image ready";

private:
    // EditorActionHost.
    void showOutcome(const QString& text, bool failure) override;
    bool finishPendingEdits() override;
    bool recognizing() const override { return m_busy; }
    void setRecognizing(bool running) override { setBusy(running); }
    QWidget* dialogParent() const override;
    QPointF shareAnchor() const override;
    void leaveEditingModes() override;

    // AnnotationSessionHost.
    void annotationChanged() override;
    void annotationBadge(const QString& text) override;
    void presentAnnotationMenu(skin::PirkMenuRows rows, bool keepTyping) override;
    void refocusAfterChoice(bool canvasOnly) override;
    bool annotationEditable() const override;
    void inkChanged(const QColor& ink) override;
    QColor noteTextColor() const override;
    void setNoteTextColor(const QColor& colour, bool fromPanel) override;
    double noteFontScale() const override;
    void setNoteFontScale(double scale) override;
    QSize noteImageSize() const override;
    foundation::MaskColor maskColor() const override;
    void chooseMaskColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel) override;
    void chooseMosaicMasks() override;
    void maskPanelReset() override;
    void otherPanelColor(ColorPanelTarget target, const QColor& colour) override;

    // EditorKeyRouterHost.
    bool keysClosed() const override { return m_closed; }
    bool keysBusy() const override { return m_busy; }
    bool keysWaitForImage() const override { return m_waitingForImage; }
    void keyBadge(const QString& text) override { showOutcome(text, false); }
    void endAnnotating() override;
    void keyToolbarAction(const QString& identifier) override { performToolbarAction(identifier); }
    void keyCopy() override { copy(); }
    void keyUndo() override { undo(); }
    void keyRedo() override { redo(); }
    void keySave() override { save(); }
    void keySaveAs() override { saveAs(); }
    void keyClose() override { dismiss(); }

    // ManualMaskingHost.
    EditorDocument* maskDocument() const override { return m_document.get(); }
    bool masksEditable() const override { return !m_busy && !m_closed; }
    void prepareMasking() override;
    void releaseMaskPanel() override;
    void showMaskColor(const QColor& colour) override;
    void maskingChanged() override { refreshToolbar(); }
    void maskingBadge(const QString& text, bool failure) override { showOutcome(text, failure); }

    // EditorInspectionHost.
    void inspectionBadge(const QString& text, bool failure) override { showOutcome(text, failure); }
    void inspectionChanged() override { refreshToolbar(); }
    bool inspectionClosing() const override { return m_closing; }
    QImage inspectedImage() const override;

    void buildWindow(const EditorOpenOptions& options);
    void placeWindow(const EditorOpenOptions& options);
    void wire();
    void wireInspection();
    // The note editing and the watermark mode, with their views over the canvas.
    void buildNotesAndWatermark();
    void buildStitchMode(const EditorOpenOptions& options);
    void copyDisplayed(bool showBadge);
    void finishClose();
    void releaseResources();
    void exitInspection();
    void showSliderValue(const QString& identifier, double value, const QString& title);
    void notBuilt(const QString& identifier) const;
    // A tool's own button: the tool chosen, or its stroke scale stepped when it is chosen already.
    void chooseToolbarTool(const Tool& chosen);
    void enterAnnotate(ToolId tool);
    void selectShapeTool(ToolId tool);
    void refreshCurrentState();
    // Shows displayed as the base and the overlays (shapes, notes less excluded, mask patches),
    // or displayed alone; again only when what decides it changed.
    void refreshPresentation(const QImage& displayed, const std::optional<QUuid>& excluded = std::nullopt);
    // The note interaction's restore: the displayed image and every note shown again.
    void restoreNotePresentation();
    void presentMenu(skin::PirkMenuRows rows, bool compact);
    void playUnlessPlayed(quint64 before, foundation::FeedbackEvent event);
    void wireToolbarControls();
    // At debug level: where the image and each toolbar button lie in the window (the end-to-end
    // tests click and drag there).
    void logLayout() const;

    // The tool, ink, widths and their menus (made first, gone last).
    std::unique_ptr<AnnotationSession> m_session;
    std::unique_ptr<EditorDocument> m_document;
    QPointer<skin::FloatingWindow> m_window;
    PreviewSurface* m_surface = nullptr; // owned by the window
    bool m_closing = false;
    bool m_closed = false;
    std::function<std::optional<QRectF>()> m_retractTarget;
    std::unique_ptr<EditorInspection> m_inspectionTools;
    bool m_busy = false;
    bool m_waitingForImage = false;
    // Whether this window holds bitmap recycling on (from its opening to its release).
    bool m_recyclesBitmaps = false;
    std::optional<double> m_autoExpandedFromWidth;
    std::optional<double> m_lastAutoExpandedWidth;
    bool m_firstFrameLogged = false;
    AnnotationRestorePoint m_restorePoint;
    ManualMasking m_masking{static_cast<ManualMaskingHost&>(*this)};
    std::unique_ptr<skin::PirkPopup> m_popup;
    std::unique_ptr<EditorOutput> m_output;
    std::unique_ptr<SmartRedaction> m_redaction;
    std::unique_ptr<EditorNotes> m_notes;
    QPointer<CanvasOverlays> m_overlays; // owned by the canvas
    // What the presentation was last decided from, and the base it gave the canvas.
    struct PresentationKey {
        qint64 displayed = 0;
        CardTheme cardTheme = CardTheme::none;
        bool inspecting = false;
        bool watermarkDraft = false;
        std::optional<QUuid> excluded;
        std::optional<qint64> base;
        bool operator==(const PresentationKey&) const = default;
    };
    std::optional<PresentationKey> m_presented;
    // The modes' hosts: they outlive the modes.
    class WatermarkHost;
    class StitchHost;
    std::unique_ptr<WatermarkHost> m_watermarkHost;
    std::unique_ptr<StitchHost> m_stitchHost;
    std::unique_ptr<WatermarkMode> m_watermark;
    std::unique_ptr<StitchMode> m_stitch;
    // Made once the modes are: it reaches them.
    std::unique_ptr<EditorKeyRouter> m_keys;
};

} // namespace vq::editor

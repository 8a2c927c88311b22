/*
 * Turns Qt key events into editor commands and carries them out. A key press is offered to the
 * notes first, then reduced to an EditorKeyPress, matched against a snapshot of the window's modes
 * by editorKeyDown, and the resulting action is run on a mode, the viewport or the host. Esc goes
 * through cancel, which undoes a single layer per call. The one piece of changing state is
 * m_keyAfterDecode, a key press held until imageArrived replays it. Actions use mode pointers
 * without testing them, relying on the snapshot to report a missing mode as inactive.
 */
#include "editor/window/EditorKeyRouter.h"

#include "editor/EditorLog.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/notes/EditorNotes.h"
#include "editor/stitch/StitchMode.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/window/AnnotationSession.h"
#include "editor/window/EditorKeyRouterHost.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/ManualMasking.h"
#include "editor/window/PreviewSurface.h"
#include "editor/window/ZoomControls.h"
#include "annotations/NoteInteraction.h"
#include "annotations/WatermarkOverlay.h"
#include "foundation/Localized.h"

#include <QKeyEvent>

#include <utility>

namespace vq::editor {

namespace {

// X key codes of the I, T and R keys (evdev + 8): the letters work by place on any layout.
constexpr quint32 kScanI = 31;
constexpr quint32 kScanT = 28;
constexpr quint32 kScanR = 27;

} // namespace

// The target pointers are copied, not owned. The session and the surface are used without a null
// test and must be set; the other targets may be null.
EditorKeyRouter::EditorKeyRouter(EditorKeyRouterHost& host, const EditorKeyTargets& targets)
    : m_host(host), m_targets(targets)
{
}

EditorKeyPress EditorKeyRouter::keyPress(const QKeyEvent* event)
{
    EditorKeyPress press;
    press.key = event->key();
    // Qt's codes for printable keys equal their ASCII values, with letters in upper case: 0x43
    // gives "c". Taking the key and not the event's text matters because Ctrl+C would give a
    // control character as text.
    if (press.key >= 0x20 && press.key < 0x7f) {
        press.characters = QString(QChar(press.key)).toLower();
    }
    // On a layout whose letter at this place is not ASCII, characters stays empty and the scan
    // code alone identifies the key.
    switch (event->nativeScanCode()) {
    case kScanI:
        press.physical = QLatin1Char('i');
        break;
    case kScanT:
        press.physical = QLatin1Char('t');
        break;
    case kScanR:
        press.physical = QLatin1Char('r');
        break;
    default:
        break;
    }
    const Qt::KeyboardModifiers m = event->modifiers();
    press.shift = m & Qt::ShiftModifier;
    press.ctrl = m & Qt::ControlModifier;
    press.alt = m & Qt::AltModifier;
    press.meta = m & Qt::MetaModifier;
    return press;
}

EditorKeyContext EditorKeyRouter::context() const
{
    EditorKeyContext context;
    context.annotating = m_targets.session->annotating();
    // editorKeyDown and cancelStep compare this as a bare number, so the enumerators' values must
    // stay in step with them. none has to be 0: otherwise cancelStep would choose the inspection
    // step with no inspection to exit.
    context.inspectionMode = int(m_targets.inspection ? m_targets.inspection->mode() : InspectionMode::none);
    context.watermarkDraft = m_targets.watermark && m_targets.watermark->active();
    context.spacePreview = m_targets.watermark && m_targets.watermark->overlay()->flags().spacePreview;
    context.stitchDraft = m_targets.stitch && m_targets.stitch->active();
    return context;
}

bool EditorKeyRouter::handleKeyDown(QKeyEvent* event)
{
    const AnnotationSession& session = *m_targets.session;
    // The note comes before the shortcuts, so a letter typed into it does not start a tool. The
    // second argument tells it whether the note tool is the one in use.
    if (!m_host.keysClosed() && m_targets.notes && !m_host.keysBusy()
        && m_targets.notes->interaction().handleKey(event, session.annotating() && session.tool() == ToolId::note)) {
        return true;
    }
    return handleKey(keyPress(event));
}

bool EditorKeyRouter::handleKeyUp(QKeyEvent* event)
{
    editor::EditorKeyContext context;
    context.spacePreview = m_targets.watermark && m_targets.watermark->overlay()->flags().spacePreview;
    // Anything but none means Space was released while the preview was on, which also proves that
    // the watermark target is set.
    if (editor::editorKeyUp(keyPress(event), context) == EditorKeyAction::none) {
        return false;
    }
    m_targets.watermark->overlay()->setSpacePreview(false);
    m_targets.surface->layoutNow();
    return true;
}

void EditorKeyRouter::imageArrived()
{
    // The slot is emptied before the key is handled, so a key that has to wait again can be stored
    // anew without being wiped. The action is worked out afresh from the modes at this moment, not
    // those at the time of the press.
    if (const auto press = std::exchange(m_keyAfterDecode, std::nullopt)) {
        handleKey(*press);
    }
}

void EditorKeyRouter::zoomToFit()
{
    ImageViewport* viewport = m_targets.surface->viewport();
    viewport->fitToWindow();
    // A refit to the same magnification reports nothing; the label shows it anyway.
    m_targets.surface->zoom()->setPercent(viewport->pixelZoom());
    qCInfo(lcEditor).noquote() << "editor zoom" << m_targets.surface->zoom()->percentText() << "fit";
}

void EditorKeyRouter::cancel()
{
    editor::CancelContext context;
    context.stitchDraft = m_targets.stitch && m_targets.stitch->active();
    context.watermarkDraft = m_targets.watermark && m_targets.watermark->active();
    context.noteBusy =
        m_targets.notes && m_targets.notes->interaction().mode() != annotations::NoteInteraction::Mode::idle;
    context.inspectionMode = int(m_targets.inspection ? m_targets.inspection->mode() : editor::InspectionMode::none);
    ImageCanvas* canvas = m_targets.surface->canvas();
    context.unfinishedStroke = !canvas->points().isEmpty();
    context.annotating = m_targets.session->annotating();
    context.manual = m_targets.masking && m_targets.masking->active();
    // A flag taken from an optional mode is true only when its pointer is set, so the matching
    // case can use that pointer directly.
    switch (editor::cancelStep(context)) {
    case CancelStep::stitch:
        // One Esc keeps the settings and closes.
        m_targets.stitch->endForClose();
        m_host.keyClose();
        return;
    case CancelStep::watermark:
        m_targets.watermark->cancel();
        return;
    case CancelStep::noteDraft:
        m_targets.notes->interaction().cancelDraft();
        return;
    case CancelStep::inspection:
        m_targets.inspection->exit(true);
        m_host.keyBadge(foundation::localized(QStringLiteral("已退出工具")));
        return;
    case CancelStep::stroke:
        canvas->resetPenSnap();
        // Clearing the points is what makes unfinishedStroke false, letting the next cancel reach
        // the layer below.
        canvas->setPoints({});
        m_host.keyBadge(foundation::localized(QStringLiteral("已取消这一笔")));
        return;
    case CancelStep::annotate:
        // The edits made in annotate mode stay.
        m_host.endAnnotating();
        m_host.keyBadge(foundation::localized(QStringLiteral("已退出标注")));
        return;
    case CancelStep::manual:
        m_targets.masking->cancel();
        return;
    case CancelStep::close:
        m_host.keyClose();
        return;
    }
}

bool EditorKeyRouter::handleKey(const EditorKeyPress& press)
{
    if (m_host.keysClosed()) {
        return false;
    }
    ImageViewport* viewport = m_targets.surface->viewport();
    const EditorKeyAction action = editorKeyDown(press, context());
    editor::StitchMode* stitch = m_targets.stitch;
    // Such keys count as taken although nothing happens. A key with no action still goes on to the
    // switch and is reported as not taken.
    if (stitch && stitch->composing() && action != EditorKeyAction::none && action != EditorKeyAction::cancel) {
        return true; // nothing acts on a stitch still being composed but leaving it
    }
    // Ctrl+C during decoding copies when the image arrives; Ctrl+S pressed after it takes its
    // place, and only the save happens.
    if (m_host.keysWaitForImage() && !editor::keyWorksWithoutImage(action)) {
        // Taken now, done once the image is there (the last such key counts).
        m_keyAfterDecode = press;
        return true;
    }
    switch (action) {
    case EditorKeyAction::none:
        return false;
    case EditorKeyAction::swallow:
        return true;
    case EditorKeyAction::finishStitch:
        stitch->finish();
        return true;
    case EditorKeyAction::applyWatermark:
        m_targets.watermark->apply();
        return true;
    case EditorKeyAction::spacePreviewOn:
        m_targets.watermark->overlay()->setSpacePreview(true);
        m_targets.surface->layoutNow();
        return true;
    case EditorKeyAction::cancel:
        cancel();
        return true;
    case EditorKeyAction::done:
        m_host.keyToolbarAction(QStringLiteral("done"));
        return true;
    case EditorKeyAction::copyHoveredColor:
    case EditorKeyAction::copyRulerMeasurement:
    case EditorKeyAction::copyAllText:
        // The three copies share one call that is not told which was chosen, so the inspection has
        // to go by its own current mode.
        m_targets.inspection->returnInMode();
        return true;
    case EditorKeyAction::selectAllText:
        m_targets.inspection->selectAllRecognizedText();
        return true;
    case EditorKeyAction::copyAndClose:
        m_host.keyCopy();
        m_host.keyClose();
        return true;
    case EditorKeyAction::picker:
        m_host.keyToolbarAction(editor::toolbarId(ToolId::picker));
        return true;
    case EditorKeyAction::text:
        m_host.keyToolbarAction(editor::toolbarId(ToolId::textSelection));
        return true;
    case EditorKeyAction::ruler:
        m_host.keyToolbarAction(editor::toolbarId(ToolId::ruler));
        return true;
    case EditorKeyAction::zoomIn:
        viewport->setZoom(viewport->magnification() * 1.25, std::nullopt, true);
        return true;
    case EditorKeyAction::zoomOut:
        viewport->setZoom(viewport->magnification() / 1.25, std::nullopt, true);
        return true;
    case EditorKeyAction::fit:
        zoomToFit();
        return true;
    case EditorKeyAction::actualPixels: {
        // Scale 2 gives a magnification of 0.5 and scale 1.5 about 0.667. Anything up to 1.01 uses
        // 1, so a scale of zero is never divided by.
        const double s = viewport->backingScale();
        viewport->setZoom(s > 1.01 ? 1 / s : 1, std::nullopt, true);
        return true;
    }
    case EditorKeyAction::undo:
        m_host.keyUndo();
        return true;
    case EditorKeyAction::redo:
        m_host.keyRedo();
        return true;
    case EditorKeyAction::copy:
        m_host.keyCopy();
        return true;
    case EditorKeyAction::save:
        m_host.keySave();
        return true;
    case EditorKeyAction::saveAs:
        m_host.keySaveAs();
        return true;
    case EditorKeyAction::close:
        m_host.keyClose();
        return true;
    }
    // Every case above returns. Leaving out a default lets the compiler warn when a new action has
    // no case.
    return false;
}

} // namespace vq::editor

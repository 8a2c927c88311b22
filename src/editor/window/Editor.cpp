/*
 * Runs one editor window from opening to closing: it builds the document, session, surface and
 * modes, and joins them with signals and weak callbacks. A toolbar press enters at
 * performToolbarAction, changes a mode or the document, and commonly ends in refreshToolbar, which
 * derives buttons, canvas tool and window size from one EditorModeInputs snapshot. Document
 * changes return through displayChanged to the canvas and to refreshPresentation. The flags
 * m_waitingForImage, m_busy, m_closing and m_closed decide what may still run. Closing sets
 * m_closed before the document is released, so callbacks that can arrive late test that flag or
 * the pointer they need.
 */
#include "editor/window/Editor.h"

#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/EditorStatePresentation.h"
#include "editor/ImageMemory.h"
#include "editor/SmartRedaction.h"
#include "editor/output/EditorOutput.h"
#include "editor/canvas/CanvasOverlays.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/notes/EditorNotes.h"
#include "editor/tools/ShapeDrawing.h"
#include "editor/tools/StrokeWidths.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/window/EditorGeometry.h"
#include "editor/window/EditorMenus.h"
#include "editor/window/EditorToolbarAction.h"
#include "editor/window/EditorWindowSettings.h"
#include "editor/window/EditorStitchHost.h"
#include "editor/window/EditorWatermarkHost.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewMotion.h"
#include "editor/window/PreviewSurface.h"
#include "editor/window/ZoomControls.h"
#include "editor/stitch/StitchMode.h"
#include "editor/stitch/StitchReorderOverlay.h"
#include "editor/watermark/WatermarkMode.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePresets.h"
#include "annotations/NoteSettings.h"
#include "annotations/WatermarkOverlay.h"
#include "annotations/WatermarkSettings.h"
#include "foundation/AppFeedback.h"
#include "foundation/BlankPixelImage.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/ScreenLookup.h"
#include "foundation/Weakly.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Preferences.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <malloc.h>

#include <utility>

namespace vq::editor {

namespace {

// Screen frames, anchors and the geometry helpers work in coordinates whose y axis points up. A
// rectangle passes through here just before it reaches a widget or a window motion; one passed on
// unconverted would land at a mirrored height.
QRectF toQt(const QRectF& yUp)
{
    return platform::GlobalCoordinates::current().rectToQt(yUp);
}

// The inverse of toQt. Window geometry goes through it before the fitting helpers see it, and
// their answer returns through toQt.
QRectF fromQt(const QRectF& qt)
{
    return platform::GlobalCoordinates::current().rectFromQt(qt);
}

} // namespace

// The order of the steps is part of the contract. The document comes before the output and the
// redaction, which refer to it; the window comes before wire(), which connects the surface; the
// notes, watermark and stitch exist before the key router takes their pointers. Of the host
// interfaces, the session gets this object first, while the other members are still unset.
Editor::Editor(EditorOpenOptions options, QObject* parent)
    : QObject(parent), m_session(std::make_unique<AnnotationSession>(static_cast<AnnotationSessionHost&>(*this)))
{
    platform::service<platform::Preferences>().remove(EditorWindowSettings::legacyRedactionColorKey);
    // Paired with BitmapRecycling::end() in releaseResources. m_recyclesBitmaps records that the
    // end is still owed, so the pair stays balanced.
    BitmapRecycling::begin();
    m_recyclesBitmaps = true;
    m_document = std::make_unique<EditorDocument>(options.image, foundation::copyImageToPasteboard, options.session);
    EditorActionHost& host = *this;
    m_output = std::make_unique<EditorOutput>(*m_document, host);
    m_redaction = std::make_unique<SmartRedaction>(*m_document, host);
    // Creates m_window and m_surface, which the steps from here on use without a null test.
    buildWindow(options);
    // The first edits of a large image find their bitmaps' memory ready, written once the first
    // frame is on the screen: writing 66 MB of fresh pages beside the opening of a 4K capture
    // held its first frame back by about 10 ms.
    m_surface->canvas()->afterNextFrame([this, size = options.image.size()] {
        // Queued once more, so that the preparation runs from the event loop and not inside the
        // frame callback. With this object as the context, Qt drops the call if the editor is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [size] { BitmapRecycling::prepare(size, BitmapRecycling::kKept); }, Qt::QueuedConnection);
    });
    wire();
    buildNotesAndWatermark();
    buildStitchMode(options);
    // The router keeps plain pointers to these parts, so it is made after all of them. The key
    // handlers set in wire() are already installed by now; they test m_keys and answer false until
    // this line has run.
    m_keys = std::make_unique<EditorKeyRouter>(static_cast<EditorKeyRouterHost&>(*this),
                                               EditorKeyTargets{m_session.get(), m_surface, m_notes.get(),
                                                                m_inspectionTools.get(), m_watermark.get(),
                                                                m_stitch.get(), &m_masking});
    // A reduced picture means that the full image is still being decoded. The flags are set
    // directly and not through setBusy, because the refreshToolbar just below brings the buttons
    // in line anyway.
    if (!options.reduced.isNull()) {
        m_waitingForImage = true;
        m_busy = true;
        m_document->setBusy(true);
    }
    refreshToolbar();
    // Comes after refreshToolbar, which may fit the window to its toolbar, so the geometry chosen
    // here is the one that stands.
    placeWindow(options);
    m_surface->layoutNow();
    // Without activate, neither the opening motion nor the move of the keyboard focus takes place
    // here.
    if (options.activate) {
        std::optional<QRectF> source;
        if (options.motionSource) {
            source = toQt(*options.motionSource);
        }
        previewmotion::open(m_window, source);
        m_surface->canvas()->setFocus();
    }
    // A failed copy does not stop the opening. Its message takes the badge that the hint would
    // have used, and the return skips the hint and the closing log lines.
    if (options.copyOnOpen) {
        try {
            m_document->copyToPasteboard(m_document->displayed());
        } catch (const foundation::PirkError& error) {
            qCWarning(lcEditor) << "copy on open failed:" << error.message();
            m_surface->showBadge(error.message(), true, 5);
            return;
        }
    }
    if (!options.hint.isEmpty()) {
        m_surface->showBadge(options.hint, false, options.hintTone);
    }
    qCInfo(lcEditor) << "editor opened" << options.image.size() << "window" << m_window->geometry();
    if (!m_waitingForImage) {
        qCInfo(lcEditor) << kImageReadyLog << options.image.size();
    }
}

// Takes the full image for an editor that was opened on a reduced picture. It acts at most once,
// because the waiting flag is cleared on success. A null image, a closed editor or a call without
// a wait changes nothing.
void Editor::imageDecoded(const QImage& image, const std::optional<EditorSession>& session)
{
    if (!m_waitingForImage || m_closed || image.isNull()) {
        return;
    }
    // Cleared before anything is shown: refreshPresentation returns early while this flag is set,
    // so the decoded image would otherwise not be presented below.
    m_waitingForImage = false;
    // The decoded image is where editing starts, not an edit: the owner hears of nothing.
    m_document->rebaseUnreported(image, session);
    // The stand-in's picture gives way to the image (or to its base under the overlays).
    m_presented.reset();
    refreshPresentation(m_document->displayed());
    // Also refreshes the toolbar, which enables the buttons that were held back during the wait.
    setBusy(false);
    qCInfo(lcEditor) << kImageReadyLog << image.size();
    // The router hears last, when the document holds the real image and is no longer busy.
    m_keys->imageArrived();
}

// An editor that was not closed before goes through the whole closing here, without motion, and so
// emits closed() from inside the destructor. The window has no parent to delete it, which is why
// it is deleted by hand; deleting a null pointer does nothing.
Editor::~Editor()
{
    if (!m_closed) {
        prepareToClose();
    }
    m_popup.reset();
    delete m_window.data();
}

// Makes the window and the surface inside it. The window is created without a parent and stays
// owned by the editor, while the surface belongs to the window and goes with it.
void Editor::buildWindow(const EditorOpenOptions& options)
{
    m_window = new skin::FloatingWindow;
    m_window->setWindowTitle(QStringLiteral("Vorquell"));
    m_window->setObjectName(QStringLiteral("vorquell-editor"));
    // Rounded corners need a compositor; without one the window is a plain opaque rectangle.
    if (platform::service<platform::Compositing>().running()) {
        m_window->setAttribute(Qt::WA_TranslucentBackground);
    }
    // A picture over a stand-in is shown from the first frame, and the stand-in is never reduced.
    std::optional<QImage> presentationBase;
    // The reduced picture wins over the stitch's picture when both are given. With neither, the
    // base stays empty and the surface starts on the image itself.
    if (!options.reduced.isNull()) {
        presentationBase = options.reduced;
    } else if (options.stitch && !options.stitch->picture.isNull()) {
        presentationBase = options.stitch->picture;
    }
    m_surface = new PreviewSurface(options.image, m_window, std::move(presentationBase));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    const auto& preferences = platform::service<platform::Preferences>();
    // Either source is enough for dark: the setting can turn the window dark on a light desktop,
    // but switching it off does not make the window light on a dark one.
    m_surface->setDark(platform::readSetting(preferences, EditorWindowSettings::darkWindow)
                       || platform::service<platform::DesktopAppearance>().prefersDark());
}

// Works from the outside in: the anchor picks the screen, the screen gives the usable area, the
// image is fitted to that area, and the toolbar's groups widen the content if they need to. The
// values stay in y-up coordinates until toQt.
void Editor::placeWindow(const EditorOpenOptions& options)
{
    const platform::ScreenRef screen = foundation::screenForRect(options.anchor);
    // With no screen found, the area helper gets no frame and a scale factor of 2, and decides the
    // area by itself.
    const EditorArea area = editorArea(screen ? std::optional<QRectF>(screen->visibleFrame) : std::nullopt,
                                       screen ? screen->backingScaleFactor : 2.0, options.reservedHeight);
    const QSizeF fitted = fittedImageSize(options.image.size(), area);
    const skin::ToolGroups groups = toolbarGroups();
    const QSizeF size = editorContentSize(fitted, groups, area);
    const QPointF origin = placeEditorWindow(size, area.area, options.anchor);
    const QRectF frame = toQt(QRectF(origin, size));
    m_window->setGeometry(frame.toRect());
    // The minimum lets the toolbar show in full but stays within the area. A toolbar of 700 in an
    // area 1200 wide gives min(732, 1184) = 732; in an area 700 wide it gives min(732, 684) = 684.
    // The height is 240 at least in both cases.
    m_window->setMinimumSize(
        QSize(int(std::min(skin::toolbarPreferredWidth(groups) + 32, area.area.width() - 16)), 240));
}

// Connects the window, canvas, viewport and document. It runs after buildWindow and before the
// notes, watermark and stitch are built. Slots of one signal run in the order they were connected,
// so a connection added here comes before those modes' own.
void Editor::wire()
{
    // The window can outlive a router or be asked for keys before there is one. In both cases, and
    // when the editor is gone, the answer is false.
    m_window->onKey = vq::foundation::weaklyOr(*this, false, [](Editor& editor, QKeyEvent* event) {
        return editor.m_keys && editor.m_keys->handleKeyDown(event);
    });
    m_window->onKeyUp = vq::foundation::weaklyOr(*this, false, [](Editor& editor, QKeyEvent* event) {
        return editor.m_keys && editor.m_keys->handleKeyUp(event);
    });
    connect(m_surface, &PreviewSurface::dismissRequested, this, &Editor::dismiss);
    ImageCanvas* canvas = m_surface->canvas();
    connect(canvas, &ImageCanvas::focusRequested, this, [this] {
        if (m_window) {
            m_window->activateWindow();
            m_surface->canvas()->setFocus();
        }
    });
    // Outside text selection a right click takes the same way as the router's cancel, so what it
    // leaves depends on the mode that is active.
    connect(canvas, &ImageCanvas::rightClicked, this, [this] {
        if (inspectionMode() == InspectionMode::text) {
            m_inspectionTools->copySelectedText(); // a right click copies the selection
        } else {
            m_keys->cancel();
        }
    });
    wireInspection();
    connect(canvas, &ImageCanvas::committed, this, &Editor::commitCanvasStroke);
    // The sound plays even while the window closes; the badge only while it is open.
    connect(canvas, &ImageCanvas::penShapeSnapped,
            [] { foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust); });
    connect(canvas, &ImageCanvas::penShapeSnapped, this, [this](const QString& name) {
        if (!m_closed) {
            showOutcome(foundation::localized(QStringLiteral("已规整为{0} · 继续拖动可调整大小"), {name}), false);
        }
    });
    // Undo and redo change what lies on the image, so the masking mode and the pen's snap state
    // are both told, and neither carries on from a stroke the step may have taken away.
    connect(m_document.get(), &EditorDocument::historyStepped, this, [this] {
        m_masking.historyStepped();
        m_surface->canvas()->resetPenSnap();
    });
    // Paints before the window is visible are passed over, and the flag lets the first frame be
    // logged one time per editor.
    connect(canvas, &ImageCanvas::painted, this, [this] {
        if (!m_firstFrameLogged && m_window && m_window->isVisible()) {
            m_firstFrameLogged = true;
            qCInfo(lcEditor) << kFirstFrameLog << m_surface->canvas()->image().size();
            logLayout();
        }
    });
    // After the surface's own connection, which shows the new percentage.
    connect(m_surface->viewport(), &ImageViewport::zoomed, this, [this] {
        qCInfo(lcEditor).noquote() << "editor zoom" << m_surface->zoom()->percentText();
        logLayout();
    });
    // The order matters. Inspection drops what it read from the old pixels, then the canvas takes
    // the new image, then the viewport and the presentation are worked out from it. refreshToolbar
    // asks for the presentation again, which the stored m_presented key normally answers without a
    // second render.
    connect(m_document.get(), &EditorDocument::displayChanged, this, [this](const QImage& image, bool imageChanged) {
        if (imageChanged) {
            m_inspectionTools->displayedImageChanged();
        }
        m_surface->canvas()->setImage(image);
        m_surface->viewport()->resetToImage();
        refreshPresentation(image);
        refreshToolbar();
        if (imageChanged) {
            // The next edit's bitmap, made once this one is on screen.
            m_surface->canvas()->afterNextFrame([size = image.size()] { BitmapRecycling::prepare(size, 1); });
        }
    });
    // The document's signals are passed on as the editor's own. releaseResources cuts the editor's
    // side, so the owner gets no image or session news while the window is torn down.
    connect(m_document.get(), &EditorDocument::imageChanged, this, &Editor::imageChanged);
    connect(m_document.get(), &EditorDocument::sessionChanged, this, &Editor::sessionChanged);
}

// Makes the inspection tools and connects them with the canvas. The canvas connections name the
// tools object as receiver or context, so they end when it is destroyed.
void Editor::wireInspection()
{
    m_inspectionTools = std::make_unique<EditorInspection>(m_surface, static_cast<EditorInspectionHost&>(*this));
    EditorInspection* tools = m_inspectionTools.get();
    connect(tools, &EditorInspection::colorSampled, this, &Editor::colorSampled);
    connect(tools, &EditorInspection::measurementCaptured, this, &Editor::measurementCaptured);
    ImageCanvas* canvas = m_surface->canvas();
    // The canvas reports the point first and the copy flag second, while sampleHoveredColor takes
    // them the other way round; the lambda swaps them.
    connect(canvas, &ImageCanvas::colorPointed, tools,
            [tools](QPointF p, bool copy) { tools->sampleHoveredColor(copy, p); });
    connect(canvas, &ImageCanvas::colorPointerLeft, tools, &EditorInspection::pointerLeft);
    connect(canvas, &ImageCanvas::rulerChanged, tools, &EditorInspection::rulerChanged);
}

// Collects the state that decides buttons, titles and the canvas tool into plain values. Taking
// one snapshot keeps those answers consistent within a refresh. The optional parts are tested
// because a refresh can come before they are built or after the document is released; their fields
// then keep the defaults.
EditorModeInputs Editor::modeInputs() const
{
    EditorModeInputs in;
    in.annotating = m_session->annotating();
    in.annotation = m_session->tool();
    in.busy = m_busy;
    in.inspection = inspectionMode();
    in.manual = m_masking.active();
    // Without a draft the three watermark fields stay at their defaults, so the mark and logo
    // flags carry meaning only together with watermarkDraft.
    if (m_watermark && m_watermark->draft()) {
        const annotations::WatermarkDraft& draft = *m_watermark->draft();
        in.watermarkDraft = true;
        in.watermarkHasMark = draft.mark.has_value();
        in.watermarkIsLogo = draft.content.hasLogo();
    }
    if (m_document) {
        in.hasSmartRects = !m_document->state().smartRects.isEmpty();
        in.historyEmpty = m_document->history().isEmpty();
        in.cardPreview = m_document->cardTheme() != CardTheme::none;
    }
    in.mosaicStyle = redactionStyleIsMosaic();
    if (m_stitch && m_stitch->draft()) {
        in.stitchDraft = true;
        in.stitchVertical = m_stitch->draft()->direction == stitching::Direction::vertical;
    }
    return in;
}

skin::ToolGroups Editor::toolbarGroups() const
{
    return vq::editor::toolbarGroups(editorMode(modeInputs()));
}

// Brings all that depends on the mode up to date: first the pill's buttons, then the canvas, the
// overlays, and last the window's size, which needs the new groups. It reads state and does not
// advance it, so calling it again without a change is harmless. After a change of tool or mode it
// has to run, or the canvas keeps the former tool.
void Editor::refreshToolbar()
{
    if (!m_surface || m_closed) {
        return;
    }
    const EditorModeInputs in = modeInputs();
    m_surface->hideTooltip();
    skin::PillBar* pill = m_surface->pill();
    // Groups and frame are remembered so that the end of the function can tell whether buttons may
    // have moved under a resting pointer.
    const skin::ToolGroups before = pill->configuredGroups();
    const QRect frameBefore = m_window ? m_window->geometry() : QRect();
    // The pill may make new buttons here, so button pointers from before this call must not be
    // used after it, and wireToolbarControls has to run again further down.
    pill->setButtons(
        toolbarGroups(),
        vq::foundation::weakly(
            *this, [](Editor& editor, const QString& identifier) { editor.performToolbarAction(identifier); }),
        vq::foundation::weakly(*this, [](Editor& editor, skin::HUDButton* button, bool entered) {
            if (editor.m_surface) {
                editor.m_surface->toolbarButtonHover(button, entered);
            }
        }));
    const QSet<QString> active = activeButtons(in);
    const QString maskStyle = in.mosaicStyle ? foundation::localized(QStringLiteral("像素马赛克"))
                                             : foundation::localized(QStringLiteral("黑色遮盖"));
    for (skin::HUDButton* button : pill->buttons()) {
        const QString id = button->identifierName();
        button->setActive(active.contains(id));
        const Tool* tool = toolRegistry().byToolbarId(id);
        // Buttons that stand for no tool get a scale of 1.0, so the label passed to buttonTitle is
        // defined for them as well.
        const double strokeScale = tool ? m_session->strokeScales().forTool(tool->id()) : 1.0;
        const QString title = buttonTitle(id, in, maskStyle, strokeWidthLabel(strokeScale));
        // An empty title means that the helper has nothing to say, and the button keeps the title
        // it has.
        if (!title.isEmpty()) {
            button->setTitle(title);
        }
        button->setEnabled(buttonEnabled(id, in));
        // These cases come after the general title on purpose: where one sets a title, it replaces
        // the general one with a live value.
        if (id == QLatin1String("ink")) {
            button->setSwatchColor(m_session->ink().current(), skin::HUDButton::SwatchField::ink);
        } else if (id == QLatin1String("wmColor")) {
            const annotations::WatermarkColor colour =
                watermarkSwatchColor(m_watermark ? m_watermark->draft() : std::nullopt);
            button->setSwatchColor(colour.color(), skin::HUDButton::SwatchField::ink);
        } else if (id == QLatin1String("noteSize") && m_notes) {
            // The size is rounded for display only: a current size of 23.6 reads 24px, while the
            // interaction keeps its own value.
            button->setTitle(foundation::localized(QStringLiteral("注释字号：{0}px · 点 − / + 调节 · 点中间选档"),
                                                   {qlonglong(std::lround(m_notes->interaction().currentFontSize()))}));
        } else if ((id == QLatin1String("wmLogo") || id == QLatin1String("wmText")) && m_watermark) {
            const QString size = watermarkSizePercent(m_watermark->contentScale());
            button->setTitle(
                id == QLatin1String("wmLogo")
                    ? foundation::localized(QStringLiteral("水印 Logo（{0}）· 点按选图 / 长按或右键调大小"), {size})
                    : foundation::localized(QStringLiteral("水印文字（{0}）· 点按改字 / 长按或右键调大小"), {size}));
        } else if (id == QLatin1String("noteColor") && m_notes) {
            const QColor colour = m_notes->interaction().currentTextColor();
            button->setSwatchColor(colour, skin::HUDButton::SwatchField::ink);
            button->setTitle(foundation::localized(QStringLiteral("字体颜色（{0}）· 点按切换 / 长按或右键选更多颜色"),
                                                   {annotations::noteTextColorName(colour)}));
        }
    }
    // Runs after setButtons, on the buttons now in the pill.
    wireToolbarControls();
    ImageCanvas* canvas = m_surface->canvas();
    canvas->setTool(canvasTool(in));
    canvas->setInk(m_session->ink().current());
    canvas->setMaskColor(m_document ? m_document->maskColor().color() : QColor(Qt::black));
    canvas->setStrokeScales(m_session->strokeScales());
    // Set only where the value differs, so that a refresh that changes no mode sends the notes
    // nothing.
    if (m_notes && m_notes->interaction().enabled() != noteInteractionEnabled(in)) {
        m_notes->interaction().setEnabled(noteInteractionEnabled(in));
    }
    if (m_watermark && m_document) {
        m_watermark->syncOverlay(m_document->state().watermark);
        // Modes change what the canvas shows beneath the overlays; a note edited in place stays out.
        refreshPresentation(m_document->displayed(), m_presented ? m_presented->excluded : std::nullopt);
    }
    if (m_stitch) {
        m_stitch->syncControls();
    }
    canvas->updateHoverTracking();
    // The window follows the toolbar's width and rows.
    if (!m_closing && m_window) {
        // Asked anew at each refresh, because the window may have been moved to another screen.
        // Without a screen, a plain 1280 by 800 area at the origin is used.
        const platform::ScreenRef screen = foundation::screenForWindow(m_window->windowHandle());
        const QRectF visible = screen ? screen->visibleFrame : QRectF(0, 0, 1280, 800);
        // The two widths returned by the last fit are handed back in: the one the window was
        // expanded from and the one it was expanded to. They are the fit's only memory between
        // refreshes, so both are stored even when the frame stays as it was.
        const ToolbarFit fit = fitWindowToToolbar(fromQt(m_window->geometry()), toolbarGroups(), visible,
                                                  m_autoExpandedFromWidth, m_lastAutoExpandedWidth);
        m_autoExpandedFromWidth = fit.expandedFrom;
        m_lastAutoExpandedWidth = fit.lastExpanded;
        // The minimum goes first, because Qt holds a new geometry to the minimum size. A window
        // that is to become narrower would otherwise stop at its former minimum.
        m_window->setMinimumSize(fit.minimumSize.toSize());
        const QRect next = toQt(fit.frame).toRect();
        if (next != m_window->geometry()) {
            m_window->setGeometry(next);
        }
    }
    // Laid out at once, so that the positions logged next are those of the new buttons and frame.
    m_surface->layoutNow();
    logLayout();
    // Buttons that shift beneath a still pointer would look as if the user had moved onto them, so
    // hover is held back after a change of groups or frame.
    if (pill->configuredGroups() != before || (m_window && m_window->geometry() != frameBefore)) {
        m_surface->suppressToolbarHover();
    }
}

// Shows a value set elsewhere on the pill's slider; the slider moves only when the value differs,
// so a drag under way is not jerked back.
void Editor::showSliderValue(const QString& identifier, double value, const QString& title)
{
    for (skin::HUDButton* button : m_surface->pill()->buttons()) {
        if (button->identifierName() == identifier) {
            // Differences up to 0.0005 count as equal: 0.5003 against 0.5 leaves the slider alone,
            // 0.502 moves it. The title is set in both cases. An identifier that is not on the
            // pill changes nothing.
            if (std::abs(button->sliderValue() - value) > 0.0005) {
                button->setSliderValue(value);
            }
            button->setTitle(title);
            return;
        }
    }
}

// Leaves a warning in the log for an identifier without behaviour; the caller goes on as usual.
void Editor::notBuilt(const QString& identifier) const
{
    qCWarning(lcEditor).noquote() << "not built yet: toolbar action" << identifier;
}

// Attaches long presses, sliders and steppers to the pill's buttons. It runs at each refresh, and
// a button may have been wired before, so each connect is preceded by a disconnect; otherwise one
// long press would act once per earlier refresh. The disconnect names no slot, so it removes every
// connection of that signal from the button to this editor, including one made elsewhere.
void Editor::wireToolbarControls()
{
    for (skin::HUDButton* button : m_surface->pill()->buttons()) {
        const QString id = button->identifierName();
        if (id == QLatin1String("undo")) {
            QObject::disconnect(button, &skin::HUDButton::longPressed, this, nullptr);
            // A long press takes back all edits, where a click takes back one step. The note draft
            // and selection go first, so that no note stays selected after the revert has removed
            // it.
            connect(button, &skin::HUDButton::longPressed, this, [this] {
                if (m_notes) {
                    m_notes->interaction().cancelDraft();
                    m_notes->interaction().deselect();
                }
                if (const auto outcome = m_document->revertAll()) {
                    showOutcome(outcome->badge, outcome->failure);
                    if (outcome->sound) {
                        foundation::AppFeedback::shared().play(*outcome->sound);
                    }
                }
            });
        } else if (const auto menu = skin::secondaryMenuAction(id)) {
            // The menu's identifier is copied into the lambda and sent through
            // performToolbarAction, so a long press meets the same busy and closing tests as a
            // click.
            QObject::disconnect(button, &skin::HUDButton::longPressed, this, nullptr);
            connect(button, &skin::HUDButton::longPressed, this, [this, menu = *menu] { performToolbarAction(menu); });
        }
        if (id == QLatin1String("wmSize")) {
            QObject::disconnect(button, &skin::HUDButton::sliderChanged, this, nullptr);
            connect(button, &skin::HUDButton::sliderChanged, this,
                    [this](double value) { m_watermark->setScale(false, false, true, value); });
        } else if (id == QLatin1String("wmMargin")) {
            QObject::disconnect(button, &skin::HUDButton::sliderChanged, this, nullptr);
            connect(button, &skin::HUDButton::sliderChanged, this,
                    [this](double value) { m_watermark->setMargin(false, true, value); });
            QObject::disconnect(button, &skin::HUDButton::sliderDragChanged, this, nullptr);
            // The margin guides follow the drag itself and not the value: they appear when it
            // starts and go when it ends.
            connect(button, &skin::HUDButton::sliderDragChanged, this,
                    [this](bool dragging) { m_watermark->overlay()->setShowingMarginGuides(dragging); });
        }
        if (id == QLatin1String("stitchGap") || id == QLatin1String("stitchBorder")) {
            const bool gap = id == QLatin1String("stitchGap");
            QObject::disconnect(button, &skin::HUDButton::sliderChanged, this, nullptr);
            // Each movement applies a whole number of pixels, so 12.6 becomes 13. The commit is
            // left to the end of the drag, which is why the two signals are handled apart.
            connect(button, &skin::HUDButton::sliderChanged, this, [this, gap](double value) {
                if (m_stitch) {
                    const qint64 px = std::llround(value);
                    gap ? m_stitch->setGap(px, false, true) : m_stitch->setBorder(px, false, true);
                }
            });
            QObject::disconnect(button, &skin::HUDButton::sliderDragChanged, this, nullptr);
            connect(button, &skin::HUDButton::sliderDragChanged, this, [this](bool dragging) {
                if (m_stitch && !dragging) {
                    m_stitch->commitDrag();
                }
            });
        }
        if (id == QLatin1String("noteSize") && m_notes) {
            // The stepper gets the rounded size, as the button's title does, so the two agree. Its
            // limits depend on the source image's size.
            const NoteSizeStepper stepper = noteSizeStepper(m_document->state().source.size(),
                                                            std::round(m_notes->interaction().currentFontSize()));
            button->setStepperText(stepper.text);
            button->setStepperCanDecrease(stepper.canDecrease);
            button->setStepperCanIncrease(stepper.canIncrease);
            // The toolbar's rebuild below replaces this connection; it captures nothing that is
            // read after it.
            QObject::disconnect(button, &skin::HUDButton::stepped, this, nullptr);
            connect(button, &skin::HUDButton::stepped, this, [this](int step) {
                // Tested when the step arrives, because the editor may have become busy after this
                // connection was made.
                if (m_busy) {
                    return;
                }
                // Step 0 is the press on the middle of the stepper and opens the list of sizes;
                // other values are passed on as the change in size.
                if (step == 0) {
                    showNoteSizeMenu();
                    return;
                }
                m_notes->interaction().stepFontSize(step);
                refreshToolbar();
                restoreFocus();
            });
        }
    }
}

// Builds the notes and the watermark on top of the canvas. The order of creation sets which child
// widget lies above which: canvas overlays, then note views, then the watermark overlay. The
// callbacks hold the editor weakly and fall back to a harmless answer once it is gone.
void Editor::buildNotesAndWatermark()
{
    ImageCanvas* canvas = m_surface->canvas();
    EditorNotesHost notes;
    notes.document = vq::foundation::weaklyOr(*this, static_cast<EditorDocument*>(nullptr),
                                              [](Editor& editor) { return editor.m_document.get(); });
    // Closing counts as busy for the notes, and so does an editor that no longer exists. For this
    // reason dismiss settles note drafts before it sets m_closing.
    notes.busy =
        vq::foundation::weaklyOr(*this, true, [](Editor& editor) { return editor.m_busy || editor.m_closing; });
    notes.showBadge = vq::foundation::weakly(*this, [](Editor& editor, const QString& text, bool failure, int tone) {
        if (!editor.m_closed) {
            qCInfo(lcEditor).noquote() << "editor badge" << text;
            editor.m_surface->showBadge(text, failure, tone);
        }
    });
    notes.quietBadge = vq::foundation::weakly(*this, [](Editor& editor) {
        if (!editor.m_closed) {
            editor.m_surface->hideBadge();
            editor.m_surface->hideTooltip();
        }
    });
    // Skipped when the note tool is already in hand, because enterAnnotate would end inspection,
    // render the state again and reset the pen.
    notes.activateNoteTool = vq::foundation::weakly(*this, [](Editor& editor) {
        if (!(editor.m_session->annotating() && editor.m_session->tool() == ToolId::note)) {
            editor.enterAnnotate(ToolId::note);
            editor.refreshToolbar();
        }
    });
    notes.refreshToolbar = vq::foundation::weakly(*this, [](Editor& editor) { editor.refreshToolbar(); });
    notes.focusWindow = vq::foundation::weakly(*this, [](Editor& editor) {
        if (editor.m_window) {
            editor.m_window->raise();
            editor.m_window->activateWindow();
        }
    });
    // While a note is edited in place its own view shows it, so the canvas must leave out that
    // note or it would appear twice. An empty value ends the exclusion and brings back the full
    // picture.
    notes.presentExcluding = vq::foundation::weakly(*this, [](Editor& editor, const std::optional<QUuid>& excluded) {
        if (excluded && editor.m_document) {
            editor.refreshPresentation(editor.m_document->displayed(), excluded);
        } else if (!excluded) {
            editor.restoreNotePresentation();
        }
    });
    // Below the note views and the watermark overlay, which are made after.
    m_overlays = new CanvasOverlays(canvas);
    // The pill stays within the image's viewport.
    notes.pillArea = vq::foundation::weaklyOr(*this, QRectF(), [](Editor& editor) {
        // Keeps 8 pixels free on each side: a viewport of 800 by 600 at the origin gives an area
        // from (8, 8) that is 784 by 584.
        return QRectF(editor.m_surface->viewport()->geometry()).adjusted(8, 8, -8, -8);
    });
    m_notes = std::make_unique<EditorNotes>(canvas, m_surface, std::move(notes));
    // Asked through a callback and not stored, because the bubble moves and disappears. No value
    // means that the badge has nothing to avoid.
    m_surface->setBadgeAvoidance(vq::foundation::weaklyOr(*this, std::optional<QRectF>(), [](Editor& editor) {
        return editor.m_notes ? editor.m_notes->shownNoteBubble() : std::nullopt;
    }));

    auto* overlay = new annotations::WatermarkOverlay(canvas);
    // The mark is placed with the notes' own image-to-view transform, so both follow the image in
    // the same way. This relies on m_notes being made first.
    overlay->setImageSpace(
        vq::foundation::weaklyOr(*this, QSizeF(),
                                 [](Editor& editor) { return QSizeF(editor.m_surface->canvas()->image().size()); }),
        vq::foundation::weaklyOr(*this, QTransform(), [](Editor& editor) { return editor.m_notes->imageToView(); }));
    overlay->setGeometry(canvas->rect());
    m_watermarkHost = std::make_unique<WatermarkHost>(*this);
    m_watermark = std::make_unique<WatermarkMode>(overlay, *m_watermarkHost);
    m_surface->setWatermarkOverlay(overlay);
    connect(m_surface, &PreviewSurface::watermarkPreviewClicked, this, [this] {
        m_watermark->toggleCleanPreview();
        restoreFocus();
    });
    connect(overlay, &annotations::WatermarkOverlay::positionSelected, this,
            [this](annotations::WatermarkPosition position) { m_watermark->setPosition(position); });
    connect(canvas, &ImageCanvas::watermarkPointed, this,
            [this](int kind, QPointF point) { m_watermark->handlePointer(kind, point); });
    connect(canvas, &ImageCanvas::watermarkHovered, this,
            [this](std::optional<QPointF> point) { m_watermark->overlay()->setHoverPoint(point); });
    // Zooming, scrolling or resizing moves the image within the canvas, and the overlay does not
    // follow by itself. The closed test comes first because the surface can still report changes
    // during the teardown.
    connect(canvas, &ImageCanvas::imageRectChanged, this, [this, overlay] {
        if (m_closed) {
            return;
        }
        overlay->setGeometry(m_surface->canvas()->rect());
        m_notes->realign();
        if (m_watermark->active()) {
            m_watermark->logGuides();
        }
    });
}

// Ends the other modes before the watermark draft opens, so that two modes do not take the same
// pointer input. The draft starts from the mark already in the document. A second call while the
// mode is active does nothing and so keeps the current draft.
void Editor::beginWatermarkMode()
{
    if (m_watermark->active()) {
        return;
    }
    if (colorPanelTarget() != ColorPanelTarget::none) {
        detachColorPanel();
    }
    exitInspection();
    m_notes->interaction().cancelDraft();
    if (m_document->cardTheme() != CardTheme::none) {
        refreshCurrentState();
    }
    if (m_session->annotating()) {
        // Entering the watermark keeps the annotations made so far. Forgetting the restore point
        // means that a later cancel cannot roll back past this moment.
        m_restorePoint.forget();
        m_session->setAnnotating(false);
    }
    m_masking.leave();
    m_watermark->begin(m_document->state().watermark);
}

// Keeps the editor's flag, the document's flag and the buttons in step. Setting m_busy alone would
// leave buttons enabled that performToolbarAction then ignores.
void Editor::setBusy(bool busy)
{
    m_busy = busy;
    if (m_document) {
        m_document->setBusy(busy);
    }
    refreshToolbar();
}

// Writes the place of the image and of each button as x,y,width,height in window coordinates. It
// leaves early when debug output is off, so the strings are not built on each refresh.
void Editor::logLayout() const
{
    if (!lcEditor().isDebugEnabled() || !m_window || m_closed) {
        return;
    }
    const auto text = [this](QWidget* widget, const QRectF& rect) {
        // mapTo needs the window to be an ancestor of the widget. A rectangle (0, 0, 100.4, 50) in
        // a widget placed at (20, 60) is written as 20,60,100,50.
        const QRectF r = rect.translated(widget->mapTo(m_window.data(), QPoint(0, 0)));
        return QStringLiteral("%1,%2,%3,%4")
            .arg(qRound(r.x()))
            .arg(qRound(r.y()))
            .arg(qRound(r.width()))
            .arg(qRound(r.height()));
    };
    ImageCanvas* canvas = m_surface->canvas();
    QStringList buttons;
    for (skin::HUDButton* button : m_surface->pill()->buttons()) {
        buttons << button->identifierName() + u'=' + text(button, button->rect());
    }
    qCDebug(lcEditor).noquote() << "editor layout image" << text(canvas, canvas->imageRect()) << "of"
                                << canvas->image().width() << "buttons" << buttons.join(u' ');
}

// Gives an action a default sound only if the action asked for none itself. The caller notes the
// request count first: if it was 7 and is still 7, the event plays; if it has become 8, a sound
// was already requested.
void Editor::playUnlessPlayed(quint64 before, foundation::FeedbackEvent event)
{
    if (foundation::AppFeedback::shared().playRequestCount() == before) {
        foundation::AppFeedback::shared().play(event);
    }
}

// Routes one toolbar identifier. The tests go from narrow to broad: closing and busy, then an
// active stitch or watermark mode, then stroke menus, tools, and last the general actions. In the
// final switch a break leads to the common refreshToolbar, while a return is for cases that
// refresh on their own way or have nothing to refresh.
void Editor::performToolbarAction(const QString& id)
{
    if (m_closing) {
        return;
    }
    using Action = EditorToolbarAction;
    const auto action = editorToolbarActionOf(id);
    // While recognition runs only its own button and closing act; before the image is there,
    // only closing.
    if (m_waitingForImage && action != Action::close) {
        // An identifier that matches no action has an empty value, which is also unequal to close,
        // so tool buttons are stopped here too.
        return;
    }
    if (m_busy && action != Action::smartRedaction && action != Action::close) {
        return;
    }
    m_surface->hideTooltip();
    // An active mode may claim the identifier by returning true. On false it goes on to the
    // general handling, which keeps shared buttons such as close working inside a mode.
    if (m_stitch && m_stitch->active() && m_stitch->performToolbarAction(id)) {
        return;
    }
    if (m_watermark && m_watermark->active() && m_watermark->performToolbarAction(id)) {
        return;
    }
    if (const Tool* tool = toolRegistry().byStrokeMenuId(id)) {
        showStrokeMenu(tool->id());
        return;
    }
    if (const Tool* chosen = toolRegistry().byToolbarId(id)) {
        chooseToolbarTool(*chosen);
        return;
    }
    // Reached by an identifier that is no mode button, stroke menu, tool or action. It is logged
    // and the toolbar is put right again.
    if (!action) {
        notBuilt(id);
        refreshToolbar();
        return;
    }

    auto& feedback = foundation::AppFeedback::shared();
    switch (*action) {
    case Action::watermark:
        beginWatermarkMode();
        return;
    // Choices that work in any mode without settling anything.
    case Action::inkColorMenu:
        showInkColorMenu();
        return;
    case Action::noteColorMenu:
        showNoteColorMenu();
        return;
    case Action::noteSizeMenu:
        showNoteSizeMenu();
        return;
    case Action::noteColor: {
        // New notes take the next text colour.
        auto& preferences = platform::service<platform::Preferences>();
        // The choice is stored in the preferences, from which noteTextColor reads it back, so it
        // outlasts this window.
        annotations::saveNoteTextColor(annotations::nextNoteTextColor(annotations::readNoteTextColor(preferences)),
                                       preferences);
        refreshToolbar();
        restoreFocus();
        return;
    }
    case Action::annotateCancel:
        abandonAnnotation();
        return;

    case Action::annotate:
        // Annotating starts with the arrow in hand; another tool is then picked from the toolbar
        // this opens.
        enterAnnotate(ToolId::arrow);
        feedback.play(foundation::FeedbackEvent::toggleOn);
        showOutcome(foundation::localized(QStringLiteral("在图上拖拽即可标注")), false);
        break;
    case Action::done:
        // Only panels that belong to annotating are released. One opened for the mask, watermark
        // or stitch background stays.
        if (colorPanelTarget() == ColorPanelTarget::ink || colorPanelTarget() == ColorPanelTarget::noteText) {
            detachColorPanel();
        }
        // Done keeps the edits by dropping the point to return to; annotateCancel goes back to
        // that point instead.
        m_restorePoint.forget();
        m_session->setAnnotating(false);
        feedback.play(foundation::FeedbackEvent::toggleOff);
        showOutcome(foundation::localized(QStringLiteral("已退出标注")), false);
        break;
    case Action::ink: {
        // Counted before cycleInk, because playUnlessPlayed compares against this number
        // afterwards.
        const quint64 before = feedback.playRequestCount();
        m_session->cycleInk();
        playUnlessPlayed(before, foundation::FeedbackEvent::adjust);
        break;
    }
    case Action::maskStyle:
        m_masking.setStyle(redactionStyleIsMosaic() ? MaskStyle::black : MaskStyle::mosaic);
        break;
    case Action::maskBlack:
        // The button has two uses. With solid masks already in force it moves on to the next solid
        // colour; coming from mosaic it first switches the style.
        if (!redactionStyleIsMosaic()) {
            m_masking.nextSolidColor();
            return;
        }
        m_masking.setStyle(MaskStyle::black);
        break;
    case Action::maskMosaic:
        m_masking.setStyle(MaskStyle::mosaic);
        break;
    case Action::maskStyleMenu:
        showMaskStyleMenu();
        return;
    case Action::maskColorMenu:
        showMaskColorMenu();
        return;
    case Action::manualMasking:
        m_masking.toggle();
        return;
    case Action::copy:
        copy();
        break;
    case Action::close:
        feedback.play(foundation::FeedbackEvent::toggleOff);
        dismiss();
        return;
    case Action::undo:
        undo();
        break;
    case Action::share:
        feedback.play(foundation::FeedbackEvent::tap);
        m_output->share();
        return;
    case Action::save:
        save();
        break;
    case Action::smartRedaction:
        m_redaction->toggle();
        return;
    case Action::options:
        showOptionsMenu();
        return;
    }
    refreshToolbar();
}

// Applies a press on a tool button according to the tool's kind. The branches that return leave
// the refresh to the call they made; the others end in refreshToolbar.
void Editor::chooseToolbarTool(const Tool& chosen)
{
    auto& feedback = foundation::AppFeedback::shared();
    if (chosen.id() == ToolId::note) {
        enterAnnotate(ToolId::note);
        feedback.play(foundation::FeedbackEvent::toolSelect);
        // Enabled by hand, because the refresh that would normally do it comes only at the end,
        // after the draft has begun.
        m_notes->interaction().setEnabled(true);
        m_notes->interaction().beginDraft(m_session->ink().current());
    } else if (chosen.hasStrokeScale()) {
        // Pressing the tool already in hand steps its stroke width instead of choosing it again.
        if (m_session->annotating() && m_session->tool() == chosen.id()) {
            cycleStrokeScale(chosen.id());
            return;
        }
        selectShapeTool(chosen.id());
    } else if (isMaskTool(chosen.id())) {
        m_session->setTool(chosen.id());
        m_surface->canvas()->resetPenSnap();
        feedback.play(foundation::FeedbackEvent::toolSelect);
        showOutcome(foundation::localized(QStringLiteral("拖出矩形遮挡 · 右键或长按图标切换样式")), false);
    } else if (const auto wanted = inspectionModeOf(chosen.id())) {
        // Masking ends first, so that drags go to the inspection mode and not to a mask.
        m_masking.leave();
        m_inspectionTools->enter(*wanted);
        return;
    } else {
        notBuilt(chosen.descriptor().toolbarId);
    }
    refreshToolbar();
}

// Renders the document's live state and shows it in place of a card. Errors are caught and shown
// here and nothing is returned, so a caller goes on into its mode whether or not the render
// worked.
void Editor::refreshCurrentState()
{
    // A card presentation ends when a tool mode starts. Rendered first: a failed render keeps
    // the card and what is shown.
    try {
        const QImage flat = m_document->renderCurrentState();
        // Cleared before the picture changes, because the toolbar and the presentation read the
        // theme when they react to a newly displayed image.
        m_document->setCardTheme(CardTheme::none);
        m_document->setDisplayed(flat);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the live state did not render:" << error.message();
        showOutcome(error.message(), true);
    }
}

// Decides whether the canvas draws the flat displayed image, or a base with live shapes, notes and
// patches above it. The inputs of that decision form a key, and an equal key ends the call, which
// makes the frequent calls from refreshToolbar cheap. A note given as excluded is left out of the
// drawing.
void Editor::refreshPresentation(const QImage& displayed, const std::optional<QUuid>& excluded)
{
    // A picture over a stand-in, or over a stitch being composed, stays until the image comes.
    if (m_closed || !m_document || !m_overlays || m_waitingForImage || (m_stitch && m_stitch->composing())) {
        return;
    }
    const InspectionMode mode = inspectionMode();
    const auto& current = m_surface->canvas()->presentationBase();
    // The base now on the canvas is part of the key. If other code replaces or clears it, the keys
    // differ and the picture is presented again, even though the document is unchanged.
    PresentationKey key{displayed.cacheKey(),
                        m_document->cardTheme(),
                        mode == InspectionMode::picker || mode == InspectionMode::text,
                        m_watermark && m_watermark->active(),
                        excluded,
                        current ? std::optional<qint64>(current->cacheKey()) : std::nullopt};
    if (m_presented == key) {
        return;
    }
    PresentationInputs inputs;
    inputs.displayed = displayed;
    inputs.cardTheme = key.cardTheme;
    inputs.inspecting = key.inspecting;
    inputs.watermarkDraftOpen = key.watermarkDraft;
    inputs.excludedNote = excluded;
    // Works on a copy of the state, so the document keeps its watermark. The document is held by
    // reference, so this function must not be kept beyond the present call.
    inputs.renderWithoutWatermark = [&document = *m_document] {
        EditorState plain = document.state();
        plain.watermark.reset();
        return plain.render();
    };
    const StatePresentation shown = presentState(m_document->state(), inputs);
    m_overlays->present(shown.overlay, shown.base, !key.inspecting);
    if (m_watermark) {
        // With a base on the canvas the flat image is covered, along with a mark drawn into it, so
        // the overlay has to show the applied mark.
        m_watermark->setAppliedMarkShown(shown.base.has_value());
        m_watermark->syncOverlay(m_document->state().watermark);
    }
    // The key was built with the former base and now takes the new one. If the canvas goes from no
    // base to one with cache key 42, then 42 is stored, and the next call, reading 42 from the
    // canvas, matches. Without this line that call would do the work again.
    key.base = shown.base ? std::optional<qint64>(shown.base->cacheKey()) : std::nullopt;
    m_presented = key;
    if (shown.base) {
        // Zoomed out, the base is drawn from its reduction as the image would be.
        const QImage base = *shown.base;
        // May run later, when the reduction is ready. By then the canvas can have another base or
        // be gone, so it is held weakly and the base is compared before the reduction is
        // installed.
        const auto install = vq::foundation::weakly(*m_surface->canvas(), [base](ImageCanvas& canvas) {
            if (canvas.presentationBase() && isSameImage(*canvas.presentationBase(), base)) {
                canvas.setBaseReduction(MotionImageCache::shared().lookup(base));
            }
        });
        // A reduction already in the cache is installed at once, in time for the next paint;
        // otherwise the cache makes it and calls install afterwards.
        if (MotionImageCache::shared().contains(base)) {
            install();
        } else {
            MotionImageCache::shared().prewarm(base, install);
        }
    }
    // The overlay has just been exchanged, so the note views are lined up with the image again.
    if (m_notes) {
        m_notes->realign();
    }
    qCInfo(lcEditor).noquote() << "editor presentation base" << (shown.base ? "yes" : "no") << "shapes"
                               << (shown.overlay ? shown.overlay->shapes.size() : 0) << "notes"
                               << (shown.overlay ? shown.overlay->notes.size() : 0) << "patches"
                               << (shown.overlay ? shown.overlay->patches.size() : 0);
}

// Ends the exclusion of a note being edited. The canvas gets the image only if it shows a
// different one, and the call without an excluded note then changes the key, so the note is drawn
// again.
void Editor::restoreNotePresentation()
{
    if (m_closed || !m_document) {
        return;
    }
    const QImage displayed = m_document->displayed();
    if (!isSameImage(m_surface->canvas()->image(), displayed)) {
        m_surface->canvas()->setImage(displayed);
    }
    refreshPresentation(displayed);
}

// Starts annotating, or changes the tool while annotating. The restore point is recorded on the
// first entry only, so a cancel goes back to before the whole session and not to the last change
// of tool. It is recorded before refreshCurrentState, because that call clears the card theme.
void Editor::enterAnnotate(ToolId tool)
{
    exitInspection();
    if (!m_session->annotating()) {
        m_restorePoint.record(*m_document, true);
    }
    refreshCurrentState();
    m_session->setAnnotating(true);
    m_masking.leave();
    m_session->setTool(tool);
    m_surface->canvas()->resetPenSnap();
}

// Picks a drawing tool with its sound. Only the pen adds a badge, since its snap to a regular
// shape after a pause cannot be seen on the button.
void Editor::selectShapeTool(ToolId tool)
{
    m_session->setTool(tool);
    m_surface->canvas()->resetPenSnap();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
    if (tool == ToolId::pen) {
        showOutcome(foundation::localized(QStringLiteral("画笔 · 拖动绘制，停顿半秒自动变规则图形")), false);
    }
}

void Editor::cycleStrokeScale(ToolId tool)
{
    if (m_busy) {
        return;
    }
    m_session->setTool(tool);
    m_session->cycleStrokeScale(tool);
}

void Editor::setStrokeScale(ToolId tool, double scale)
{
    m_session->setStrokeScale(tool, scale);
}

void Editor::setInkColor(const QColor& colour, qsizetype index, bool custom)
{
    m_session->setInk(colour, index, custom);
}

// Turns a finished drag on the canvas into an edit. A text selection drag edits nothing and goes
// to inspection instead. The result's two parts are separate: a stroke can be committed without a
// message, and a message can come without a commit.
void Editor::commitCanvasStroke(const QList<QPointF>& points, ToolId tool, const QColor& ink)
{
    if (m_closed || !m_document) {
        return;
    }
    if (tool == ToolId::textSelection) {
        if (!m_busy) {
            m_inspectionTools->dragSelect(points);
        }
        return;
    }
    // Qualified with the namespace because the member function of the same name would otherwise
    // hide the free one.
    const StrokeCommit result =
        editor::commitCanvasStroke(*m_document, points, tool, ink, m_session->strokeScales(), m_document->maskColor());
    if (result.committed) {
        m_masking.strokeCommitted(result.maskOperation);
        qCInfo(lcEditor).noquote() << "editor committed" << toolDescriptor(tool).logName << points.size() << "points";
    }
    if (result.outcome) {
        showOutcome(result.outcome->badge, result.outcome->failure);
        if (result.outcome->sound) {
            foundation::AppFeedback::shared().play(*result.outcome->sound);
        }
    }
}

// Cancels annotating and returns the document to the restore point. What still refers to the
// session goes first: its colour panel, an open menu and the points of a stroke under way. It does
// nothing while the editor is busy.
void Editor::abandonAnnotation()
{
    if (m_busy || m_closed) {
        return;
    }
    if (colorPanelTarget() == ColorPanelTarget::ink || colorPanelTarget() == ColorPanelTarget::noteText) {
        detachColorPanel();
    }
    if (m_popup) {
        m_popup->dismiss();
    }
    ImageCanvas* canvas = m_surface->canvas();
    canvas->resetPenSnap();
    if (!canvas->points().isEmpty()) {
        canvas->setPoints({});
    }
    m_session->setAnnotating(false);
    const auto abandoned = m_restorePoint.abandon(*m_document);
    // With nothing restored, no change of the displayed image can be counted on to refresh the
    // toolbar, so it is done here.
    if (!abandoned.restored) {
        refreshToolbar();
    }
    if (abandoned.outcome.sound) {
        foundation::AppFeedback::shared().play(*abandoned.outcome.sound);
    }
    showOutcome(abandoned.outcome.badge, false);
    if (m_window) {
        canvas->setFocus();
    }
}

// Shows one popup at a time: the former is dismissed before its pointer is replaced. The menu
// opens at the mouse pointer, converted to y-up coordinates, and not at the button that asked for
// it.
void Editor::presentMenu(skin::PirkMenuRows rows, bool compact)
{
    if (m_popup) {
        m_popup->dismiss();
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
    const QPointF anchor = platform::GlobalCoordinates::current().pointFromQt(QCursor::pos());
    m_popup = std::make_unique<skin::PirkPopup>(std::move(rows), false, compact, nullptr, std::nullopt, anchor);
    m_popup->present();
}

// Brings the keyboard back to the canvas after a menu or button has taken it, so that the window's
// key handlers work again. A closed editor is not raised.
void Editor::restoreFocus()
{
    if (!m_window || m_closed) {
        return;
    }
    m_window->raise();
    m_window->activateWindow();
    m_surface->canvas()->setFocus();
}

// This and the similar openers below only guard against a busy editor. The session puts the rows
// together and returns them through presentAnnotationMenu.
void Editor::showMaskColorMenu()
{
    if (!m_busy) {
        m_session->showMaskColorMenu();
    }
}

void Editor::showMaskStyleMenu()
{
    if (!m_busy) {
        m_session->showMaskStyleMenu(true);
    }
}

void Editor::showInkColorMenu()
{
    if (!m_busy) {
        m_session->showInkMenu();
    }
}

void Editor::showStrokeMenu(ToolId tool)
{
    if (m_busy) {
        return;
    }
    // Opening a tool's widths also picks the tool.
    m_session->setTool(tool);
    refreshToolbar();
    m_session->showStrokeMenu(tool, true);
}

void Editor::showNoteSizeMenu()
{
    // Until notes can be edited here, a size chosen is the size of new notes.
    if (!m_busy) {
        m_session->showNoteSizeMenu();
    }
}

void Editor::showNoteColorMenu()
{
    if (!m_busy) {
        m_session->showNoteColorMenu();
    }
}

// The three choices hold the editor weakly, because a row can be chosen after the window has begun
// to go. The card theme travels as an int and is cast back here.
void Editor::showOptionsMenu()
{
    presentMenu(
        optionsMenuRows(vq::foundation::weakly(*this,
                                               [](Editor& editor, int theme) {
                                                   if (editor.m_output) {
                                                       editor.m_output->copyCard(static_cast<CardTheme>(theme));
                                                   }
                                               }),
                        vq::foundation::weakly(*this,
                                               [](Editor& editor) {
                                                   if (const auto outcome = editor.m_document->restoreOriginal()) {
                                                       editor.showOutcome(outcome->badge, outcome->failure);
                                                       if (outcome->sound) {
                                                           foundation::AppFeedback::shared().play(*outcome->sound);
                                                       }
                                                   }
                                               }),
                        vq::foundation::weakly(*this, [](Editor& editor) { editor.saveAs(); })),
        false);
}

ColorPanelTarget Editor::colorPanelTarget() const
{
    return m_session->colorPanelTarget();
}

void Editor::openColorPanel(ColorPanelTarget target, const QColor& colour)
{
    m_session->openColorPanel(target, colour);
}

void Editor::detachColorPanel()
{
    m_session->releaseColorPanel();
}

// The session reports a change of tool, ink or width here, and the refresh carries it to the
// buttons and the canvas. This is why setters such as setStrokeScale do not refresh by themselves.
void Editor::annotationChanged()
{
    refreshToolbar();
}

void Editor::annotationBadge(const QString& text)
{
    showOutcome(text, false);
}

// The session's menus are shown in the compact form; the flag it passes is not used.
void Editor::presentAnnotationMenu(skin::PirkMenuRows rows, bool)
{
    presentMenu(std::move(rows), true);
}

void Editor::refocusAfterChoice(bool)
{
    restoreFocus();
}

bool Editor::annotationEditable() const
{
    return !m_busy;
}

// Nothing is stored here, since refreshToolbar reads the current ink from the session each time.
void Editor::inkChanged(const QColor&) {}

QColor Editor::noteTextColor() const
{
    return annotations::readNoteTextColor(platform::service<platform::Preferences>());
}

void Editor::setNoteTextColor(const QColor& colour, bool)
{
    annotations::saveNoteTextColor(colour, platform::service<platform::Preferences>());
}

double Editor::noteFontScale() const
{
    return annotations::readNoteFontScale(platform::service<platform::Preferences>());
}

void Editor::setNoteFontScale(double scale)
{
    annotations::saveNoteFontScale(platform::service<platform::Preferences>(), scale);
}

// Measures the source image and not the displayed one, which a card can make different. Without a
// document the result is an invalid QSize, -1 by -1.
QSize Editor::noteImageSize() const
{
    return m_document ? m_document->state().source.size() : QSize();
}

foundation::MaskColor Editor::maskColor() const
{
    return m_document ? m_document->maskColor() : foundation::MaskColor{};
}

void Editor::chooseMaskColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel)
{
    m_masking.setColor(colour, showBadge, fromPanel);
}

void Editor::chooseMosaicMasks()
{
    m_masking.setStyle(MaskStyle::mosaic);
}

void Editor::maskPanelReset()
{
    m_masking.panelReset();
}

// Masks are drawn on the flat image, so inspection ends and a card is replaced before the masking
// mode starts.
void Editor::prepareMasking()
{
    exitInspection();
    refreshCurrentState();
    m_surface->canvas()->resetPenSnap();
}

// Lets go of the colour panel only when it edits the mask colour, so a panel in use for another
// purpose stays open.
void Editor::releaseMaskPanel()
{
    if (colorPanelTarget() == ColorPanelTarget::mask) {
        detachColorPanel();
    }
}

// Changes the colour the canvas draws with and nothing in the document; refreshToolbar later sets
// it again from the document's mask colour.
void Editor::showMaskColor(const QColor& colour)
{
    m_surface->canvas()->setMaskColor(colour);
}

// Receives panel colours that the session does not handle itself. A colour that cannot serve as a
// stitch background is ignored.
void Editor::otherPanelColor(ColorPanelTarget target, const QColor& colour)
{
    if (target == ColorPanelTarget::stitchBackground) {
        if (const auto background = stitchBackgroundFromColor(colour); background && m_stitch) {
            m_stitch->setBackgroundColor(*background, false, true);
        }
    } else if (target == ColorPanelTarget::watermark && m_watermark) {
        const QColor rgb = colour.toRgb();
        // Three channels from 0 to 255 are passed on, so an HSV red arrives as 255, 0, 0; the
        // transparency is not carried over.
        m_watermark->setColor(annotations::WatermarkColor{quint8(rgb.red()), quint8(rgb.green()), quint8(rgb.blue())},
                              false);
    }
}

void Editor::exitInspection()
{
    if (m_inspectionTools) {
        m_inspectionTools->exit(false);
    }
}

// Ends annotating and keeps the edits: with the restore point forgotten, they can be taken back
// only through the history.
void Editor::endAnnotating()
{
    m_restorePoint.forget();
    m_session->setAnnotating(false);
    refreshToolbar();
}

QImage Editor::inspectedImage() const
{
    return m_document ? m_document->displayed() : QImage();
}

InspectionMode Editor::inspectionMode() const
{
    return m_inspectionTools ? m_inspectionTools->mode() : InspectionMode::none;
}

// Logs the text before showing it, so outcomes can be followed in the log as well. It uses the
// surface directly and is meant for an open window.
void Editor::showOutcome(const QString& text, bool failure)
{
    qCInfo(lcEditor).noquote() << "editor badge" << text;
    m_surface->showBadge(text, failure, 5);
}

// Copies what the current mode offers: inspection copies its own result, otherwise the displayed
// image is copied. Drafts are finished before the image is read, since finishing one changes it.
void Editor::copy()
{
    if (m_closed || m_waitingForImage) {
        return;
    }
    if (inspectionMode() != InspectionMode::none) {
        m_inspectionTools->copyInMode();
        return;
    }
    if (!finishPendingEdits()) {
        return;
    }
    try {
        m_document->copyToPasteboard(m_document->displayed());
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "copy failed:" << error.message();
        showOutcome(error.message(), true);
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    qCInfo(lcEditor) << "editor copied" << m_document->displayed().size();
    showOutcome(foundation::localized(QStringLiteral("已复制")), false);
}

// Refused before the decoded image has arrived, because the document does not yet hold the picture
// the user means to save.
void Editor::save()
{
    if (m_output && !m_closed && !m_waitingForImage) {
        m_output->save();
    }
}

void Editor::saveAs()
{
    if (m_output && !m_closed && !m_waitingForImage) {
        m_output->saveAs();
    }
}

// The tests run from left to right and stop at the first failure: if the watermark cannot be
// applied, the note draft is not touched.
bool Editor::finishPendingEdits()
{
    // A watermark or note draft that cannot be finished keeps the output from going ahead.
    return !((m_watermark && !m_watermark->apply()) || (m_notes && !m_notes->interaction().finishDraft()));
}

// After closing, a dialog gets no parent, so it is not tied to a window that is hidden.
QWidget* Editor::dialogParent() const
{
    return m_closed ? nullptr : m_window.data();
}

// Finds the point from which a share menu opens: the bottom centre of the visible share button, or
// of the whole pill if there is none. A button at (100, 700) measuring 36 by 36 gives (117, 735),
// since a QRect's bottom is top + height - 1. The result is then turned into y-up coordinates.
QPointF Editor::shareAnchor() const
{
    skin::PillBar* pill = m_surface->pill();
    QWidget* anchor = pill;
    for (skin::HUDButton* button : pill->buttons()) {
        if (button->identifierName() == QLatin1String("share") && button->isVisible()) {
            anchor = button;
            break;
        }
    }
    const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    return platform::GlobalCoordinates::current().pointFromQt(QPointF(bounds.center().x(), bounds.bottom()));
}

void Editor::leaveEditingModes()
{
    exitInspection();
    m_masking.leave();
    m_session->setAnnotating(false);
    refreshToolbar();
}

// The active mode answers first. A stitch has its own history, and for a watermark an undo drops
// the open draft. Only otherwise does the document take a step back.
void Editor::undo()
{
    if (m_stitch && m_stitch->active()) {
        m_stitch->undo();
        return;
    }
    if (m_watermark && m_watermark->active()) {
        m_watermark->cancel();
        return;
    }
    if (m_notes) {
        // The step may take the selected note away: no border or pill may stay behind.
        m_notes->interaction().cancelDraft();
        m_notes->interaction().deselect();
    }
    if (const auto outcome = m_document->undo()) {
        showOutcome(outcome->badge, outcome->failure);
    }
}

// Mirrors undo, with one difference in a stitch, where it does nothing. In watermark mode it
// cancels the draft, as undo does.
void Editor::redo()
{
    if (m_stitch && m_stitch->active()) {
        return; // a stitch has no redo
    }
    if (m_watermark && m_watermark->active()) {
        m_watermark->cancel();
        return;
    }
    if (m_notes) {
        m_notes->interaction().cancelDraft();
        m_notes->interaction().deselect();
    }
    if (const auto outcome = m_document->redo()) {
        showOutcome(outcome->badge, outcome->failure);
    }
}

// Closes with motion. The steps that can still refuse, or that edit the document, come before
// m_closing is set; from then on the notes are told that the editor is busy. A second call during
// the motion returns at once.
void Editor::dismiss()
{
    if (m_closing || !m_window) {
        return;
    }
    if (m_watermark && m_watermark->active()) {
        m_watermark->cancel();
    }
    if (m_notes) {
        // Text typed into a stored note is kept; a note that cannot be stored keeps the window
        // open with the note still in editing, as an output would. A new note's draft is dropped.
        annotations::NoteInteraction& notes = m_notes->interaction();
        if (notes.draft() && notes.mode() == annotations::NoteInteraction::Mode::editing) {
            if (!notes.finishDraft()) {
                return;
            }
        } else {
            notes.cancelDraft();
        }
    }
    if (m_stitch) {
        m_stitch->endForClose();
    }
    // From here there is no way back: toolbar actions are ignored and a refresh no longer resizes
    // the window, which is about to move by itself.
    m_closing = true;
    exitInspection();
    m_busy = false;
    std::optional<QRectF> target;
    // The target is asked for only now, so it gives the place as it is at closing time. Without a
    // function or a rectangle, the motion gets no target.
    if (m_retractTarget) {
        if (const auto rect = m_retractTarget()) {
            target = toQt(*rect);
        }
    }
    qCInfo(lcEditor) << "editor closing";
    // The rest of the closing waits for the motion to end. The callback is weak, so an editor
    // destroyed in the meantime is not called.
    previewmotion::close(m_window, target, vq::foundation::weakly(*this, [](Editor& editor) { editor.finishClose(); }));
}

// Closes at once, without motion and without a chance to refuse. Unlike dismiss it does not try to
// store note text. A closing motion under way is cancelled and finishClose runs directly, so the
// resources are released when this returns.
void Editor::prepareToClose()
{
    if (m_closed) {
        return;
    }
    m_closing = true;
    if (m_stitch) {
        m_stitch->endForClose();
    }
    exitInspection();
    m_busy = false;
    if (m_window) {
        previewmotion::cancel(m_window);
    }
    finishClose();
}

// Keeps a function and not a rectangle, so the place can change while the editor is open. It is
// dropped when the stitch gives up its target and when resources are released.
void Editor::setRetractTarget(std::function<std::optional<QRectF>()> target)
{
    m_retractTarget = std::move(target);
}

// Both ways of closing end here, and the flag lets the body run once. It is set before
// releaseResources, so callbacks set off by the teardown find the editor closed and return.
void Editor::finishClose()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    releaseResources();
    if (m_window) {
        m_window->hide();
        // The handlers are removed before close(), so a late key event does not reach a router
        // whose document is gone.
        m_window->onKey = nullptr;
        m_window->onKeyUp = nullptr;
        m_window->close();
    }
    qCInfo(lcEditor) << "editor closed";
    // Once: m_closed is set above.
    Q_EMIT closed();
}

// Lets go of images and helpers in order of dependence: first those that use the document, then
// the overlays, the document itself and the surface, and last the caches. The signal closed() is
// not disconnected here, since finishClose still emits it afterwards.
void Editor::releaseResources()
{
    if (m_inspectionTools) {
        m_inspectionTools->teardown();
    }
    // The owner is cut off from results first, so nothing that the teardown triggers reaches it as
    // if the user had done it.
    disconnect(this, &Editor::colorSampled, nullptr, nullptr);
    disconnect(this, &Editor::measurementCaptured, nullptr, nullptr);
    // The clipboard keeps its data (encoded now, off the main thread) once the images go.
    foundation::prepareLazyPNGInBackground();
    disconnect(this, &Editor::imageChanged, nullptr, nullptr);
    disconnect(this, &Editor::sessionChanged, nullptr, nullptr);
    m_retractTarget = nullptr;
    // Both hold the document: they go first, and a recognition still running is cancelled.
    m_redaction.reset();
    m_output.reset();
    m_restorePoint.forget();
    if (m_popup) {
        m_popup->dismiss();
    }
    detachColorPanel();
    if (m_notes) {
        m_notes->teardown();
    }
    if (m_overlays) {
        m_overlays->clear();
    }
    m_presented.reset();
    // From here on m_document is null, which is what the tests in maskColor, inspectedImage and
    // refreshPresentation are for.
    m_document.reset();
    m_surface->teardown();
    MotionImageCache::shared().purge();
    // exchange reads the flag and clears it in one step, so the recycling begun in the constructor
    // is ended once.
    if (std::exchange(m_recyclesBitmaps, false)) {
        BitmapRecycling::end();
    }
    // Hands free heap pages back to the system, so it has to follow the resets above. A further
    // relief is scheduled for memory that is freed only later.
    malloc_trim(0);
    foundation::scheduleMemoryRelief(1.5);
}

// Brings the window back inside its screen, for example after the screen's usable area has become
// smaller. It does nothing while the closing motion runs or when no screen is known.
void Editor::keepWindowOnScreen()
{
    if (m_closing || !m_window) {
        return;
    }
    const platform::ScreenRef screen = foundation::screenForWindow(m_window->windowHandle());
    if (!screen) {
        return;
    }
    const ScreenFit fit =
        vq::editor::keepWindowOnScreen(fromQt(m_window->geometry()), m_window->minimumSize(), screen->visibleFrame);
    // As in refreshToolbar, the minimum is set before the geometry, because a smaller frame would
    // otherwise be held at the former minimum.
    if (fit.minimumSize.toSize() != m_window->minimumSize()) {
        m_window->setMinimumSize(fit.minimumSize.toSize());
    }
    const QRect next = toQt(fit.frame).toRect();
    // Compared first, so a window that already fits is neither moved nor laid out again.
    if (next != m_window->geometry()) {
        m_window->setGeometry(next);
        m_surface->layoutNow();
    }
}

// Builds the stitch mode for every editor, also without a stitch; it stays idle until begin is
// called. Its overlay is the last one made on the canvas and so lies above the others.
void Editor::buildStitchMode(const EditorOpenOptions& options)
{
    ImageCanvas* canvas = m_surface->canvas();
    auto* overlay = new StitchReorderOverlay(canvas);
    overlay->setGeometry(canvas->rect());
    overlay->setImageToView(vq::foundation::weaklyOr(*this, QTransform(), [](Editor& editor) -> QTransform {
        if (!editor.m_surface) {
            return {};
        }
        const ImageCanvas* c = editor.m_surface->canvas();
        const QRectF r = c->imageRect();
        // One scale serves both axes. An image 2000 wide shown 1000 wide at (50, 20) gives 0.5,
        // and the image point (400, 200) lands at (250, 120): scaled first, then moved, as Qt
        // applies the left factor first. An empty image gets scale 1, which avoids dividing by
        // zero.
        const double scale = c->image().width() > 0 ? r.width() / c->image().width() : 1.0;
        return QTransform::fromScale(scale, scale) * QTransform::fromTranslate(r.left(), r.top());
    }));
    m_stitchHost = std::make_unique<StitchHost>(*this);
    m_stitch = std::make_unique<StitchMode>(overlay, *m_stitchHost);
    connect(m_stitch.get(), &StitchMode::retractDropped, this, [this] { m_retractTarget = nullptr; });
    // The answer tells the canvas whether the stitch took the event. Without an editor or a stitch
    // mode it is false.
    canvas->setStitchPointerHandler(
        vq::foundation::weaklyOr(*this, false, [](Editor& editor, QMouseEvent* event, QPointF point) {
            return editor.m_stitch && editor.m_stitch->handlePointer(event->type(), point, event->scenePosition());
        }));
    connect(canvas, &ImageCanvas::stitchHovered, this, [this](std::optional<QPointF> point) {
        if (m_stitch) {
            m_stitch->hover(point);
        }
    });
    // After the watermark's and the notes' own following, connected before.
    connect(canvas, &ImageCanvas::imageRectChanged, this, [this] {
        if (m_stitch) {
            m_stitch->overlay()->setGeometry(m_surface->canvas()->rect());
            m_stitch->overlay()->update();
        }
    });
    // Begun last, when the overlay, pointer handler and geometry following are all in place.
    if (options.stitch) {
        m_stitch->begin(options.image, *options.stitch);
        // While composing, options.image is a stand-in of the result's size: the small picture
        // is shown (from construction on); otherwise the image itself.
        if (!m_stitch->composing()) {
            canvas->setPresentationBase(std::nullopt);
        }
    }
}

// Receives the full-size result of a composition. It can arrive after the window has started to
// close or when no composition is awaited, and is then dropped.
void Editor::stitchComposed(const QImage& image, const StitchRequest& request)
{
    if (m_closed || m_closing || !m_stitch || !m_stitch->composing()) {
        return;
    }
    // The composed image is installed before the picture goes, so that it is what gets reduced.
    m_stitch->composed(image, request);
    m_surface->canvas()->setPresentationBase(std::nullopt);
    // Reading and composing the sources left their scratch memory free on the pool's threads.
    foundation::relieveMallocPressure();
}

} // namespace vq::editor

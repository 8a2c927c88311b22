/*
 * Lays out and runs the comparison card: the panes, the zoom controls, the tool pill and the
 * passing badge. Pill clicks enter through performTool and keys through handleKey; they act on the
 * active pane, and changes of tool or colour end in refreshToolbar, which hands the shared
 * settings to each pane and lays the card out. One AnnotationSession keeps tool, ink and stroke
 * widths for all panes, while notes, strokes and undo belong to the single pane. SynchronisedZoom
 * links the panes' zoom and reports back by signals. teardown raises m_tornDown, which callbacks
 * arriving later test before they touch a pane.
 */
#include "comparison/ComparisonSurface.h"

#include "annotations/NoteInteraction.h"
#include "annotations/NotePresets.h"
#include "comparison/ComparisonLog.h"
#include "comparison/ComparisonPane.h"
#include "comparison/model/ComparisonTools.h"
#include "annotations/NoteInput.h"
#include "annotations/NotePreview.h"
#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/output/EditorOutput.h"
#include "editor/tools/StrokeWidths.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/window/AnnotationSession.h"
#include "editor/window/EditorMenus.h"
#include "editor/window/EditorModes.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/ZoomControls.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OwnSignals.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "skin/Fonts.h"
#include "skin/HUDLabel.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/KeyGlyphs.h"
#include "skin/toolbar/PillBar.h"

#include <QCheckBox>
#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vq::comparison {

// Builds in a fixed order: the panes, the zoom link over them, then the wiring that uses both. The
// first activation and toolbar refresh come last, because they need the notes that wirePane gives
// each pane.
ComparisonSurface::ComparisonSurface(const QList<QImage>& images, QWidget* parent)
    : skin::FlippedView(parent),
      m_session(std::make_unique<editor::AnnotationSession>(static_cast<editor::AnnotationSessionHost&>(*this))),
      m_zoom(new editor::ZoomControls(this)), m_zoomHint(new editor::ZoomHintView(this)),
      m_sync(new QCheckBox(foundation::localized(QStringLiteral("同步缩放")), this)),
      m_closeButton(new QPushButton(foundation::localized(QStringLiteral("退出对比")), this)),
      m_pill(new skin::PillBar(this)), m_badge(new skin::HUDLabel(this)), m_tooltip(new skin::HUDLabel(this))
{
    editor::describeToolButtons();
    setAttribute(Qt::WA_TranslucentBackground);
    QList<ZoomablePane*> zoomable;
    for (int i = 0; i < images.size(); ++i) {
        m_panes.push_back(std::make_unique<ComparisonPane>(i, images[i], this));
        zoomable.append(m_panes.back().get());
    }
    m_zoomLink = std::make_unique<SynchronisedZoom>(zoomable);
    connect(m_zoomLink.get(), &SynchronisedZoom::activationRequested, this, &ComparisonSurface::activatePane);
    // The notes follow the image that has moved under them, and the percentage follows the active
    // pane. Positions are logged only after the first painted frame.
    connect(m_zoomLink.get(), &SynchronisedZoom::changed, this, [this] {
        realignPanes();
        showZoom();
        if (m_firstFrameLogged) {
            logLayout();
        }
    });
    for (int i = 0; i < paneCount(); ++i) {
        wirePane(i);
    }
    // The pill, the badge, the tooltip and the note confirm pills lie above the panes.
    m_pill->raise();
    m_badge->raise();
    m_tooltip->raise();
    m_badge->hide();
    m_tooltip->hide();
    // Checked before toggled is connected, so the initial state plays no sound and does not run
    // setSync.
    m_sync->setChecked(true);
    m_sync->setFont(skin::interfaceFont(12));
    connect(m_sync, &QCheckBox::toggled, this, [this](bool on) {
        foundation::AppFeedback::shared().play(on ? foundation::FeedbackEvent::toggleOn
                                                  : foundation::FeedbackEvent::toggleOff);
        setSync(on);
    });
    m_closeButton->setFont(skin::interfaceFont(12, QFont::Medium));
    m_closeButton->setToolTip(foundation::localized(QStringLiteral("退出对比 · Esc")));
    m_closeButton->setObjectName(QStringLiteral("comparison-close"));
    connect(m_closeButton, &QPushButton::clicked, this, &ComparisonSurface::dismissRequested);
    // Wraps a zoom button's action so that its sound plays first. The action is copied into the
    // inner lambda, which outlives this constructor.
    const auto adjusting = [this](auto action) {
        return [this, action] {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
            action(*this);
        };
    };
    // The two steps undo each other, since 0.8 × 1.25 = 1: minus and then plus returns to the same
    // zoom unless a limit cuts in between.
    connect(m_zoom, &editor::ZoomControls::minusClicked, this, adjusting([](ComparisonSurface& s) { s.zoomBy(0.8); }));
    connect(m_zoom, &editor::ZoomControls::plusClicked, this, adjusting([](ComparisonSurface& s) { s.zoomBy(1.25); }));
    connect(m_zoom, &editor::ZoomControls::fitClicked, this, adjusting([](ComparisonSurface& s) { s.fitPanes(); }));
    activatePane(0);
    refreshToolbar();
}

ComparisonSurface::~ComparisonSurface()
{
    // Does nothing if the controller has already torn the surface down. Otherwise it runs while
    // the child widgets still exist, as Qt deletes them after this body.
    teardown();
}

// Connects one pane to the surface. The lambdas keep the pane's index and look the pane up when
// they run. It is called once per pane; a second call would double the connections.
void ComparisonSurface::wirePane(int i)
{
    ComparisonPane& p = pane(i);
    editor::EditorDocument& document = p.document();
    connect(&document, &editor::EditorDocument::displayChanged, this, [this, i](const QImage& image, bool) {
        ComparisonPane& target = pane(i);
        // The canvas takes the new image first; the overlays, the viewport and the label then
        // adjust to it, as an undo can bring back another size.
        target.canvas()->setImage(image);
        target.overlays().present(target.document().state(), image);
        target.viewport()->resetToImage();
        target.refreshLabel();
        // The toolbar's refresh lays the window out too; images placed together refresh once.
        if (!m_placingDecoded) {
            refreshToolbar();
        }
    });
    connect(&document, &editor::EditorDocument::imageChanged, this,
            [this, i](const QImage& image) { Q_EMIT paneImageChanged(i, image); });
    connect(&document, &editor::EditorDocument::historyStepped, this, [this, i] {
        // After an undo or redo the remembered mask may no longer be in the picture, so a change
        // of style must not aim at it.
        pane(i).forgetMaskOperation();
        m_maskPanelUndoPushed = false;
        pane(i).canvas()->resetPenSnap();
    });

    editor::ImageCanvas* canvas = p.canvas();
    connect(canvas, &editor::ImageCanvas::focusRequested, this, [this, i] {
        activatePane(i);
        if (window()) {
            window()->activateWindow();
        }
        // While a note is being written the focus stays in its input; moving it to the canvas
        // would take the keys away from the draft.
        if (!typing()) {
            pane(i).canvas()->setFocus(Qt::MouseFocusReason);
        }
    });
    connect(canvas, &editor::ImageCanvas::committed, this,
            [this, i](const QList<QPointF>& points, editor::ToolId tool, const QColor& ink) {
                commitStroke(points, tool, ink, i);
            });
    connect(canvas, &editor::ImageCanvas::penShapeSnapped, this, [this](const QString& name) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        showBadge(foundation::localized(QStringLiteral("已规整为{0} · 继续拖动可调整大小"), {name}), false, 5);
    });
    // A right click on a canvas does the same as Esc, one step at a time.
    connect(canvas, &editor::ImageCanvas::rightClicked, this, &ComparisonSurface::escape);
    connect(canvas, &editor::ImageCanvas::imageRectChanged, this, [this, i] {
        pane(i).overlays().update();
        if (pane(i).notes()) {
            pane(i).notes()->realign();
        }
    });
    connect(canvas, &editor::ImageCanvas::painted, this, [this] {
        // The first canvas to paint sets the flag for all, so the line is logged once. Painting
        // while the surface is hidden does not count.
        if (!m_firstFrameLogged && isVisible()) {
            m_firstFrameLogged = true;
            qCInfo(lcComparison) << kFirstFrameLog << paneCount();
            logLayout();
        }
    });
    connect(p.viewport(), &editor::ImageViewport::zoomed, this, [this, i](double) {
        // A user's step (not a fit as the window is sized) zooms every pane at once: four smooth
        // redraws of large pictures miss the frame while the wheel turns.
        if (!pane(i).viewport()->followsFit()) {
            for (const auto& each : m_panes) {
                each->canvas()->drawQuickly();
            }
        }
        // Told of fits as well as of the user's steps; what the other panes do about it is the
        // zoom link's decision.
        m_zoomLink->paneZoomed(i);
    });
    // A drag pans its own pane only (the viewport's own connection); the tests read where it went.
    connect(canvas, &editor::ImageCanvas::panned, this, [this] {
        if (m_firstFrameLogged) {
            logLayout();
        }
    });

    // The notes reach the surface through these callbacks alone. Each holds the surface weakly,
    // and those that must return something name the value to use once it is gone.
    editor::EditorNotesHost host;
    host.document =
        foundation::weaklyOr(*this, static_cast<editor::EditorDocument*>(nullptr), [i](ComparisonSurface& surface) {
            // After teardown the pane's document is just a blank replacement, so null is given
            // instead.
            return surface.m_tornDown ? nullptr : &surface.pane(i).document();
        });
    // A surface that is gone counts as busy. One pane still waiting for its image makes the notes
    // of all panes busy.
    host.busy = foundation::weaklyOr(
        *this, true, [](ComparisonSurface& surface) { return surface.m_tornDown || surface.waitingForImages(); });
    host.showBadge =
        foundation::weakly(*this, [](ComparisonSurface& surface, const QString& text, bool failure, int tone) {
            surface.showBadge(text, failure, tone);
        });
    host.quietBadge = foundation::weakly(*this, [](ComparisonSurface& surface) {
        // A failure stays up for its full time; other badges give way. The timer is cancelled
        // along with the badge, so it cannot later hide a newer one.
        if (!surface.m_badge->failure()) {
            surface.m_badgeDismiss.cancel();
            surface.m_badge->hide();
        }
        surface.hideTooltip();
    });
    host.activateNoteTool = foundation::weakly(*this, [i](ComparisonSurface& surface) {
        surface.activatePane(i);
        // The pane is activated first, so that choosing the tool and refreshing the toolbar
        // already apply to it.
        surface.m_session->choose(editor::ToolId::note);
        surface.refreshToolbar();
    });
    host.refreshToolbar = foundation::weakly(*this, [](ComparisonSurface& surface) { surface.refreshToolbar(); });
    host.focusWindow = foundation::weakly(*this, [](ComparisonSurface& surface) {
        if (surface.window()) {
            surface.window()->raise();
            surface.window()->activateWindow();
        }
    });
    // The pill stays inside its pane, beside the note where it hides the least of it.
    host.pillArea = foundation::weaklyOr(*this, QRectF(), [i](ComparisonSurface& surface) {
        // Eight pixels in from each edge of the viewport: one of 600 × 400 at (10, 50) leaves 584
        // × 384 at (18, 58).
        return QRectF(surface.pane(i).viewport()->geometry()).adjusted(8, 8, -8, -8);
    });
    host.pillFrame = placeNoteConfirmPill;
    host.presentExcluding =
        foundation::weakly(*this, [i](ComparisonSurface& surface, const std::optional<QUuid>& excluded) {
            // The state, the image and the excluded note go to the overlays together. After
            // teardown there is nothing left to draw.
            if (!surface.m_tornDown) {
                ComparisonPane& target = surface.pane(i);
                target.overlays().present(target.document().state(), target.displayed(), excluded);
            }
        });
    host.placedBadge = foundation::localized(QStringLiteral("注释已放置 · 拖动移动 · 双击改字"));
    // The host is moved into the notes here, so its callbacks must be complete by this line.
    p.setNotes(std::make_unique<editor::EditorNotes>(canvas, this, std::move(host)));
    // The output keeps working on this document, which is why the pane drops the output before it
    // replaces the document.
    p.setOutput(std::make_unique<editor::EditorOutput>(document, static_cast<editor::EditorActionHost&>(*this)));
}

bool ComparisonSurface::waitingForImages() const
{
    return std::any_of(m_panes.begin(), m_panes.end(), [](const auto& p) { return p->waiting(); });
}

void ComparisonSurface::imagesDecoded(const QList<QImage>& images)
{
    // Images that come after teardown, or a second time once no pane is waiting, are ignored.
    if (m_tornDown || !waitingForImages()) {
        return;
    }
    // While this is set, displayChanged leaves the toolbar alone. Four panes then cost one refresh
    // and layout, done below, instead of four.
    m_placingDecoded = true;
    for (int i = 0; i < paneCount() && i < images.size(); ++i) {
        pane(i).adoptDecoded(images[i]);
    }
    m_placingDecoded = false;
    refreshToolbar();
    // Logged only when no pane is waiting any more, so the line marks the whole comparison as
    // decoded.
    if (!waitingForImages()) {
        qCInfo(lcComparison) << kDecodedLog << paneCount();
    }
}

void ComparisonSurface::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    layoutNow();
}

// Measures the widgets, lets layoutComparison work out the frames and applies them. It can be
// called whenever a size or text has changed.
void ComparisonSurface::layoutNow()
{
    if (m_tornDown) {
        return;
    }
    ComparisonLayoutInput in;
    in.bounds = size();
    in.paneCount = paneCount();
    // The pill is arranged first, because its resulting size is an input of the layout. It may use
    // the card's width less 32, but at least 240: a card 1000 wide gives 968, one 260 wide gives
    // 240.
    m_pill->layoutButtons(std::max(width() - 32.0, 240.0));
    in.pillSize = m_pill->size();
    in.fitButtonWidth = m_zoom->fitButtonWidth();
    in.syncFittingWidth = m_sync->sizeHint().width();
    // Measured with the button's own font, so the width follows the translated title.
    in.closeTitleWidth = QFontMetricsF(m_closeButton->font()).horizontalAdvance(m_closeButton->text());
    in.hintWidth = m_zoomHint->preferredWidth();
    const ComparisonLayout layout = layoutComparison(in);
    m_zoom->setGeometry(layout.zoom.toRect());
    m_sync->setGeometry(layout.sync.toRect());
    m_closeButton->setGeometry(layout.close.toRect());
    m_zoomHint->setGeometry(layout.hint.toRect());
    m_zoomHint->setVisible(layout.hintVisible);
    m_pill->move(layout.pill.topLeft().toPoint());
    for (int i = 0; i < paneCount(); ++i) {
        ComparisonPane& p = pane(i);
        p.label()->setGeometry(layout.labels[i].toRect());
        p.viewport()->setGeometry(layout.viewports[i].toRect());
        // The overlays are placed in the viewport's own coordinates, so they take its rect() at
        // the origin and not its geometry() on the card.
        p.overlays().setGeometry(p.viewport()->rect());
    }
    // Runs after the loop, when each viewport has its new size; a fit worked out earlier would use
    // the old one.
    m_zoomLink->afterLayout();
    if (m_badge->isVisible()) {
        m_badge->setGeometry(placeBadgeFrame(std::nullopt, m_badge->size(), layout.paneArea).toRect());
    }
}

void ComparisonSurface::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const bool dark = m_dark;
    const QColor fill = dark ? QColor(0x1E, 0x1F, 0x23) : QColor(0xF5, 0xF7, 0xFA);
    // Away from its rim and rounded corners the card is one plain colour: a repaint there (the
    // panes' images and the percentage as they zoom) fills rectangles; only what reaches the rim
    // rasterises the card's outline.
    const int corner = 20;
    // One pixel is left out on each side, so the rim's line always falls to the outline branch.
    const QRect within = rect().adjusted(1, 1, -1, -1);
    // The card without its rim and its four 20 × 20 corners. On an 800 × 600 card a repaint around
    // (400, 300) is plain filling, while one at (5, 5) takes the outline path.
    const QRegion plain = QRegion(within)
                              .subtracted(QRect(0, 0, corner, corner))
                              .subtracted(QRect(width() - corner, 0, corner, corner))
                              .subtracted(QRect(0, height() - corner, corner, corner))
                              .subtracted(QRect(width() - corner, height() - corner, corner, corner));
    const QRegion flat = event->region().intersected(plain);
    for (const QRect& r : flat) {
        p.fillRect(r, fill);
    }
    const QRegion rim = event->region().subtracted(plain);
    if (!rim.isEmpty()) {
        p.save();
        // The clip keeps the outline's fill off the parts that are already filled or were not
        // asked to repaint.
        p.setClipRegion(rim);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(skin::continuousRoundedRectPath(QRectF(rect()), corner), fill);
        p.setPen(QPen(dark ? QColor(255, 255, 255, 31) : QColor(255, 255, 255, 217), 1));
        // Half a pixel inwards keeps the one pixel line wholly inside the widget, and the radius
        // shrinks by the same half to stay parallel to the edge.
        p.drawPath(skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5));
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The active pane's accent border; a faint one around the others.
    for (int i = 0; i < paneCount(); ++i) {
        // 0.75 is half of the active border's 1.5, so that line runs from the viewport's edge
        // outwards and covers none of the image.
        const QRectF frame = QRectF(pane(i).viewport()->geometry()).adjusted(-0.75, -0.75, 0.75, 0.75);
        // The test is a pixel wider than the frame to allow for the pen and its soft edge; a
        // border the repaint touches is drawn again.
        if (!event->region().intersects(frame.toAlignedRect().adjusted(-1, -1, 1, 1))) {
            continue;
        }
        const bool isActive = i == m_activeIndex;
        QColor border = isActive ? skin::paletteAccentBlue() : (dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
        border.setAlphaF(isActive ? 0.75 : (dark ? 0.14 : 0.08));
        p.setPen(QPen(border, isActive ? 1.5 : 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 12, 12);
    }
}

// Gets the presses that no child widget took. The left button lets the window system move the
// window, which needs a native window handle; the right button acts like Esc.
void ComparisonSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        escape();
        return;
    }
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    skin::FlippedView::mousePressEvent(event);
}

void ComparisonSurface::setDark(bool dark)
{
    m_dark = dark;
    m_badge->setDark(dark);
    // The tooltip stays dark in both themes.
    m_tooltip->setDark(true);
    QPalette palette = m_sync->palette();
    palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(30, 30, 35));
    m_sync->setPalette(palette);
    m_zoom->setDark(dark);
    m_zoomHint->setDark(dark);
    restyle();
}

// Sets the labels' weight and strength for the active pane, then repaints as little as the change
// allows by comparing with the look recorded at the end of the last call.
void ComparisonSurface::restyle()
{
    const bool dark = m_dark;
    for (int i = 0; i < paneCount(); ++i) {
        QLabel* label = pane(i).label();
        label->setFont(skin::interfaceFont(12, i == m_activeIndex ? QFont::DemiBold : QFont::Medium));
        QPalette palette = label->palette();
        QColor text = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        text.setAlphaF(i == m_activeIndex ? 0.85 : 0.5);
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    // Every zoom gesture activates its pane again: only a change of look repaints, and a change
    // of the active pane repaints just the borders that changed (the whole card repaints slowly).
    if (m_styledDark != dark) {
        update();
    } else if (m_styledActive != m_activeIndex) {
        // Both the pane that lost the border and the one that gained it are repainted. The range
        // check skips an index that names no pane.
        for (int i : {m_styledActive, m_activeIndex}) {
            if (i >= 0 && i < paneCount()) {
                const QRect frame = pane(i).viewport()->geometry();
                // The outer rectangle less the inner one leaves a ring two pixels to either side
                // of the viewport's edge, so the image inside is not repainted.
                update(QRegion(frame.adjusted(-2, -2, 2, 2)).subtracted(frame.adjusted(2, 2, -2, -2)));
            }
        }
    }
    m_styledDark = dark;
    m_styledActive = m_activeIndex;
}

// Makes a pane the one that tools, keys, copy and undo act on. A call for the pane already active
// skips the draft handling but still brings the percentage, the undo button and the note pill up
// to date. An index out of range is ignored.
void ComparisonSurface::activatePane(int index)
{
    if (index < 0 || index >= paneCount() || m_tornDown) {
        return;
    }
    if (index != m_activeIndex) {
        // The old pane's draft is settled: placed when it holds text, else dropped.
        annotations::NoteInteraction& old = active().notes()->interaction();
        if (old.mode() == annotations::NoteInteraction::Mode::editing) {
            old.finishDraft();
        } else if (old.mode() == annotations::NoteInteraction::Mode::typing) {
            if (old.draft() && !old.draft()->text.trimmed().isEmpty()) {
                // Text of nothing but spaces counts as empty, since it is trimmed for the test: "
                // a" is placed and "   " is dropped.
                old.finishDraft();
            } else {
                old.cancelDraft();
            }
        }
        // Done only when a note is selected: switching the notes off and on again lets go of the
        // selection and leaves them enabled.
        if (old.selectedID()) {
            old.setEnabled(false);
            old.setEnabled(true);
        }
    }
    // Changed only now, because active() reads it and the code above still needs the old pane.
    m_activeIndex = index;
    m_zoomLink->setActiveIndex(index);
    showZoom();
    restyle();
    // Undo depends on the pane's own history, so the button is adjusted here without the cost of a
    // full toolbar refresh on each zoom gesture.
    if (skin::HUDButton* undoButton = m_pill->button(QStringLiteral("undo"))) {
        const bool enabled = !active().document().history().isEmpty();
        if (undoButton->isEnabled() != enabled) {
            // A button about to be disabled gives up a press in progress first.
            if (!enabled) {
                undoButton->cancelTracking();
            }
            undoButton->setEnabled(enabled);
            undoButton->refreshAppearance();
        }
    }
    active().notes()->placePill();
}

void ComparisonSurface::showZoom()
{
    if (!m_tornDown) {
        m_zoom->setPercent(active().viewport()->pixelZoom());
    }
}

void ComparisonSurface::realignPanes()
{
    for (auto& p : m_panes) {
        // A pane has no notes before wirePane has run for it or after its teardown.
        if (p->notes()) {
            p->notes()->realign();
        }
    }
}

// Shows a message over the panes for a fixed time and replaces the one before. A failure also
// plays its sound.
void ComparisonSurface::showBadge(const QString& text, bool failure, int tone)
{
    if (m_tornDown) {
        return;
    }
    if (failure) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    }
    qCInfo(lcComparison).noquote() << "comparison badge" << text;
    // The timer of the previous badge would otherwise hide this one too early.
    m_badgeDismiss.cancel();
    // The text may take the card's width less 24, but at least 48: a card 800 wide allows 776.
    m_badge->setText(skin::withLinuxKeyNames(text), false, failure, skin::hudLabelToneOf(tone),
                     std::max(width() - 24.0, 48.0));
    m_badge->raise();
    // The new text can change the badge's size, so it is placed again.
    layoutNow();
    // The task is a member: it is cancelled with the surface.
    m_badgeDismiss.after(skin::kHUDBadgeSeconds, [this] {
        m_badgeDismiss.done();
        m_badge->hide();
    });
}

void ComparisonSurface::showOutcome(const QString& text, bool failure)
{
    showBadge(text, failure, 5);
}

void ComparisonSurface::applyOutcome(const std::optional<editor::EditorOutcome>& outcome)
{
    // No outcome means there is nothing to report, so neither sound nor badge follows.
    if (!outcome) {
        return;
    }
    if (outcome->sound) {
        foundation::AppFeedback::shared().play(*outcome->sound);
    }
    showBadge(outcome->badge, outcome->failure, 5);
}

QWidget* ComparisonSurface::dialogParent() const
{
    return window();
}

// True in both modes that hold an open draft: typing and editing.
bool ComparisonSurface::typing() const
{
    const auto mode = active().notes()->interaction().mode();
    return mode == annotations::NoteInteraction::Mode::typing || mode == annotations::NoteInteraction::Mode::editing;
}

// True when no draft is open or the open one could be finished. On false the draft is still
// unsettled, and the caller should not go on.
bool ComparisonSurface::finishPendingEdits()
{
    return !typing() || active().notes()->interaction().finishDraft();
}

// Offers the key to the active pane's notes before reading it as a shortcut, so that keys meant
// for a draft do not zoom or switch panes. True means the key was used.
bool ComparisonSurface::handleKey(QKeyEvent* event)
{
    if (m_tornDown) {
        return false;
    }
    if (active().notes()->interaction().handleKey(event, activeTool() == noteButton())) {
        return true;
    }
    switch (comparisonKeyAction(event->key(), event->modifiers())) {
    case ComparisonKey::none:
        return false;
    case ComparisonKey::escape:
        escape();
        break;
    case ComparisonKey::nextPane:
        activatePane((m_activeIndex + 1) % paneCount());
        break;
    case ComparisonKey::previousPane:
        // Adding paneCount() - 1 steps back without going below zero: from pane 0 of 3, (0 + 2) %
        // 3 is 2. The step forward wraps the same way, from 2 to 0.
        activatePane((m_activeIndex + paneCount() - 1) % paneCount());
        break;
    case ComparisonKey::zoomIn:
        zoomBy(1.25);
        break;
    case ComparisonKey::zoomOut:
        zoomBy(0.8);
        break;
    case ComparisonKey::fit:
        fitPanes();
        break;
    case ComparisonKey::actualPixels:
        zoomToActualPixels();
        break;
    case ComparisonKey::undo:
        undo();
        break;
    case ComparisonKey::redo:
        redo();
        break;
    case ComparisonKey::copy:
        copyActiveImage();
        break;
    case ComparisonKey::save:
        saveActiveImage();
        break;
    case ComparisonKey::close:
        Q_EMIT dismissRequested();
        break;
    }
    return true;
}

// Takes back one thing per call, the innermost first: an open note, an unfinished stroke, the
// chosen tool, and at last the window itself. With a pen stroke under way it takes three calls to
// ask for closing: stroke, tool, window.
void ComparisonSurface::escape()
{
    if (m_tornDown) {
        return;
    }
    ComparisonPane& p = active();
    annotations::NoteInteraction& notes = p.notes()->interaction();
    // Covers each mode but idle, so a note that is being placed or moved is cancelled here too,
    // not just one with text input.
    if (notes.mode() != annotations::NoteInteraction::Mode::idle) {
        notes.cancelDraft();
        showBadge(foundation::localized(QStringLiteral("已取消这条注释的修改")), false, 3);
        return;
    }
    if (!p.canvas()->points().isEmpty()) {
        // The snapped shape is forgotten along with the points, or it would carry over into the
        // next stroke.
        p.canvas()->resetPenSnap();
        p.canvas()->setPoints({});
        showBadge(foundation::localized(QStringLiteral("已取消这一笔")), false, 5);
        return;
    }
    if (!activeTool().isEmpty()) {
        // The ink panel belongs to the tool being left. A panel open for another target stays.
        if (colorPanelTarget() == editor::ColorPanelTarget::ink) {
            endColorPanel();
        }
        m_session->setAnnotating(false);
        refreshToolbar();
        showBadge(foundation::localized(QStringLiteral("已退出标注")), false, 5);
        return;
    }
    Q_EMIT dismissRequested();
}

// Goes through the zoom link, which decides on the other panes; its changed signal then moves the
// notes and updates the percentage.
void ComparisonSurface::zoomBy(double factor)
{
    m_zoomLink->zoomBy(factor);
}

void ComparisonSurface::fitPanes()
{
    m_zoomLink->fitPanes();
}

void ComparisonSurface::zoomToActualPixels()
{
    m_zoomLink->zoomToActualPixels();
}

// Serves the checkbox and direct calls alike. For a direct call the box is changed with its
// signals blocked, so toggled plays no sound and does not come back here.
void ComparisonSurface::setSync(bool on)
{
    if (m_sync->isChecked() != on) {
        const QSignalBlocker quiet(m_sync);
        m_sync->setChecked(on);
    }
    m_zoomLink->setSync(on);
}

void ComparisonSurface::logLayout() const
{
    // Zoom steps and drags come through here often, so the text is not built unless debug output
    // is on.
    if (!lcComparison().isDebugEnabled()) {
        return;
    }
    // The end-to-end tests click and drag where these lie (window coordinates).
    QStringList parts;
    for (int i = 0; i < paneCount(); ++i) {
        const editor::ImageCanvas* canvas = pane(i).canvas();
        // The image's rectangle lies in canvas coordinates; adding the canvas's corner within the
        // window makes it comparable with the buttons below.
        const QRectF r = canvas->imageRect().translated(canvas->mapTo(window(), QPoint(0, 0)));
        parts << QStringLiteral("pane%1=%2,%3,%4,%5")
                     .arg(i)
                     .arg(qRound(r.x()))
                     .arg(qRound(r.y()))
                     .arg(qRound(r.width()))
                     .arg(qRound(r.height()));
    }
    for (skin::HUDButton* button : m_pill->buttons()) {
        const QPoint c = button->mapTo(window(), button->rect().center());
        parts << QStringLiteral("%1=%2,%3").arg(button->identifierName()).arg(c.x()).arg(c.y());
    }
    qCDebug(lcComparison).noquote() << "comparison layout" << parts.join(u' ');
}

// Draws the card into a picture for the closing motion. It uses reduced or cached images instead
// of painting the canvases, and is empty after teardown or when the card has no area.
QImage ComparisonSurface::motionPicture() const
{
    if (m_tornDown || width() < 1 || height() < 1) {
        return {};
    }
    const double dpr = devicePixelRatioF();
    // The buffer counts device pixels: 800 × 600 at a ratio of 2 makes 1600 × 1200. With the ratio
    // set on the picture, the drawing below can use widget coordinates.
    QImage picture(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = skin::continuousRoundedRectPath(QRectF(rect()), 20);
    p.setClipPath(card);
    p.fillPath(card, m_dark ? QColor(0x1E, 0x1F, 0x23) : QColor(0xF5, 0xF7, 0xFA));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& pane : m_panes) {
        const editor::ImageViewport* viewport = pane->viewport();
        const editor::ImageCanvas* canvas = pane->canvas();
        const QRectF visible(viewport->geometry());
        p.save();
        // Intersects with the card's clip instead of replacing it; the restore further down brings
        // the card's clip back for the label.
        p.setClipPath(skin::continuousRoundedRectPath(visible, 12), Qt::IntersectClip);
        // What the canvas shows: a picture still waiting for its image draws its reduced copy.
        const QImage& shown = canvas->presentationBase() ? *canvas->presentationBase()
                                                         : editor::MotionImageCache::shared().lookup(canvas->image());
        // Stretches whatever picture was found over the image's full rectangle, so a reduced copy
        // covers the same area as the original. Parts outside the viewport are clipped away.
        p.drawImage(canvas->imageRect().translated(visible.topLeft()), shown);
        p.restore();
        QLabel* label = pane->label();
        // Leaving out the window background lets the card's fill show behind the text.
        label->render(&p, label->pos(), QRegion(), QWidget::DrawChildren);
    }
    for (QWidget* child :
         {static_cast<QWidget*>(m_zoom), static_cast<QWidget*>(m_sync), static_cast<QWidget*>(m_zoomHint),
          static_cast<QWidget*>(m_closeButton), static_cast<QWidget*>(m_pill)}) {
        // The zoom hint, for one, is hidden when the layout has no room for it, and then it must
        // not appear in the picture either.
        if (child->isVisible()) {
            child->render(&p, child->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    p.end();
    return picture;
}

// Settles whatever is still open while the surface works normally. It runs as a motion close
// starts and again from teardown, so it has to cope with finding nothing left to do.
void ComparisonSurface::prepareToClose()
{
    for (auto& p : m_panes) {
        if (!p->notes()) {
            continue;
        }
        annotations::NoteInteraction& notes = p->notes()->interaction();
        // Text already written is finished and not lost; the other modes are cancelled. This
        // covers each pane and not just the active one.
        if (notes.mode() == annotations::NoteInteraction::Mode::typing
            || notes.mode() == annotations::NoteInteraction::Mode::editing) {
            notes.finishDraft();
        } else {
            notes.cancelDraft();
        }
    }
    m_badgeDismiss.cancel();
    m_badge->hide();
    hideTooltip();
    if (m_popup) {
        m_popup->dismiss();
        m_popup.reset();
    }
    endColorPanel();
}

void ComparisonSurface::teardown()
{
    if (m_tornDown) {
        return;
    }
    // Must come before the flag is set: finishing a draft needs the pane's document, and the host
    // gives null once m_tornDown is true.
    prepareToClose();
    m_tornDown = true;
    // A closed window asks for nothing more and reports no edit.
    disconnect(this, &ComparisonSurface::dismissRequested, nullptr, nullptr);
    disconnect(this, &ComparisonSurface::paneImageChanged, nullptr, nullptr);
    m_imageSaver = nullptr;
    // The controls live on until the window is deleted, so their signals to this surface are cut
    // now.
    QObject::disconnect(m_zoom, nullptr, this, nullptr);
    m_zoomLink->disconnect(this);
    for (skin::HUDButton* button : m_pill->buttons()) {
        foundation::disconnectOwnSignals(*button);
    }
    // The panes go last, after the controls that could still call on them are disconnected.
    for (auto& p : m_panes) {
        p->teardown();
    }
}

namespace {

// Tells whether the button's tool has a stroke width. An id the registry does not know gives
// false.
bool isShapeTool(const QString& id)
{
    const editor::Tool* tool = editor::toolRegistry().byToolbarId(id);
    return tool && tool->hasStrokeScale();
}

// The tool of a stroke-width button (the pen for any other).
editor::ToolId strokeTool(const QString& id)
{
    const editor::Tool* tool = editor::toolRegistry().byToolbarId(id);
    return tool && tool->hasStrokeScale() ? tool->id() : editor::ToolId::pen;
}

} // namespace

// Empty while nothing is being annotated, even though the session still remembers its last tool.
// Callers take the empty string for "no tool".
QString ComparisonSurface::activeTool() const
{
    return m_session->annotating() ? editor::toolbarId(m_session->tool()) : QString();
}

const editor::InkChoice& ComparisonSurface::ink() const
{
    return m_session->ink();
}

const editor::StrokeScales& ComparisonSurface::strokeScales() const
{
    return m_session->strokeScales();
}

double ComparisonSurface::strokeScale(const QString& tool) const
{
    // An id without a stroke width gives the pen's scale, because strokeTool falls back to the
    // pen.
    return m_session->strokeScales().forTool(strokeTool(tool));
}

// Brings the pill, the canvases and the notes in line with the session and the active pane. It
// reads everything afresh, so it can follow any change, and it replaces callbacks instead of
// adding to them. It ends with a layout, as the pill may have changed its size.
void ComparisonSurface::refreshToolbar()
{
    if (m_tornDown) {
        return;
    }
    hideTooltip();
    // Kept for the comparison at the end, because setButtons may replace the groups.
    const skin::ToolGroups before = m_pill->configuredGroups();
    m_pill->setButtons(
        comparisonToolGroups(activeTool()),
        foundation::weakly(
            *this, [](ComparisonSurface& surface, const QString& identifier) { surface.performTool(identifier); }),
        foundation::weakly(*this, [](ComparisonSurface& surface, skin::HUDButton* button, bool hovering) {
            surface.toolHoverChanged(button, hovering);
        }));
    const bool mosaic = editor::redactionStyleIsMosaic();
    const QColor ink = m_session->ink().current();
    annotations::NoteInteraction& notes = active().notes()->interaction();
    for (skin::HUDButton* button : m_pill->buttons()) {
        const QString id = button->identifierName();
        button->setActive(id == activeTool());
        // Stays empty for a button without a long-press action.
        std::function<void()> longPress;
        QString title;
        if (id == maskButton()) {
            longPress = foundation::weakly(
                *this, [](ComparisonSurface& surface) { surface.m_session->showMaskStyleMenu(false); });
            title = maskButtonTitle(mosaic, m_maskColor);
        } else if (id == QLatin1String("undo")) {
            longPress = foundation::weakly(*this, [](ComparisonSurface& surface) { surface.undoAll(); });
        } else if (isShapeTool(id)) {
            longPress =
                foundation::weakly(*this, [id](ComparisonSurface& surface) { surface.showStrokeWidthMenu(id); });
            const QString label = editor::strokeWidthLabel(strokeScale(id));
            title = id == penButton()
                ? foundation::localized(QStringLiteral("画笔（{0}）· 长按停顿规整图形 / 再点切换粗细 / 右键选档"),
                                        {label})
                : foundation::localized(QStringLiteral("{0}（{1}）· 再点切换粗细 / 右键或长按选档"),
                                        {foundation::localized(editor::toolDescriptor(strokeTool(id)).nameKey), label});
        } else if (id == noteButton()) {
            title = foundation::localized(QStringLiteral("注释 · 先写后放"));
        } else if (id == QLatin1String("noteSize")) {
            refreshStepper(button);
            title = foundation::localized(QStringLiteral("注释字号：{0}px · 点 − / + 调节 · 点中间选档"),
                                          {qlonglong(std::lround(notes.currentFontSize()))});
        } else if (id == QLatin1String("noteColor")) {
            const QColor colour = notes.currentTextColor();
            button->setSwatchColor(colour, skin::HUDButton::SwatchField::ink);
            longPress =
                foundation::weakly(*this, [](ComparisonSurface& surface) { surface.m_session->showNoteColorMenu(); });
            title = foundation::localized(QStringLiteral("字体颜色（{0}）· 点按切换 / 长按或右键选更多颜色"),
                                          {annotations::noteTextColorName(colour)});
        } else if (id == QLatin1String("ink")) {
            longPress = foundation::weakly(*this, [](ComparisonSurface& surface) { surface.m_session->showInkMenu(); });
            title = foundation::localized(QStringLiteral("标注颜色 · 点按切换 / 长按或右键选更多颜色"));
        } else if (id == QLatin1String("close")) {
            title = foundation::localized(QStringLiteral("退出对比 · Esc"));
            button->setAccessibleName(foundation::localized(QStringLiteral("退出对比")));
        }
        // The note colour button shows the note's text colour, set above; the others carry the
        // ink.
        if (id != QLatin1String("noteColor")) {
            button->setSwatchColor(ink, skin::HUDButton::SwatchField::ink);
        }
        // Cut even when nothing new is connected. Without this each refresh would add a
        // connection, and one long press would open the menu several times.
        QObject::disconnect(button, &skin::HUDButton::longPressed, this, nullptr);
        if (longPress) {
            connect(button, &skin::HUDButton::longPressed, this, longPress);
        }
        if (!title.isEmpty()) {
            button->setTitle(title);
            // The close button keeps the shorter spoken name set above, without the key.
            if (id != QLatin1String("close")) {
                button->setAccessibleName(title);
            }
        }
        // Undo is the one button that can be disabled here: it needs an entry in the active pane's
        // history.
        const bool enabled = id != QLatin1String("undo") || !active().document().history().isEmpty();
        if (button->isEnabled() != enabled) {
            if (!enabled) {
                button->cancelTracking();
            }
            button->setEnabled(enabled);
            button->refreshAppearance();
        }
    }
    // All canvases get the same tool, so a stroke can start in a pane that was not active until
    // then.
    const editor::ToolId canvasTool = comparisonCanvasTool(activeTool(), mosaic);
    for (int i = 0; i < paneCount(); ++i) {
        ComparisonPane& p = pane(i);
        editor::ImageCanvas* canvas = p.canvas();
        canvas->setInk(ink);
        canvas->setMaskColor(m_maskColor.color());
        canvas->setStrokeScales(m_session->strokeScales());
        // An unchanged tool is left alone, so a refresh for some other reason does not disturb the
        // pen's snapped shape.
        if (canvas->tool() != canvasTool) {
            canvas->resetPenSnap();
            canvas->setTool(canvasTool);
        }
        canvas->updateHoverTracking();
        annotations::NoteInteraction& paneNotes = p.notes()->interaction();
        // Notes respond when no tool or the note tool is chosen. With a pen, shape or mask tool
        // they are off, and the drag belongs to the canvas.
        const bool notesOn = activeTool().isEmpty() || activeTool() == noteButton();
        if (paneNotes.enabled() != notesOn) {
            paneNotes.setEnabled(notesOn);
        }
        if (i == m_activeIndex) {
            paneNotes.refreshDecoration();
            p.notes()->realign();
        }
        canvas->refreshCursor();
    }
    // Runs after the buttons are set, since their number and titles decide how much room the pill
    // needs.
    layoutNow();
    // With another set of buttons a different one may lie under a pointer that has not moved, so
    // hovering is suppressed for it.
    if (m_pill->configuredGroups() != before) {
        resetPillHover();
    }
    if (m_firstFrameLogged) {
        logLayout();
    }
}

// Fills the note size button. Its text and limits depend on the pixel size of the active pane's
// image as well as on the current font size.
void ComparisonSurface::refreshStepper(skin::HUDButton* button)
{
    const QSize pixels = active().document().state().source.size();
    const double size = std::round(active().notes()->interaction().currentFontSize());
    const editor::NoteSizeStepper stepper = editor::noteSizeStepper(pixels, size);
    button->setStepperText(stepper.text);
    button->setStepperCanDecrease(stepper.canDecrease);
    button->setStepperCanIncrease(stepper.canIncrease);
    // Refreshing the toolbar replaces this very connection: it captures nothing read after it.
    QObject::disconnect(button, &skin::HUDButton::stepped, this, nullptr);
    // Part 0 is the middle of the button and opens the size menu; any other value is passed on as
    // the step, smaller or larger.
    connect(button, &skin::HUDButton::stepped, this, [this](int part) {
        if (part == 0) {
            m_session->showNoteSizeMenu();
            return;
        }
        active().notes()->interaction().stepFontSize(part);
        refreshToolbar();
        // Puts the focus back into the note's input if one is open, so that typing can go on after
        // the click.
        refocus(false);
    });
}

void ComparisonSurface::hideTooltip()
{
    m_tooltipHover.hide();
}

void ComparisonSurface::toolHoverChanged(skin::HUDButton* button, bool hovering)
{
    m_tooltipHover.hoverChanged(button, hovering);
}

void ComparisonSurface::resetPillHover()
{
    m_tooltipHover.suppressHover();
}

// Carries out a pill button or menu entry by its id. Ids that can act beside an open draft, such
// as the colours, the note size and the menus, return first. Then an open draft is finished or
// dropped, and only after that is a tool chosen or an action run.
void ComparisonSurface::performTool(const QString& id)
{
    if (m_tornDown) {
        return;
    }
    hideTooltip();
    annotations::NoteInteraction& notes = active().notes()->interaction();
    const auto mode = notes.mode();
    const bool typingNow =
        mode == annotations::NoteInteraction::Mode::typing || mode == annotations::NoteInteraction::Mode::editing;
    // With a note open or selected, the ink button also recolours that note's leader and leaves
    // the note open.
    if (id == QLatin1String("ink") && notes.enabled() && (typingNow || notes.selectedID())) {
        const quint64 before = foundation::AppFeedback::shared().playRequestCount();
        m_session->cycleInk();
        notes.setLeaderColor(m_session->ink().current());
        // Plays the sound only if cycleInk asked for none itself, so that the click is neither
        // silent nor heard twice. The count of requests before and after tells which it was.
        if (foundation::AppFeedback::shared().playRequestCount() == before) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        }
        refreshToolbar();
        return;
    }
    if (id == QLatin1String("inkColorMenu")) {
        return m_session->showInkMenu();
    }
    if (id == QLatin1String("noteColor")) {
        return cycleNoteColor();
    }
    if (id == QLatin1String("noteColorMenu")) {
        return m_session->showNoteColorMenu();
    }
    if (id == QLatin1String("noteSize") || id == QLatin1String("noteSizeMenu")) {
        return m_session->showNoteSizeMenu();
    }
    if (id == QLatin1String("maskStyleMenu")) {
        return m_session->showMaskStyleMenu(false);
    }
    // The menu's id is turned back into its tool's toolbar id, which showStrokeWidthMenu expects.
    if (const editor::Tool* tool = editor::toolRegistry().byStrokeMenuId(id)) {
        return showStrokeWidthMenu(editor::toolbarId(tool->id()));
    }
    // During a draft, undo drops the draft and leaves the pane's history untouched.
    if (id == QLatin1String("undo") && typingNow) {
        notes.cancelDraft();
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
        showBadge(foundation::localized(QStringLiteral("已取消这条注释的修改")), false, 3);
        refreshToolbar();
        return;
    }
    if (id != noteButton() && typingNow) {
        // A note being edited is finished whichever button follows. A new draft is finished only
        // for save, copy and done, kept for ink, and dropped for the rest: typing and then
        // choosing the pen discards it, while editing and then choosing the pen keeps the change.
        const bool finishes = mode == annotations::NoteInteraction::Mode::editing || id == QLatin1String("save")
            || id == QLatin1String("copy") || id == QLatin1String("done");
        if (finishes) {
            // If the draft cannot be finished the action stops here, so nothing is saved or copied
            // without it.
            if (!notes.finishDraft()) {
                return;
            }
        } else if (id != QLatin1String("ink")) {
            notes.cancelDraft();
        }
    }
    const editor::Tool* chosen = editor::toolRegistry().byToolbarId(id);
    if (chosen && chosen->hasStrokeScale()) {
        // Pressing the tool that is already active steps its stroke width instead of choosing it
        // again.
        if (activeTool() == id) {
            cycleStrokeWidth(id);
            return;
        }
        m_session->choose(chosen->id());
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
        showBadge(id == penButton() ? foundation::localized(QStringLiteral("画笔 · 拖动绘制，停顿半秒自动变规则图形"))
                                    : foundation::localized(QStringLiteral("在图上拖拽即可标注")),
                  false, 5);
        refreshToolbar();
    } else if (chosen && chosen->id() == editor::ToolId::note) {
        m_session->choose(editor::ToolId::note);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
        refreshToolbar();
        // Comes after the refresh, which switches the notes back on if a pen, shape or mask tool
        // had turned them off.
        active().notes()->interaction().beginDraft(m_session->ink().current());
    } else if (chosen && editor::isMaskTool(chosen->id())) {
        m_session->choose(chosen->id());
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
        showBadge(foundation::localized(QStringLiteral("拖出矩形遮挡 · 右键或长按图标切换样式")), false, 5);
        refreshToolbar();
    } else if (id == QLatin1String("ink")) {
        m_session->cycleInk();
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        refreshToolbar();
    } else if (id == QLatin1String("undo")) {
        undo();
        refreshToolbar();
    } else if (id == QLatin1String("done")) {
        // Ends the panel for ink or note text only; a panel open for another target stays.
        if (colorPanelTarget() == editor::ColorPanelTarget::ink
            || colorPanelTarget() == editor::ColorPanelTarget::noteText) {
            endColorPanel();
        }
        m_session->setAnnotating(false);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
        showBadge(foundation::localized(QStringLiteral("已退出标注")), false, 5);
        refreshToolbar();
    } else if (id == QLatin1String("copy")) {
        copyActiveImage();
    } else if (id == QLatin1String("save")) {
        saveActiveImage();
    } else if (id == QLatin1String("close")) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
        Q_EMIT dismissRequested();
    } else {
        // An id that matches nothing changes no setting; the pill is just brought up to date.
        refreshToolbar();
    }
}

void ComparisonSurface::cycleStrokeWidth(const QString& tool)
{
    active().notes()->interaction().cancelDraft();
    // The tool is chosen before its width steps, so the new width belongs to the tool in use.
    m_session->choose(strokeTool(tool));
    m_session->cycleStrokeScale(strokeTool(tool));
}

void ComparisonSurface::setStrokeScale(const QString& tool, double scale)
{
    m_session->setStrokeScale(strokeTool(tool), scale);
}

void ComparisonSurface::cycleNoteColor()
{
    active().notes()->interaction().cycleTextColor();
    refreshToolbar();
    refocus(false);
}

// Opens a menu at the pointer, in the y-up coordinates the popup expects, in place of any menu
// still open.
void ComparisonSurface::presentMenu(skin::PirkMenuRows rows, bool keepTyping)
{
    if (m_popup) {
        m_popup->dismiss();
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
    const QPointF anchor = platform::GlobalCoordinates::current().pointFromQt(QCursor::pos());
    m_popup = std::make_unique<skin::PirkPopup>(std::move(rows), false, true, nullptr, std::nullopt, anchor);
    if (keepTyping) {
        // Connected before the menu is shown, so no dismissal is missed. Typing is tested when the
        // menu goes, as the choice made in it may have ended the draft.
        connect(m_popup.get(), &skin::PirkPopup::dismissed, this, [this] {
            if (!m_tornDown && typing()) {
                refocus(false);
            }
        });
    }
    m_popup->present();
}

// Brings the window forward and then sets the focus inside it: to the note's input if a draft is
// open and canvasOnly is false, otherwise to the active canvas.
void ComparisonSurface::refocus(bool canvasOnly)
{
    if (m_tornDown || !window()) {
        return;
    }
    window()->raise();
    window()->activateWindow();
    annotations::NotePreview* preview = active().notes()->interaction().preview();
    if (!canvasOnly && typing() && preview && preview->input()) {
        preview->input()->setFocus(Qt::OtherFocusReason);
    } else {
        active().canvas()->setFocus(Qt::OtherFocusReason);
    }
}

// Opening the menu also selects the tool, after dropping any draft, so a width picked there
// applies to what is drawn next.
void ComparisonSurface::showStrokeWidthMenu(const QString& tool)
{
    active().notes()->interaction().cancelDraft();
    m_session->choose(strokeTool(tool));
    refreshToolbar();
    m_session->showStrokeMenu(strokeTool(tool), false);
}

editor::ColorPanelTarget ComparisonSurface::colorPanelTarget() const
{
    return m_session->colorPanelTarget();
}

void ComparisonSurface::endColorPanel()
{
    m_session->releaseColorPanel();
}

// refreshToolbar reads tool, ink and widths from the session each time, so it needs no word of
// what has changed.
void ComparisonSurface::annotationChanged()
{
    refreshToolbar();
}

void ComparisonSurface::annotationBadge(const QString& text)
{
    showBadge(text, false, 5);
}

void ComparisonSurface::presentAnnotationMenu(skin::PirkMenuRows rows, bool keepTyping)
{
    presentMenu(std::move(rows), keepTyping);
}

void ComparisonSurface::refocusAfterChoice(bool canvasOnly)
{
    refocus(canvasOnly);
}

void ComparisonSurface::inkChanged(const QColor& ink)
{
    annotations::NoteInteraction& notes = active().notes()->interaction();
    // While a pen or mask tool has the notes switched off, a new ink leaves their leader colour as
    // it was.
    if (notes.enabled()) {
        notes.setLeaderColor(ink);
    }
}

QColor ComparisonSurface::noteTextColor() const
{
    return active().notes()->interaction().currentTextColor();
}

void ComparisonSurface::setNoteTextColor(const QColor& colour, bool fromPanel)
{
    active().notes()->interaction().setTextColor(colour, fromPanel);
}

double ComparisonSurface::noteFontScale() const
{
    return active().notes()->interaction().currentFontScale();
}

void ComparisonSurface::setNoteFontScale(double scale)
{
    active().notes()->interaction().setFontScale(scale);
}

// The source's size in pixels, the same measure refreshStepper uses for the size limits.
QSize ComparisonSurface::noteImageSize() const
{
    return active().document().state().source.size();
}

void ComparisonSurface::chooseMaskColor(const foundation::MaskColor& colour, bool showBadge, bool fromPanel)
{
    // Inside this method showBadge is the parameter, which hides the method of the same name.
    setMaskColor(colour, showBadge, fromPanel);
}

void ComparisonSurface::chooseMosaicMasks()
{
    setMaskStyle(true);
}

void ComparisonSurface::maskPanelReset()
{
    // An undo or redo in a pane clears the same flag.
    m_maskPanelUndoPushed = false;
}

} // namespace vq::comparison

/*
 * Runs the shelf panel: it holds the cord, handle, buttons, hints and film cards, and turns their
 * clicks, holds and drags into signals for the rest of the program. State comes in through setters
 * such as setCards(), setCollapsed() and setStatus(), which update the child widgets and refresh
 * the layout where needed. Layout requests are gathered into one queued pass, while a resize or an
 * opening picker lays out at once. The collapsed, drop, selection and picker states together
 * decide which children are visible. The view itself paints just the backdrop and the shadows,
 * which lie beneath its children.
 */
#include "shelf/views/FilmShelfView.h"

#include "foundation/Localized.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/CaptureModes.h"
#include "shelf/views/CardDrawing.h"
#include "shelf/views/ShelfDropGlass.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/HandlePointer.h"
#include "shelf/views/MotionCurves.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfPlaceholder.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/StatusPill.h"
#include "shelf/views/ShelfUsageHint.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/HUDLabel.h"
#include "skin/Palette.h"
#include "skin/Motion.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

double uptimeNow()
{
    return platform::service<platform::Clock>().uptime();
}

} // namespace

// Builds and wires the child widgets, then applies an empty selection, the region mode and the
// collapsed state. Those last three calls reach into many of the children, so a new child they
// touch must be created before them.
FilmShelfView::FilmShelfView(QWidget* parent) : skin::FlippedView(parent)
{
    // A compositor that starts or stops turns the backdrop on or off at the next paint.
    connect(&platform::service<platform::Compositing>(), &platform::Compositing::changed, this, [this] {
        m_backdrop.clear();
        update();
    });
    m_dropGlass = new ShelfDropGlass(this);
    m_dropGlass->hide();
    setAcceptDrops(true);
    m_cord = new ShelfCordView(this);
    m_handle = new ShelfHandle(this);
    new HandlePointer(m_handle);
    // A control's click first takes the action hint down, then passes the request on.
    const auto dismissThen = [this](auto* control, auto event, void (FilmShelfView::*signal)()) {
        connect(control, event, this, [this, signal] {
            dismissActionHint();
            Q_EMIT(this->*signal)();
        });
    };
    connect(m_handle, &ShelfHandle::activated, this, [this] {
        // Read before the signal goes out, because a directly connected slot may call
        // setCollapsed() and change m_collapsed. handleCollapsed thus follows when the click found
        // the shelf expanded, not when it opened it.
        const bool wasCollapsed = m_collapsed;
        Q_EMIT collapseRequested();
        if (!wasCollapsed) {
            Q_EMIT handleCollapsed();
        }
    });
    dismissThen(m_handle, &ShelfHandle::hideRequested, &FilmShelfView::hideRequested);
    dismissThen(m_handle, &ShelfHandle::compareRequested, &FilmShelfView::compareRequested);
    dismissThen(m_handle, &ShelfHandle::stitchVerticalRequested, &FilmShelfView::stitchVerticalRequested);
    dismissThen(m_handle, &ShelfHandle::stitchHorizontalRequested, &FilmShelfView::stitchHorizontalRequested);
    dismissThen(m_handle, &ShelfHandle::airDropRequested, &FilmShelfView::airDropRequested);
    dismissThen(m_handle, &ShelfHandle::clearComparisonRequested, &FilmShelfView::clearComparisonRequested);
    connect(m_handle, &ShelfHandle::contextMenuRequested, this, &FilmShelfView::handleMenuRequested);

    m_manage = new ShelfActionButton(QStringLiteral("ellipsis"), foundation::localized(QStringLiteral("保存与丢弃")),
                                     foundation::localized(QStringLiteral("全部保存、全部丢弃或撤销丢弃")), this);
    dismissThen(m_manage, &ShelfActionButton::triggered, &FilmShelfView::manageRequested);
    m_pasteImage = new ShelfActionButton(QStringLiteral("plus"),
                                         foundation::localized(QStringLiteral("挂入剪贴板图片")), QString(), this);
    m_pasteImage->setObjectName(QStringLiteral("pirk-shelf-paste-image"));
    dismissThen(m_pasteImage, &ShelfActionButton::triggered, &FilmShelfView::pasteImageRequested);
    m_longShot = new ShelfActionButton(QStringLiteral("viewfinder"), foundation::localized(QStringLiteral("框选截图")),
                                       foundation::localized(QStringLiteral("框选截图 · 长按切换功能")), this);
    m_longShot->setAllowsRightClickForLongPress(false);
    m_longShot->setObjectName(QStringLiteral("pirk-shelf-long-shot"));
    connect(m_longShot, &ShelfActionButton::triggered, this, [this] {
        dismissActionHint();
        // While the picker is open, a click on the capture button closes it instead of starting a
        // capture.
        if (m_capturePickerOpen) {
            setCapturePickerOpen(false);
        } else {
            Q_EMIT captureRequested();
        }
    });
    connect(m_longShot, &ShelfActionButton::longPressed, this, [this] {
        dismissActionHint();
        // Exactly one of the two requests goes out for a long press: the picker if hears()
        // confirms that signal, otherwise the plain mode toggle.
        if (hears(&FilmShelfView::captureModePickerRequested)) {
            Q_EMIT captureModePickerRequested();
        } else {
            Q_EMIT captureModeToggleRequested();
        }
    });
    connect(m_longShot, &ShelfActionButton::longPressDragMoved, this,
            [this](QPointF p) { trackCapturePickerDrag(mapFrom(window(), p)); });
    connect(m_longShot, &ShelfActionButton::longPressDragEnded, this,
            [this](QPointF p) { finishCapturePickerDrag(mapFrom(window(), p)); });
    const QString scrollTitle = foundation::localized(QStringLiteral("滚动长截图"));
    const QString recordTitle = foundation::localized(QStringLiteral("选区录屏"));
    // These symbols and titles are starting values; setCapturePickerOpen() overwrites them with
    // the modes on offer before it shows the buttons.
    m_captureOptionButtons[0] = new ShelfActionButton(QStringLiteral("scroll"), scrollTitle, scrollTitle, this);
    m_captureOptionButtons[1] = new ShelfActionButton(QStringLiteral("record.circle"), recordTitle, recordTitle, this);
    for (int i = 0; i < 2; ++i) {
        m_captureOptionButtons[i]->setAllowsRightClickForLongPress(false);
        m_captureOptionButtons[i]->setPickerOptionStyle(true);
        m_captureOptionButtons[i]->setObjectName(QStringLiteral("pirk-shelf-capture-option-%1").arg(i));
        m_captureOptionButtons[i]->hide();
    }
    m_hint = new ShelfStatusView(this);
    m_actionFX = new ShelfActionFXView(this);
    m_empty = new ShelfPlaceholder(this);
    m_usageHint = new ShelfUsageHint(this);
    // The huge limit leaves the hint's preferred width practically unconstrained.
    m_usageHint->resize(int(ShelfUsageHint::preferredWidth(1e9)), 22);
    m_actionHint = new skin::HUDLabel(this);
    m_actionHint->setDark(false);
    m_actionHint->hide();
    // What swells past its own bounds is painted by the effects layer above everything.
    for (ShelfActionButton* button :
         {m_pasteImage, m_manage, m_longShot, m_captureOptionButtons[0], m_captureOptionButtons[1]}) {
        m_actionFX->carry(button, button);
    }
    m_actionFX->carry(m_handle, m_handle);
    m_actionFX->carry(m_hint, m_hint);
    updateSelectionStatus(false, 0, ShelfMultiAction::stitchVertical);
    applyCaptureMode(ShelfCaptureMode::region);
    setCollapsed(true);
}

// The body runs before the members and child widgets are destroyed, so the effects are stopped
// while what they work on still exists.
FilmShelfView::~FilmShelfView()
{
    stopEffects();
}

// Null when no card qualifies, for example when the shelf holds only videos or no thumbnail has
// loaded yet.
FilmCard* FilmShelfView::recentCapture() const
{
    return m_recentCapture.data();
}

// Forgets what the hint was pointing at as well as hiding it, and takes the hover look off the
// five action buttons. The handle's and the status pill's own hover states are left alone.
void FilmShelfView::dismissActionHint()
{
    m_hintedAction.clear();
    m_hintedHandle = false;
    m_actionHint->hide();
    for (ShelfActionButton* button :
         {m_longShot, m_manage, m_pasteImage, m_captureOptionButtons[0], m_captureOptionButtons[1]}) {
        if (button->hot()) {
            button->setHot(false);
            button->update();
        }
    }
}

void FilmShelfView::triggerManageEcho()
{
    if (m_collapsed) {
        return;
    }
    // One timestamp serves both the trigger and the first step, so the echo starts from zero
    // elapsed time.
    const double now = uptimeNow();
    m_effects.engine().triggerManageEcho(now);
    m_manage->setManageEchoActive(true);
    startEffects();
    stepEffects(now);
}

// Resets the echo in the engine, on the button and in the effects layer; leaving out one of them
// would let a stale scale or echo stay on screen.
void FilmShelfView::clearManageEcho()
{
    m_effects.engine().clearManageEcho();
    m_manage->setManageEchoActive(false);
    m_manage->setFxScale(1.0);
    m_actionFX->forgetManageEcho();
    startEffects();
}

// Opens, closes or refreshes the picker, and recomputes the visibility of the buttons around it in
// each case. Calling it with true while open rebuilds the offered modes without replaying the
// entrance. With true on a collapsed shelf the open flag stays as it was and the options stay
// hidden.
void FilmShelfView::setCapturePickerOpen(bool open)
{
    const bool wasOpen = m_capturePickerOpen;
    if (open && !m_collapsed) {
        const QList<ShelfCaptureMode> offered = captureModeAlternatives(m_supportsRegionRecording, m_captureMode);
        // There are two option buttons, so at most two alternatives are kept; button i stands for
        // mode i from here on.
        m_captureOptionModes = offered.mid(0, 2);
        for (qsizetype i = 0; i < m_captureOptionModes.size(); ++i) {
            ShelfActionButton* button = m_captureOptionButtons[i];
            const ShelfCaptureMode mode = m_captureOptionModes[i];
            button->setSymbol(captureModeSymbol(mode));
            button->setTitle(captureModeTitle(mode));
            button->setCustomHelp(captureModeTitle(mode));
            button->applyHelp();
            button->setDark(m_darkAppearance);
            button->setHot(false);
            // The option offers another mode each time the picker opens.
            disconnect(button, &ShelfActionButton::triggered, this, nullptr);
            connect(button, &ShelfActionButton::triggered, this, [this, mode] {
                dismissActionHint();
                Q_EMIT captureModeSelected(mode);
            });
            button->update();
        }
        // With no alternative mode to offer, the picker counts as closed even though opening was
        // asked for.
        m_capturePickerOpen = !m_captureOptionModes.isEmpty();
        if (m_capturePickerOpen && !wasOpen) {
            qCInfo(lcShelf) << "capture picker open";
        }
    } else if (!open && m_capturePickerOpen) {
        m_capturePickerOpen = false;
        m_captureOptionModes.clear();
        dismissActionHint();
    }
    const bool active = m_capturePickerOpen && !m_collapsed && !m_captureOptionModes.isEmpty();
    if (m_longShot->pickerActive() != active) {
        m_longShot->setPickerActive(active);
        m_longShot->update();
    }
    for (int i = 0; i < 2; ++i) {
        const bool shown = active && i < m_captureOptionModes.size();
        m_captureOptionButtons[i]->setVisible(shown);
        if (!shown) {
            m_captureOptionButtons[i]->setHot(false);
        }
    }
    // The options take the place of the neighbouring buttons. With one option just the paste
    // button gives way; with two the manage button is hidden as well.
    m_pasteImage->setVisible(!m_collapsed && !active);
    m_manage->setVisible(!m_collapsed && !(active && m_captureOptionModes.size() == 2));
    if (!active) {
        stopPickerEntrance();
    } else if (!wasOpen) {
        // Only an opening plays the entrance; a refresh of the offered modes does not.
        layoutShelf();
        startPickerEntrance();
    }
}

// Lists the options from the first button on. As setCapturePickerOpen() shows them without gaps,
// position i in this list matches m_captureOptionModes[i], which finishCapturePickerDrag() relies
// on.
QList<ShelfActionButton*> FilmShelfView::visibleCaptureOptionButtons() const
{
    QList<ShelfActionButton*> shown;
    if (!m_capturePickerOpen || m_collapsed) {
        return shown;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(m_captureOptionModes.size(), 2); ++i) {
        // isHidden() tests the button's own state; isVisible() would also be false whenever the
        // window is not on screen.
        if (!m_captureOptionButtons[i]->isHidden()) {
            shown.append(m_captureOptionButtons[i]);
        }
    }
    return shown;
}

// The area of the capture button and the shown options with a margin of 4, or an empty rectangle
// when no picker is showing. A 30 by 30 button at (100, 40) and an equal option at (60, 40) unite
// to 70 by 30 at (60, 40), which grows to 78 by 38 at (56, 36).
QRectF FilmShelfView::capturePickerRect() const
{
    if (!m_capturePickerOpen || m_collapsed) {
        return {};
    }
    QRectF area(m_longShot->geometry());
    for (const ShelfActionButton* button : visibleCaptureOptionButtons()) {
        area = area.united(QRectF(button->geometry()));
    }
    return area.adjusted(-4, -4, 4, 4);
}

namespace {

// An option takes the pointer a little beyond its disc: 3 points aside, 4 above and below.
bool optionContains(const ShelfActionButton& option, QPointF p)
{
    // An option of 30 by 30 at (60, 40) thus takes points from x 57 to 93 and y 36 to 74.
    return QRectF(option.geometry()).adjusted(-3, -4, 3, 4).contains(p);
}

} // namespace

// Follows a held pointer over the open picker: it lights the option beneath and shows its title,
// or the capture button's title when the pointer is back there. Elsewhere the hint is hidden, but
// the picker stays open until the release.
void FilmShelfView::trackCapturePickerDrag(QPointF p)
{
    if (!m_capturePickerOpen || m_collapsed) {
        return;
    }
    ShelfActionButton* hovered = nullptr;
    for (ShelfActionButton* option : visibleCaptureOptionButtons()) {
        // The enlarged areas of neighbouring options can overlap; the first match wins, as it does
        // in finishCapturePickerDrag(), so the option that is lit is the one a release selects.
        if (!hovered && optionContains(*option, p)) {
            hovered = option;
        }
    }
    for (ShelfActionButton* option : visibleCaptureOptionButtons()) {
        if (option->hot() != (option == hovered)) {
            option->setHot(option == hovered);
            option->update();
        }
    }
    if (hovered) {
        showActionHint(hovered->title(), hovered->geometry());
    } else if (QRectF(m_longShot->geometry()).adjusted(-4, -4, 4, 4).contains(p)) {
        showActionHint(m_longShot->title(), m_longShot->geometry());
    } else {
        m_actionHint->hide();
    }
}

// Decides what the release of a held pointer means: over an option it selects that mode, near the
// capture button it leaves the picker open for a later click, and anywhere else it closes the
// picker.
void FilmShelfView::finishCapturePickerDrag(QPointF p)
{
    if (!m_capturePickerOpen || m_collapsed) {
        return;
    }
    const QList<ShelfActionButton*> shown = visibleCaptureOptionButtons();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (optionContains(*shown[i], p)) {
            // Copied before the signal, since a slot that changes the mode or closes the picker
            // rewrites m_captureOptionModes.
            const ShelfCaptureMode mode = m_captureOptionModes[i];
            dismissActionHint();
            qCInfo(lcShelf).noquote() << "capture picker chose" << captureModeName(mode);
            Q_EMIT captureModeSelected(mode);
            return;
        }
    }
    // The margin of 8 is wider than the 4 used while tracking, so a hold released slightly off the
    // button does not close the picker it has just opened.
    if (QRectF(m_longShot->geometry()).adjusted(-8, -8, 8, 8).contains(p)) {
        for (ShelfActionButton* option : m_captureOptionButtons) {
            if (option->hot()) {
                option->setHot(false);
                option->update();
            }
        }
        m_actionHint->hide();
        return;
    }
    setCapturePickerOpen(false);
}

namespace {

platform::Clock& pickerClock()
{
    return platform::service<platform::Clock>();
}

// Mass 0.72, stiffness 440, damping 28: a quick spring that overshoots a little.
constexpr Spring kPickerSpring{0.72, 440, 28};
// Delay between the starts of successive options, length of the fade and size at the start. The
// fade has its own clock and does not wait for the spring to settle.
constexpr double kPickerStagger = 0.025;
constexpr double kPickerFade = 0.14;
constexpr double kPickerStartScale = 0.72;

} // namespace

// Restarts the entrance from the beginning. Stopping first also puts the options in their resting
// pose, so under reduced motion they simply appear in place.
void FilmShelfView::startPickerEntrance()
{
    stopPickerEntrance();
    if (skin::reducedMotion()) {
        return;
    }
    m_pickerEntranceStart = pickerClock().uptime();
    // The first pose is set right away; otherwise the options would show at their final places
    // until the first timer tick.
    stepPickerEntrance();
    m_pickerEntrance.every(1.0 / 60, [this] { stepPickerEntrance(); });
}

void FilmShelfView::stepPickerEntrance()
{
    // Depends on the constant spring alone, so it is worked out once.
    static const double settling = springSettlingDuration(kPickerSpring);
    const double elapsed = pickerClock().uptime() - m_pickerEntranceStart;
    const QRectF capture(m_longShot->geometry());
    int shown = 0;
    for (ShelfActionButton* button : m_captureOptionButtons) {
        if (button->isHidden()) {
            continue;
        }
        // Hidden buttons do not use up a turn. At an elapsed time of 0.02 the first option is at
        // 0.02, while the second is at -0.005 and still waiting.
        const double local = elapsed - kPickerStagger * shown++;
        const double dx = capture.center().x() - QRectF(button->geometry()).center().x();
        // Before its turn an option waits in its starting pose: shrunk, over the capture button, clear.
        const double p = springProgress(kPickerSpring, local);
        const double fade = local <= 0 ? 0 : easeOut(std::min(local / kPickerFade, 1.0));
        // With p at 0 the option sits over the capture button at scale 0.72, at 0.5 it is halfway
        // at 0.86, and at 1 it is in place at full size. An overshoot to 1.1 carries it a tenth of
        // the way beyond and to 1.028.
        button->setEntrancePose({dx * (1 - p), kPickerStartScale + (1 - kPickerStartScale) * p, fade});
    }
    // The last option starts latest, so two options run for 0.025 plus the settling time. The max
    // keeps the delay from going negative when none is shown.
    if (elapsed >= kPickerStagger * std::max(shown - 1, 0) + settling) {
        stopPickerEntrance();
    }
}

// Also clears the poses, so an entrance cut short does not leave an option shrunk, shifted or half
// transparent.
void FilmShelfView::stopPickerEntrance()
{
    m_pickerEntrance.cancel();
    for (ShelfActionButton* button : m_captureOptionButtons) {
        button->setEntrancePose({});
    }
}

// Freezes the cards for a compaction: hover and press are dropped and the cards return to their
// resting frames, so no raised card keeps an enlarged geometry. A repeated call changes nothing.
void FilmShelfView::beginCompacting()
{
    if (!m_compacting) {
        for (FilmCard* card : m_cards) {
            card->setHoverSuppressed(true);
            card->setHot(false, false);
            card->setPressedDown(false);
            card->setGeometry(card->restingFrame().toAlignedRect());
        }
    }
    m_compacting = true;
}

void FilmShelfView::endCompacting()
{
    if (!m_compacting) {
        return;
    }
    m_compacting = false;
    for (FilmCard* card : m_cards) {
        // A drop in progress suppresses hover for its own reason, so the end of compaction must
        // not lift that. Cards still suppressed are put back at rest once more.
        card->setHoverSuppressed(m_acceptingDrop);
        if (card->hoverSuppressed()) {
            card->setHot(false, false);
            card->setPressedDown(false);
            card->setGeometry(card->restingFrame().toAlignedRect());
        }
    }
}

// Takes the mode through effectiveCaptureMode(), so what is stored can differ from what was asked
// for when region recording is not supported. m_captureMode must be set before the picker is
// refreshed, because the picker derives its alternatives from it.
void FilmShelfView::applyCaptureMode(ShelfCaptureMode mode, bool pulse)
{
    m_captureMode = effectiveCaptureMode(m_supportsRegionRecording, mode);
    m_longShot->setSymbol(captureModeSymbol(m_captureMode));
    m_longShot->setTitle(captureModeTitle(m_captureMode));
    m_longShot->setCustomHelp(captureModeHelp(m_supportsRegionRecording, m_captureMode));
    m_longShot->applyHelp();
    // The hold opens the picker; without a pointer it is named after the mode offered first.
    const QList<ShelfCaptureMode> offered = captureModeAlternatives(m_supportsRegionRecording, m_captureMode);
    m_longShot->setLongPressActionName(offered.isEmpty() ? QString() : captureModeTitle(offered.first()));
    if (m_capturePickerOpen) {
        setCapturePickerOpen(true); // the offered modes follow the new one
    }
    if (pulse) {
        m_longShot->startPulse();
    }
}

// Also serves to reapply the current state, as setCards() does after replacing the cards. The
// collapsing block runs while m_collapsed still has its old value; the visibility of the children
// is settled after the assignment.
void FilmShelfView::setCollapsed(bool collapsed)
{
    if (collapsed) {
        setCapturePickerOpen(false);
        m_cursor.dropDiscardArrowLock();
        dismissActionHint();
        m_upwardScrollAccum = 0;
        m_collapsedDuringScrollGesture = false;
        if (m_hint->hot()) {
            m_hint->setHot(false);
            m_hint->update();
        }
        m_manage->setManageEchoActive(false);
        m_manage->setFxScale(1.0);
        // clearManageEcho() starts the effects again, so it has to come before the stopEffects()
        // that ends this block.
        clearManageEcho();
        m_cord->pluckStop();
        m_cord->stopSnaps();
        m_cord->setUnclippedIndices({});
        m_pasteImage->resetPlusEffects();
        releaseHandCursor(false, false);
        for (FilmCard* card : std::as_const(m_cards)) {
            // Stilling a card is followed by applying its hang transform, so that it does not keep
            // the tilt of its last swing.
            card->stillJiggle();
            card->applyHangTransform();
        }
        resetWind();
        stopEffects();
    }
    m_collapsed = collapsed;
    m_cord->setVisible(!collapsed);
    m_handle->configure(int(m_cards.size()), !collapsed, m_comparisonCount, m_selectMode, m_preferredMultiAction);
    if (collapsed && m_recentCapture) {
        m_recentCapture->setRecentBorderVisible(false);
    }
    for (FilmCard* card : std::as_const(m_cards)) {
        if (collapsed) {
            if (card->hot()) {
                card->setHot(false, false);
            }
            card->hide();
        } else {
            card->show();
        }
    }
    m_longShot->setVisible(!collapsed);
    // Called again with the unchanged picker state, because the paste, manage and option buttons
    // also depend on m_collapsed, which has just been set.
    setCapturePickerOpen(m_capturePickerOpen);
    m_empty->hide();
    // The pill keeps its text while collapsed or during a drop, so a standing message comes back
    // afterwards.
    m_hint->setVisible(!collapsed && !m_acceptingDrop && !m_hint->stringValue().isEmpty());
    updateUsageHintVisibility();
    updateDropGlass();
    setNeedsLayout();
    startEffects();
    update();
}

// Hands the style to the existing children. Cards that arrive later get it in setCards(), and the
// options get it again whenever the picker opens.
void FilmShelfView::setDarkAppearance(bool dark)
{
    m_darkAppearance = dark;
    m_cord->setDark(dark);
    m_handle->setDark(dark);
    m_hint->setDark(dark);
    m_empty->setDark(dark);
    m_usageHint->setDark(dark);
    m_dropGlass->setDark(dark);
    m_usageHint->applyAppearance();
    m_actionHint->setDark(dark);
    for (ShelfActionButton* button :
         {m_longShot, m_manage, m_pasteImage, m_captureOptionButtons[0], m_captureOptionButtons[1]}) {
        button->setDark(dark);
        button->update();
    }
    for (FilmCard* card : std::as_const(m_cards)) {
        card->setDark(dark);
        card->removeButton()->setDark(dark);
        card->update();
    }
    update();
}

// Fusing needs both a positive offset and a positive gap. If either is missing, the three values
// fall back together: (0, 30, 12) becomes gap 0, pill height 24 and offset 0.
void FilmShelfView::setFusedHeader(double gapWidth, double pillHeight, double headerOffset)
{
    const bool fused = headerOffset > 0 && gapWidth > 0;
    if (!fused) {
        gapWidth = 0;
    }
    pillHeight = gapWidth > 0 ? pillHeight : 24;
    headerOffset = gapWidth > 0 ? headerOffset : 0;
    // Compared after the fallback, so different unfused inputs count as equal and cause no new
    // layout.
    if (m_handle->state().fusedIslandGapWidth == gapWidth && m_fusedHeaderOffset == headerOffset
        && m_fusedIslandPillHeight == pillHeight) {
        return;
    }
    m_handle->setFusedIslandGapWidth(gapWidth);
    m_fusedHeaderOffset = headerOffset;
    m_fusedIslandPillHeight = pillHeight;
    m_cord->setTopOffset(headerOffset);
    setNeedsLayout();
}

// Replaces the cards and takes them over as children. Cards present in both lists survive, the
// others are hidden and deleted later, and the connections are renewed for the new positions.
void FilmShelfView::setCards(const QList<FilmCard*>& cards)
{
    releaseHandCursor(m_cursor.discardArrowLocked(), false);
    // The old recent card may stay on the shelf without being the recent one any more, so its
    // border goes before the pointer is replaced.
    if (m_recentCapture) {
        m_recentCapture->setRecentBorderVisible(false);
    }
    m_cord->pluckStop();
    m_cord->setUnclippedIndices({});
    for (FilmCard* old : std::as_const(m_cards)) {
        if (cards.contains(old)) {
            continue; // kept across the rebuild: pressed or dragged right now
        }
        old->hide();
        if (old->isDraggingOut()) {
            old->deleteWhenDragEnds(); // it owns the running drag
        } else {
            old->deleteLater();
        }
    }
    m_cards = cards;
    m_recentCapture = findRecentCapture();
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        FilmCard* card = m_cards[i];
        card->setParent(this);
        card->setDark(m_darkAppearance);
        card->removeButton()->setDark(m_darkAppearance);
        // A card kept across a rebuild hears its new place only.
        disconnect(card, &FilmCard::dragStateChanged, this, nullptr);
        // The position is captured by value, so the connection is valid for this list alone; a
        // reordering has to go through setCards().
        connect(card, &FilmCard::dragStateChanged, this, [this, i](const FilmRecord&, bool dragging, double amplitude) {
            cardDragStateChanged(int(i), dragging, amplitude);
        });
        card->setHoverSuppressed(m_acceptingDrop || m_compacting);
        if (card->hoverSuppressed()) {
            card->setHot(false, false);
            card->setPressedDown(false);
            if (!card->restingFrame().isEmpty()) {
                // An empty resting frame means the card has not been given a place yet; applying
                // it would shrink the card to nothing.
                card->setGeometry(card->restingFrame().toAlignedRect());
            }
        }
        card->setVisible(!m_collapsed);
        // Later cards above earlier ones, all below the handle.
        card->stackUnder(m_handle);
    }
    // Brings the new cards, the handle's count and the hints in line with the current state, and
    // asks for a layout.
    setCollapsed(m_collapsed);
}

// Keeps the set of cards that the cord leaves unclipped while they are dragged, and plucks the
// cord where the card hangs. The cord repaints for the set only if membership really changed, so
// repeated reports of one drag are cheap.
void FilmShelfView::cardDragStateChanged(int index, bool dragging, double amplitude)
{
    ShelfCordView& cord = *m_cord;
    QSet<int> unclipped = cord.unclippedIndices();
    const bool changed = dragging ? !unclipped.contains(index) : unclipped.contains(index);
    if (dragging) {
        unclipped.insert(index);
    } else {
        unclipped.remove(index);
    }
    cord.setUnclippedIndices(unclipped);
    if (changed) {
        cord.update();
    }
    // Amplitudes up to 0.05 either way are ignored, and a position without a cord frame is skipped
    // instead of read out of range.
    if (std::abs(amplitude) > 0.05 && index < cord.cardFrames().size()) {
        cord.pluck(cord.cardFrames()[index].center().x(), amplitude);
    }
}

// Picks the newest still image that already has a thumbnail. Since a card without one is passed
// over, the answer can change when a thumbnail loads, and cardThumbnailsChanged() asks again.
FilmCard* FilmShelfView::findRecentCapture() const
{
    FilmCard* recent = nullptr;
    for (FilmCard* card : m_cards) {
        if (card->record().isVideo() || card->thumbnail().isNull()) {
            continue;
        }
        // On equal dates the later card wins.
        if (!recent || card->record().created >= recent->record().created) {
            recent = card;
        }
    }
    return recent;
}

void FilmShelfView::cardThumbnailsChanged()
{
    if (m_recentCapture) {
        m_recentCapture->setRecentBorderVisible(false);
    }
    m_recentCapture = findRecentCapture();
    setRecentCaptureHighlight(window() && window()->isVisible() && !m_collapsed);
    setNeedsLayout();
}

// An empty text hides the pill and can make room for the usage hint. The old visibility and place
// are noted first, so that the shelf repaints only when the shadow has to move, appear or go.
void FilmShelfView::setStatus(const QString& text, bool showsEllipsisBadge, bool offersUndo)
{
    const bool wasShown = !m_hint->isHidden();
    const QRect wasAt = m_hint->geometry();
    m_hint->setShowsEllipsisBadge(showsEllipsisBadge);
    m_hint->setUndoOffered(offersUndo);
    m_hint->setHot(false);
    m_hint->setStringValue(text);
    m_hint->updateAccessibility();
    m_hint->update();
    m_hint->setVisible(!m_collapsed && !m_acceptingDrop && !text.isEmpty());
    updateUsageHintVisibility();
    layoutStatusPill();
    // The pill's shadow is drawn here, beyond the pill's own bounds: it goes or moves with it.
    if (wasShown != !m_hint->isHidden() || wasAt != m_hint->geometry()) {
        update();
    }
}

void FilmShelfView::updateSelectionStatus(bool selectMode, int comparisonCount, ShelfMultiAction action)
{
    m_selectMode = selectMode;
    m_comparisonCount = comparisonCount;
    m_preferredMultiAction = action;
    m_compareTitle = comparisonCount < 2
        ? foundation::localized(QStringLiteral("已选 {0} 张"), {comparisonCount})
        : foundation::localized(QStringLiteral("开始对比 · {0} 张"), {comparisonCount});
    // A comparison takes two to four films. One film gives the count title and no action, three
    // give the compare title with the action enabled, and five keep that title with the action
    // disabled.
    m_compareEnabled = comparisonCount >= 2 && comparisonCount <= 4;
    for (FilmCard* card : std::as_const(m_cards)) {
        card->setSelectMode(selectMode);
    }
    m_handle->configure(int(m_cards.size()), !m_collapsed, comparisonCount, selectMode, action);
    setRecentCaptureHighlight(window() && window()->isVisible() && !m_collapsed);
    updateUsageHintVisibility();
    setNeedsLayout();
    startEffects();
}

// The expiry is kept only while undo is on offer. Withdrawing the offer also ends a running echo
// on the button and on the status pill, which would otherwise point to an action that is gone.
void FilmShelfView::setUndoAvailable(bool available, std::optional<double> expires)
{
    m_undoDiscardExpires = available ? expires : std::nullopt;
    if (m_manage->highlightsUndo() != available) {
        m_manage->setHighlightUndo(available);
        m_manage->update();
    }
    m_effects.engine().setUndoShown(available, uptimeNow());
    if (available) {
        m_manage->setCustomHelp(
            foundation::localized(QStringLiteral("撤销上次丢弃（30秒内有效）· 也可全部保存或丢弃")));
    } else {
        m_manage->setManageEchoActive(false);
        m_manage->setFxScale(1.0);
        clearManageEcho();
        m_hint->removeEchoLayers();
        m_manage->update();
        m_manage->setCustomHelp(std::nullopt);
    }
    m_manage->applyHelp();
    startEffects();
}

void FilmShelfView::setRecentCaptureHighlight(bool show)
{
    if (m_recentCapture) {
        // The request is just one condition: the border also needs an expanded shelf, no selection
        // mode and no film marked for comparison.
        m_recentCapture->setRecentBorderVisible(show && !m_collapsed && !m_selectMode && m_comparisonCount == 0);
    }
}

void FilmShelfView::updateUsageHintVisibility()
{
    // The usage hint yields to any status text, even one whose pill is not showing at the moment.
    m_usageHint->setVisible(!m_collapsed && !m_acceptingDrop && !m_selectMode && !m_cards.isEmpty()
                            && m_hint->stringValue().isEmpty());
}

// Merges requests: three calls in a row queue one layout. If layoutShelf() runs directly in the
// meantime, it clears the flag and the queued call finds nothing to do.
void FilmShelfView::setNeedsLayout()
{
    if (m_layoutPending) {
        return;
    }
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_layoutPending) {
                layoutShelf();
            }
        },
        Qt::QueuedConnection);
}

// Entering is judged by the same test as moving. Qt sends the later move and drop events only if
// the enter event was accepted.
void FilmShelfView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void FilmShelfView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    const auto action =
        data ? dragOperation(*data, event->possibleActions(), ShelfDropTarget::currentDragSequence()) : std::nullopt;
    if (!action) {
        event->ignore();
        return;
    }
    event->setDropAction(*action);
    event->accept();
}

void FilmShelfView::dragLeaveEvent(QDragLeaveEvent* event)
{
    scheduleDropExit();
    event->accept();
}

void FilmShelfView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Copy is preferred whenever the source allows it, even if it proposes a move, so a source
    // offering both is not told to remove its files. A source without copy gets its proposed
    // action.
    const Qt::DropAction action = event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : event->proposedAction();
    if (data && performDrop(*data)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

void FilmShelfView::layoutShelf()
{
    // Cleared before the placing, so that a request made during it queues a new pass and is not
    // lost.
    m_layoutPending = false;
    m_layout.place();
}

void FilmShelfView::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    layoutShelf();
}

void FilmShelfView::hideEvent(QHideEvent* event)
{
    FlippedView::hideEvent(event);
    // The cached backdrop can be dropped while the view is hidden, since the next paint rebuilds
    // it. showEvent() reports the return to the same helper.
    m_pictureRelease.hidden([this] { m_backdrop.clear(); });
}

void FilmShelfView::showEvent(QShowEvent* event)
{
    FlippedView::showEvent(event);
    m_pictureRelease.shown();
}

// True only inside another top-level window that asks for translucency while a compositor is
// running; without the compositor the attribute alone would give no see-through background.
bool FilmShelfView::translucentPanel() const
{
    const QWidget* top = window();
    return top && top != this && top->testAttribute(Qt::WA_TranslucentBackground)
        && platform::service<platform::Compositing>().running();
}

void FilmShelfView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!translucentPanel()) {
        // Without a compositor the panel is opaque: a quiet backdrop stands in for the desktop.
        // The white cord of the standard style reads on a mid tone; the dark style, chosen with
        // the dark theme, takes a deeper one on which its dark cord still reads. It changes only
        // with the size and style.
        const bool dark = m_darkAppearance;
        // The style is the key and the rectangle gives the size, so the gradient is drawn again
        // when either changes and otherwise comes from the cache.
        m_backdrop.paint(painter, QRectF(rect()), (PictureKey() << dark).bytes(), [this, dark](QPainter& p) {
            QLinearGradient backdrop(0, 0, 0, height());
            backdrop.setColorAt(0, dark ? QColor(176, 182, 194) : QColor(205, 211, 222));
            backdrop.setColorAt(1, dark ? QColor(162, 169, 182) : QColor(190, 197, 210));
            p.fillRect(rect(), backdrop);
            p.setPen(QColor(55, 66, 82, 40));
            // Half a point above the lower edge, the line covers exactly the last row of pixels at
            // scale 1 and is not smeared over two.
            p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        });
    }
    // Shadows reach beyond their views' bounds, so the shelf draws them beneath its children.
    if (!m_hint->isHidden()) {
        drawStatusPillShadow(painter, QRectF(m_hint->geometry()), m_darkAppearance);
    }
    // Qt paints child widgets after their parent, so these shadows end up beneath the cards,
    // including parts that fall on a neighbouring card.
    if (!m_collapsed) {
        for (const FilmCard* card : std::as_const(m_cards)) {
            if (!card->isHidden()) {
                card->paintShadow(painter);
            }
        }
    }
}

} // namespace vq::shelf

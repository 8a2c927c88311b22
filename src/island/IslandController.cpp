#include "island/IslandController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "island/IslandLog.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <tuple>

namespace vq::island {

namespace {

QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

bool sameFrame(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5 && std::abs(a.width() - b.width()) < 0.5
        && std::abs(a.height() - b.height()) < 0.5;
}

// Ends a pinned expansion on the program's own clicks outside the panel and on Esc.
class TapOutsideFilter final : public QObject {
public:
    TapOutsideFilter(IslandController* controller, QWidget* panel) : m_controller(controller), m_panel(panel)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            // Seen once per widget the press travels through; only the first can end the pin.
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                m_controller->pinnedMousePressed(m_panel && widget->window() == m_panel.data());
            }
        } else if (event->type() == QEvent::KeyPress) {
            if (qobject_cast<QWidget*>(watched)) {
                m_controller->pinnedKeyPressed(static_cast<QKeyEvent*>(event)->key());
            }
        }
        return false;  // the event goes on unchanged
    }

private:
    IslandController* m_controller;
    QPointer<QWidget> m_panel;
};

} // namespace

QImage scaledThumbnailImage(const QImage& image, double maxSide)
{
    const double w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    const double k = std::min(maxSide / std::max(w, h), 1.0);
    const int nw = std::max(1, int(std::round(w * k)));
    const int nh = std::max(1, int(std::round(h * k)));
    QImage out(nw, nh, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) {
        qCWarning(lcIsland) << "no memory for a thumbnail of" << nw << "x" << nh;
        return {};
    }
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, nw, nh), image);
    return out;
}

IslandController::IslandController(const IslandTextMeasurer& measurer, QObject* parent)
    : QObject(parent), m_sizes(measurer)
{
    m_panel = std::make_unique<FloatingWindow>(nullptr, Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    m_panel->setWindowTitle(QStringLiteral("Vorquell · ") + localized(QStringLiteral("灵动岛")));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setNonActivating(true);
    m_panel->setClickThrough(true);
    m_panel->resize(220, 44);
    m_view = new IslandView(m_panel.get(), measurer);
    m_view->setGeometry(0, 0, 220, 44);
    m_view->managesHoverExternally = true;
    m_view->onPointerActivity = [this](bool inside) { pointerActivity(inside); };
    m_view->onTapCompactBody = [this] { tapCompactBody(); };
    m_view->onDiscardConfirmChanged = [this] { refresh(true); };
    // Translucent only while a compositor blends the body's soft edges; else opaque and shaped.
    auto& compositing = platform::service<platform::Compositing>();
    m_view->setTranslucent(compositing.running());
    connect(&compositing, &platform::Compositing::changed, m_view,
            [view = m_view, &compositing] { view->setTranslucent(compositing.running()); });
    mouseButtonsPressed = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    makeEscapeGrab = platform::makeKeyGrabConnection;
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, [this] {
        if (resolveTarget()) {
            refresh(false);
        }
    });
}

IslandController::~IslandController()
{
    for (int i = 0; i < workCount; ++i) {
        cancelWork(Work(i));
    }
    auto& c = clock();
    c.cancel(m_hoverMonitorTimer);
    c.cancel(m_pulseTimer);
    c.cancel(m_panelAnimation);
    removeTapOutsideMonitors();
}

QWidget* IslandController::panel() const
{
    return m_panel.get();
}

platform::Clock& IslandController::clock() const
{
    return platform::service<platform::Clock>();
}

platform::ScreenRef IslandController::screenUnderMouse() const
{
    return screenContaining(platform::service<platform::Screens>().mouseLocation());
}

std::optional<std::pair<IslandState, platform::ScreenRef>> IslandController::resolveTarget() const
{
    std::optional<std::pair<IslandState, platform::ScreenRef>> result;
    const auto tryState = [&result](const IslandState& state, const platform::ScreenRef& stored) {
        if (result) {
            return;
        }
        if (auto screen = resolveScreen(stored)) {
            result = std::make_pair(state, std::move(screen));
        }
    };
    if (recordingState) tryState(recordingState->state, recordingState->screen);
    if (recordingSetupState) tryState(recordingSetupState->state, recordingSetupState->screen);
    if (countdownState) tryState(countdownState->state, countdownState->screen);
    if (timedSetupState) tryState(timedSetupState->state, timedSetupState->screen);
    if (m_scrollingState) tryState(m_scrollingState->state, m_scrollingState->screen);
    if (m_beckonOn) tryState(BeckonState{}, m_beckonScreen);
    if (capturedActionsState) tryState(capturedActionsState->state, capturedActionsState->screen);
    if (emptyShelfState) tryState(emptyShelfState->state, emptyShelfState->screen);
    if (m_toastState) tryState(m_toastState->state, m_toastState->screen);
    if (m_inspectorState && !m_shelfExpanded && !m_inspectorState->state.isEmpty()) {
        tryState(m_inspectorState->state, m_inspectorState->screen);
    }
    return result;
}

bool IslandController::isShowingInspector() const
{
    const auto target = resolveTarget();
    return target && std::holds_alternative<IslandInspectorData>(target->first);
}

QSizeF IslandController::preferredSize(const IslandGeometry& geometry, const IslandState& state, bool expanded,
                                       bool confirmingDiscard) const
{
    return m_sizes.preferredSize(geometry, state, expanded, confirmingDiscard);
}

QRectF IslandController::islandFrame(const IslandGeometry& g, double width, double height)
{
    QRectF anchor = g.anchorRect;
    if (g.isAnchorless) {
        anchor = g.isBare ? g.screenFrame : g.cutoutRect;
    }
    const double x = std::round(anchor.center().x() - width / 2);
    double y = 0;
    if (g.kind == IslandNotchKind::none) {
        y = std::round(g.visibleFrame.bottom() - height);  // y-up: bottom() is maxY
    } else if (g.kind == IslandNotchKind::fallback) {
        y = std::round(g.screenFrame.bottom() - height);
    } else {
        double top = 0;
        if (g.isAnchorless) {
            top = std::min(g.screenFrame.bottom() - g.topInset, g.visibleFrame.bottom());
        } else {
            top = std::min(g.anchorRect.bottom() + 6, g.screenFrame.bottom());
        }
        y = std::round((top - height) * 2) / 2;
    }
    return {x, y, width, height};
}

bool IslandController::isExpandable() const
{
    return isExpandableState(m_view->state(), m_view->metrics());
}

void IslandController::resetHover()
{
    m_hoverExpanded = false;
    m_tapPinnedExpanded = false;
    m_sawPointerEnterWhileTapPinned = false;
    removeTapOutsideMonitors();
    cancelWork(hoverIntentWork);
    cancelWork(inspectorCollapseWork);
    clock().cancel(m_hoverMonitorTimer);
    m_hoverMonitorTimer = 0;
}

void IslandController::refresh(bool animated)
{
    const quint64 generation = ++m_animationGeneration;
    const bool animate = animated && !reducedMotion();
    const auto target = resolveTarget();

    if (!target) {
        updatePulseTimer(HiddenState{}, animate);
        setIgnoresMouse(true);
        m_isPointerHovering = false;
        resetHover();
        m_lastTargetFrame.reset();
        if (animate && m_panelVisible) {
            const QRectF f = m_panelFrame;
            const double h = std::max(f.height() * 0.42, 10.0);
            // Keeps its top edge (maxY, y-up) and its centre line while it shrinks and fades.
            const QRectF to(f.center().x() - 0.44 * f.width(), f.bottom() - h, 0.88 * f.width(), h);
            animatePanel(to, 0, 0.16, true, [this, generation] { finishCollapse(generation); });
        } else {
            hideNow();
        }
        return;
    }

    const auto& [state, screen] = *target;
    const IslandGeometry geometry = islandGeometry(screen);
    m_view->setMetrics(geometry);
    m_view->setState(state);
    bool hover = false;
    if (isExpandable()) {
        hover = m_hoverExpanded;
    } else {
        resetHover();
    }
    m_view->setHovered(hover);
    updatePulseTimer(state, animate);

    const QSizeF size = preferredSize(geometry, state, m_view->hovered(), m_view->confirmingDiscard());
    const QRectF frame = islandFrame(geometry, size.width(), size.height());
    setIgnoresMouse(!isInteractiveState(state));
    const bool same = m_lastTargetFrame && sameFrame(*m_lastTargetFrame, frame);
    const bool visible = m_panelVisible;
    m_lastTargetFrame = frame;

    if (visible && same) {
        stopPanelAnimation();
        setPanelAlpha(1);
        m_view->update();
    } else if (visible && animate) {
        animatePanel(frame, 1, 0.2, false, {});
    } else if (visible) {
        stopPanelAnimation();
        setPanelFrame(frame);
        setPanelAlpha(1);
    } else if (animate) {
        const QRectF anchor = geometry.anchorRect;
        QSizeF start;
        if (geometry.kind == IslandNotchKind::notch && !geometry.isAnchorless) {
            start = QSizeF(anchor.width() + 36, anchor.height() + 6 + 10);
        } else if (geometry.kind == IslandNotchKind::fallback) {
            start = QSizeF(anchor.width() + 16, std::max(anchor.height(), 22.0));
        } else {
            start = QSizeF(std::min(size.width() * 0.64, 124.0), 22);
        }
        const QRectF startFrame(std::round(frame.center().x() - start.width() / 2), std::round(frame.bottom() - start.height()),
                                start.width(), start.height());
        stopPanelAnimation();
        setPanelFrame(startFrame, false);
        setPanelAlpha(1);
        setPanelVisible(true);
        animatePanel(frame, 1, 0.22, false, {});
    } else {
        stopPanelAnimation();
        setPanelFrame(frame);
        setPanelAlpha(1);
        setPanelVisible(true);
    }
    armAutoDismiss();
}

void IslandController::finishCollapse(quint64 generation)
{
    if (generation == m_animationGeneration) {
        hideNow();
    }
}

void IslandController::hideNow()
{
    stopPanelAnimation();
    setPanelVisible(false);
    m_view->setHovered(false);
    m_view->setState(HiddenState{});
    setPanelAlpha(1);
    if (m_panelFrame.size() != QSizeF(220, 44)) {
        setPanelFrame(QRectF(m_panelFrame.topLeft(), QSizeF(220, 44)), false);
    }
}

void IslandController::setPanelFrame(const QRectF& frame, bool display)
{
    m_panelFrame = frame;
    const QRect qt = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    m_panel->setGeometry(qt);
    m_view->setGeometry(0, 0, qt.width(), qt.height());
    if (display) {
        m_view->update();
    }
}

void IslandController::setPanelAlpha(double alpha)
{
    m_panelAlpha = alpha;
    m_panel->setWindowOpacity(alpha);
}

void IslandController::setPanelVisible(bool visible)
{
    m_panelVisible = visible;
    if (visible) {
        m_panel->show();
        m_panel->raise();
    } else {
        m_panel->hide();
    }
}

void IslandController::setIgnoresMouse(bool ignores)
{
    m_ignoresMouse = ignores;
    m_panel->setClickThrough(ignores);
}

void IslandController::stopPanelAnimation()
{
    clock().cancel(m_panelAnimation);
    m_panelAnimation = 0;
}

void IslandController::animatePanel(const QRectF& to, double alpha, double duration, bool easeIn,
                                    std::function<void()> completion)
{
    stopPanelAnimation();
    qCDebug(lcIsland) << "island moving";
    const QRectF from = m_panelFrame;
    const double fromAlpha = m_panelAlpha;
    const double start = clock().uptime();
    QPointer<IslandController> self(this);
    const auto step = [self, from, to, fromAlpha, alpha, duration, easeIn, start, completion] {
        if (!self) {
            return;
        }
        const double t = std::clamp((self->clock().uptime() - start) / duration, 0.0, 1.0);
        const double e = easeIn ? cubicBezierEase(t, 0.42, 0, 1, 1) : cubicBezierEase(t, 0.2, 0.9, 0.2, 1.0);
        self->setPanelFrame(t >= 1 ? to : lerp(from, to, e));
        self->setPanelAlpha(fromAlpha + (alpha - fromAlpha) * e);
        if (t >= 1) {
            self->stopPanelAnimation();
            const QRect g = self->m_panel->geometry();
            qCDebug(lcIsland).nospace() << "island settled at " << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height();
            if (completion) {
                completion();
            }
        }
    };
    m_panelAnimation = clock().every(1.0 / 60.0, step);
}

void IslandController::updatePulseTimer(const IslandState& state, bool)
{
    bool animating = std::holds_alternative<BeckonState>(state);
    if (const auto* s = stateAs<RecordingSetupState>(state)) animating = !s->starting;
    if (const auto* s = stateAs<RecordingState>(state)) animating = !s->saving && !s->paused;
    if (const auto* s = stateAs<ScrollingState>(state)) animating = !s->paused;
    if (animating && !reducedMotion()) {
        if (!m_pulseTimer) {
            const double start = clock().uptime();
            m_pulseTimer = clock().every(1.0 / 30.0, [this, start] { pulseTick(start); });
        }
        return;
    }
    clock().cancel(m_pulseTimer);
    m_pulseTimer = 0;
    restAnimation();
}

void IslandController::pulseTick(double start)
{
    const double t = clock().uptime() - start;
    IslandView::Animation a;
    a.pulsePhase = 0.5 + 0.5 * std::sin(1.6 * M_PI * t);
    a.waveTime = t;
    if (audioLevelProvider) {
        std::tie(a.systemAudioLevel, a.microphoneLevel) = audioLevelProvider();
    }
    a.sweepAngle = std::fmod(t / 4.2 * 360, 360);
    m_view->setAnimation(a);
}

void IslandController::restAnimation()
{
    IslandView::Animation a;
    a.pulsePhase = 0.75;
    m_view->setAnimation(a);
}

bool IslandController::pointerInsideIsland(double m, double t) const
{
    if (!m_panelVisible) {
        return false;
    }
    const QRectF r = m_lastTargetFrame.value_or(m_panelFrame);
    const QRectF grownRect(r.x() - m, r.y() - m, r.width() + 2 * m, r.height() + m + t);  // y-up
    const QPointF p = platform::service<platform::Screens>().mouseLocation();
    return p.x() >= grownRect.left() && p.x() <= grownRect.right() && p.y() >= grownRect.top() && p.y() <= grownRect.bottom();
}

void IslandController::removeTapOutsideMonitors()
{
    m_tapOutsideGlobalMonitor.reset();
    m_tapOutsideLocalMonitor.reset();
    m_escapeGrab.reset();
}

// ---- work items ----

void IslandController::scheduleWork(Work field, double delay, std::function<void()> action)
{
    cancelWork(field);
    QPointer<IslandController> self(this);
    m_work[field] = clock().after(delay, [self, action] {
        if (self) {
            action();
        }
    });
}

void IslandController::cancelWork(Work field)
{
    if (m_work[field]) {
        clock().cancel(m_work[field]);
        m_work[field] = 0;
    }
}

void IslandController::armAutoDismiss()
{
    if (m_panelVisible) {
        m_isPointerHovering = pointerInsideIsland(4, 6);
        if (m_isPointerHovering) {
            return;
        }
    } else {
        m_isPointerHovering = false;
    }
    // A finished item keeps its id until the next cancel, so each slot is armed here only once.
    if (capturedActionsState && !holdDismissForExternalPopover && !hasWork(capturedActionsWork)) {
        scheduleCapturedActionsDismiss(1.8);
    }
    if (emptyShelfState && !hasWork(emptyShelfWork)) {
        scheduleWork(emptyShelfWork, 1.2, [this] { dismissEmptyShelfNow(); });
    }
    if (m_toastState && m_toastState->state.kind.kind == IslandToastKind::copiedColor && !hasWork(toastWork)) {
        scheduleWork(toastWork, 1.5, [this] { dismissToastNow(); });
    }
}

void IslandController::scheduleCapturedActionsDismiss(double delay)
{
    scheduleWork(capturedActionsWork, delay, [this] { dismissCapturedActionsNow(); });
}

void IslandController::dismissCapturedActionsNow()
{
    if (m_isPointerHovering || holdDismissForExternalPopover) {
        return;
    }
    m_work[capturedActionsWork] = 0;
    capturedActionsState.reset();
    if (onCapturedActionsDismissed) {
        onCapturedActionsDismissed();
    }
    refresh(true);
}

void IslandController::dismissEmptyShelfNow()
{
    if (m_isPointerHovering) {
        return;
    }
    m_work[emptyShelfWork] = 0;
    emptyShelfState.reset();
    refresh(true);
}

void IslandController::dismissToastNow()
{
    if (m_toastState && m_toastState->state.kind.kind == IslandToastKind::copiedColor && m_isPointerHovering) {
        return;
    }
    m_work[toastWork] = 0;
    m_toastState.reset();
    refresh(true);
}

// ---- slots ----

void IslandController::setBeckon(bool on, const platform::ScreenRef& screen)
{
    if (on) {
        const platform::ScreenRef target = screen ? screen : screenUnderMouse();
        if (m_beckonOn && m_beckonScreen == target) {
            return;
        }
        m_beckonOn = true;
        m_beckonScreen = target;
    } else {
        if (!m_beckonOn) {
            return;
        }
        m_beckonOn = false;
        m_beckonScreen.reset();
    }
    refresh(true);
}

void IslandController::setScrolling(int frames, int height, const QImage& image, bool paused, ScrollAutoSpeed speed,
                                    const platform::ScreenRef& screen)
{
    const bool wasEmpty = !m_scrollingState;
    platform::ScreenRef target = screen;
    if (!target) {
        target = (wasEmpty || !m_scrollingState->screen) ? screenUnderMouse() : m_scrollingState->screen;
    }
    SharedImage thumbnail;
    if (!image.isNull()) {
        const qint64 w = image.width(), h = image.height();
        qint64 c = qint64(double(w) * 1.35);
        if (c < 1) {
            c = std::min<qint64>(h, 1);
        }
        if (c >= h) {
            c = h;
        }
        QImage strip = image.copy(0, int(h - c), int(w), int(c));
        if (strip.isNull()) {
            strip = image;
        }
        const QImage scaled = scaledThumbnailImage(strip, 160);
        if (!scaled.isNull()) {
            thumbnail = std::make_shared<const QImage>(scaled);
        }
    }
    m_scrollingState = IslandSlot<ScrollingState>{{frames, height, thumbnail, paused, speed}, target};
    refresh(wasEmpty);
}

void IslandController::clearScrolling()
{
    if (m_scrollingState) {
        m_scrollingState.reset();
        refresh(true);
    }
}

void IslandController::dismissCapturedActions(bool animated)
{
    cancelWork(capturedActionsWork);
    if (!capturedActionsState) {
        return;
    }
    capturedActionsState.reset();
    if (onCapturedActionsDismissed) {
        onCapturedActionsDismissed();
    }
    refresh(animated);
}

void IslandController::clearEmptyShelf(bool animated)
{
    cancelWork(emptyShelfWork);
    if (!emptyShelfState) {
        return;
    }
    emptyShelfState.reset();
    refresh(animated);
}

void IslandController::removeCapturedActionsSilently()
{
    cancelWork(capturedActionsWork);
    if (capturedActionsState) {
        capturedActionsState.reset();
        if (onCapturedActionsDismissed) {
            onCapturedActionsDismissed();
        }
    }
}

void IslandController::showToast(const QString& title, const QString& symbol, const platform::ScreenRef& screen)
{
    cancelWork(toastWork);
    removeCapturedActionsSilently();
    m_toastState = IslandSlot<ToastState>{{IslandToastKind::symbolToast(symbol), title, std::nullopt},
                                          screen ? screen : screenUnderMouse()};
    refresh(true);
    scheduleWork(toastWork, 1.45, [this] { dismissToastNow(); });
}

void IslandController::showShelfPauseToast(bool paused, const QString& message, const platform::ScreenRef& screen)
{
    cancelWork(toastWork);
    removeCapturedActionsSilently();
    m_toastState = IslandSlot<ToastState>{{IslandToastKind::shelf(paused), message, std::nullopt},
                                          screen ? screen : screenUnderMouse()};
    refresh(true);
    scheduleWork(toastWork, paused ? 1.85 : 1.35, [this] { dismissToastNow(); });
}

void IslandController::showCopiedColorToast(const SampleColor& color, ColorCopyFormat format,
                                            const platform::ScreenRef& screen)
{
    cancelWork(toastWork);
    removeCapturedActionsSilently();
    const QString subtitle = colorFormatName(format) + QStringLiteral(" · ") + localized(QStringLiteral("已复制"));
    m_toastState = IslandSlot<ToastState>{{IslandToastKind::copied(color), colorText(color, format), subtitle},
                                          screen ? screen : screenUnderMouse()};
    refresh(true);
    // Under the pointer the toast stays; leaving arms its shorter dismissal.
    if (!m_isPointerHovering) {
        scheduleWork(toastWork, 2.8, [this] { dismissToastNow(); });
    }
}

// ---- inspector ----

void IslandController::inspectorChanged(bool wasShowing)
{
    cancelWork(toastWork);
    m_toastState.reset();
    cancelWork(emptyShelfWork);
    emptyShelfState.reset();
    scheduleInspectorCopiedReset(m_inspectorState->state.copied);
    if (wasShowing) {
        refresh(m_hoverExpanded != m_view->hovered());
    } else {
        m_suppressHoverUntil = clock().uptime() + 0.26;
        refresh(true);
    }
}

void IslandController::showInspectorColor(const SampleColor& color, std::optional<ColorCopyFormat> format,
                                          const platform::ScreenRef& screen)
{
    const bool wasShowing = isShowingInspector();
    IslandInspectorData data = m_inspectorState ? m_inspectorState->state : IslandInspectorData{};
    data.insertColor(color);
    data.copied = format ? std::optional(colorTarget(*format)) : std::nullopt;
    platform::ScreenRef target = screen ? screen : (m_inspectorState && m_inspectorState->screen ? m_inspectorState->screen : screenUnderMouse());
    m_inspectorState = IslandSlot<IslandInspectorData>{data, target};
    inspectorChanged(wasShowing);
}

void IslandController::showInspectorMeasurement(std::optional<IslandInspectorCopyTarget> copied,
                                                const platform::ScreenRef& screen, double widthPx, double heightPx,
                                                double diagonalPx, double scale)
{
    const bool wasShowing = isShowingInspector();
    IslandInspectorData data = m_inspectorState ? m_inspectorState->state : IslandInspectorData{};
    data.measurement = IslandMeasurement{widthPx, heightPx, diagonalPx, scale};
    data.copied = copied;
    platform::ScreenRef target = screen ? screen : (m_inspectorState && m_inspectorState->screen ? m_inspectorState->screen : screenUnderMouse());
    m_inspectorState = IslandSlot<IslandInspectorData>{data, target};
    inspectorChanged(wasShowing);
}

void IslandController::scheduleInspectorCopiedReset(std::optional<IslandInspectorCopyTarget> target)
{
    cancelWork(inspectorCopiedResetWork);
    if (!target) {
        return;
    }
    scheduleWork(inspectorCopiedResetWork, 1.3, [this] {
        m_work[inspectorCopiedResetWork] = 0;
        if (m_inspectorState) {
            m_inspectorState->state.copied.reset();
        }
        redrawInspectorInPlace();
    });
}

void IslandController::setInspectorCopied(std::optional<IslandInspectorCopyTarget> target)
{
    if (!m_inspectorState) {
        return;
    }
    m_inspectorState->state.copied = target;
    scheduleInspectorCopiedReset(target);
    redrawInspectorInPlace();
}

void IslandController::redrawInspectorInPlace()
{
    const auto target = resolveTarget();
    if (target && std::holds_alternative<IslandInspectorData>(target->first)
        && std::holds_alternative<IslandInspectorData>(m_view->state())) {
        m_view->setState(target->first);
        m_view->update();
    }
}

void IslandController::selectInspectorColor(int index)
{
    if (!m_inspectorState) {
        return;
    }
    IslandInspectorData& data = m_inspectorState->state;
    if (index >= 0 && index < data.colors.size()) {
        data.selectedIndex = index;
    }
    data.copied.reset();
    cancelWork(inspectorCopiedResetWork);
    redrawInspectorInPlace();
}

void IslandController::clearInspectorColor()
{
    if (!m_inspectorState) {
        return;
    }
    IslandInspectorData data = m_inspectorState->state;
    data.colors.clear();
    data.selectedIndex = 0;
    if (data.copied && !isSizeTarget(*data.copied)) {
        data.copied.reset();
    }
    if (!data.measurement) {
        m_inspectorState.reset();
        m_hoverExpanded = false;
        clock().cancel(m_hoverMonitorTimer);
        m_hoverMonitorTimer = 0;
    } else {
        m_inspectorState->state = data;
    }
    refresh(true);
}

void IslandController::clearInspectorMeasurement()
{
    if (!m_inspectorState) {
        return;
    }
    IslandInspectorData data = m_inspectorState->state;
    data.measurement.reset();
    if (data.copied && isSizeTarget(*data.copied)) {
        data.copied.reset();
    }
    if (data.colors.isEmpty()) {
        m_inspectorState.reset();
        m_hoverExpanded = false;
        clock().cancel(m_hoverMonitorTimer);
        m_hoverMonitorTimer = 0;
    } else {
        m_inspectorState->state = data;
    }
    refresh(true);
}

void IslandController::setShelfExpanded(bool expanded)
{
    if (expanded == m_shelfExpanded) {
        return;
    }
    m_shelfExpanded = expanded;
    if (expanded) {
        cancelWork(hoverIntentWork);
        cancelWork(inspectorCollapseWork);
        clock().cancel(m_hoverMonitorTimer);
        m_hoverMonitorTimer = 0;
        if (std::holds_alternative<IslandInspectorData>(m_view->state())) {
            m_hoverExpanded = false;
        }
    } else if (isShowingInspector()) {
        m_suppressHoverUntil = clock().uptime() + 0.24;
    }
    refresh(true);
}

// ---- hover and pinning ----

bool IslandController::anyMouseButton() const
{
    return mouseButtonsPressed && mouseButtonsPressed();
}

void IslandController::expandHover()
{
    m_hoverExpanded = true;
    startHoverMonitor();
    m_suppressHoverUntil = clock().uptime() + 0.12;
    m_view->setHovered(true);
    refresh(true);
}

void IslandController::endHoverExpansion()
{
    m_tapPinnedExpanded = false;
    m_sawPointerEnterWhileTapPinned = false;
    removeTapOutsideMonitors();
    if (!m_hoverExpanded) {
        return;
    }
    m_hoverExpanded = false;
    clock().cancel(m_hoverMonitorTimer);
    m_hoverMonitorTimer = 0;
    m_suppressHoverUntil = clock().uptime() + 0.12;
    m_view->setHovered(false);
    refresh(true);
}

void IslandController::startHoverMonitor()
{
    if (m_hoverMonitorTimer) {
        return;
    }
    m_hoverMonitorTimer = clock().every(0.05, [this] { checkHoverExit(); });
}

void IslandController::pointerActivity(bool inside)
{
    m_isPointerHovering = inside;
    if (!isExpandable()) {
        if (capturedActionsState) {
            if (inside) {
                cancelWork(capturedActionsWork);
            } else if (!holdDismissForExternalPopover) {
                scheduleCapturedActionsDismiss(1.8);
            }
        } else if (emptyShelfState) {
            if (inside) {
                cancelWork(emptyShelfWork);
            } else {
                scheduleWork(emptyShelfWork, 1.2, [this] { dismissEmptyShelfNow(); });
            }
        } else if (m_toastState && m_toastState->state.kind.kind == IslandToastKind::copiedColor) {
            if (inside) {
                cancelWork(toastWork);
            } else {
                scheduleWork(toastWork, 1.5, [this] { dismissToastNow(); });
            }
        }
        return;
    }
    if (!inside) {
        cancelWork(hoverIntentWork);
        checkHoverExit();
        return;
    }
    if (m_tapPinnedExpanded) {
        m_sawPointerEnterWhileTapPinned = true;
    }
    cancelWork(inspectorCollapseWork);
    if (m_hoverExpanded || clock().uptime() < m_suppressHoverUntil || m_view->pressedButton()
        || m_view->tappedCompactBody() || hasWork(hoverIntentWork)) {
        return;
    }
    scheduleWork(hoverIntentWork, 0.18, [this] { hoverIntentFired(); });
}

void IslandController::hoverIntentFired()
{
    m_work[hoverIntentWork] = 0;
    if (!isExpandable()) {
        return;
    }
    if (!m_view->pressedButton() && !m_view->tappedCompactBody() && !anyMouseButton() && pointerInsideIsland(2, 10)
        && !m_hoverExpanded) {
        expandHover();
    }
}

void IslandController::checkHoverExit()
{
    if (!m_hoverExpanded) {
        clock().cancel(m_hoverMonitorTimer);
        m_hoverMonitorTimer = 0;
        return;
    }
    if (!isExpandable()) {
        endHoverExpansion();
        return;
    }
    const bool pinHolds = m_tapPinnedExpanded && !m_sawPointerEnterWhileTapPinned;
    if (!pinHolds && !m_view->pressedButton() && !m_view->tappedCompactBody() && !anyMouseButton()
        && !pointerInsideIsland(16, 14)) {
        if (!hasWork(inspectorCollapseWork)) {
            scheduleWork(inspectorCollapseWork, 0.24, [this] { collapseIfStillOutside(); });
        }
        return;
    }
    cancelWork(inspectorCollapseWork);
}

void IslandController::collapseIfStillOutside()
{
    m_work[inspectorCollapseWork] = 0;
    if (!m_hoverExpanded || !isExpandable()) {
        return;
    }
    if (m_view->pressedButton() || m_view->tappedCompactBody() || anyMouseButton()) {
        return;
    }
    if (m_tapPinnedExpanded && !m_sawPointerEnterWhileTapPinned) {
        return;
    }
    if (!pointerInsideIsland(16, 14)) {
        endHoverExpansion();
    }
}

void IslandController::tapCompactBody()
{
    if (!isExpandable()) {
        return;
    }
    lightHapticTick();
    cancelWork(hoverIntentWork);
    cancelWork(inspectorCollapseWork);
    m_tapPinnedExpanded = true;
    m_sawPointerEnterWhileTapPinned = false;
    removeTapOutsideMonitors();
    auto& monitor = platform::service<platform::GlobalInputMonitor>();
    QPointer<IslandController> self(this);
    m_tapOutsideGlobalMonitor = monitor.observeButtonPresses([self](platform::GlobalInputMonitor::Button) {
        if (self) {
            self->pinnedMousePressed(false);
        }
    });
    if (!m_tapOutsideGlobalMonitor) {
        qCInfo(lcIsland) << "no global pointer observation; the pin ends on the program's own input";
    }
    m_tapOutsideLocalMonitor = std::make_unique<TapOutsideFilter>(this, m_panel.get());
    grabEscape();
    if (!m_hoverExpanded) {
        expandHover();
    }
}

void IslandController::pinnedMousePressed(bool insidePanelWindow)
{
    if (!m_tapPinnedExpanded || insidePanelWindow) {
        return;
    }
    if (!pointerInsideIsland(10, 10)) {
        endPin();
    }
}

void IslandController::pinnedKeyPressed(int qtKey)
{
    if (m_tapPinnedExpanded && qtKey == Qt::Key_Escape) {
        endPin();
    }
}

void IslandController::grabEscape()
{
    if (!makeEscapeGrab) {
        return;
    }
    m_escapeGrab = platform::KeyGrab::grab(makeEscapeGrab(), platform::kEscapeKeyCode, this,
                                           [this] { pinnedKeyPressed(Qt::Key_Escape); });
    if (!m_escapeGrab) {
        qCInfo(lcIsland) << "Esc could not be grabbed; it ends the pin only while the program has the keyboard";
    }
}

void IslandController::endPin()
{
    // The monitor that saw the event may be the caller: it is dropped once the event is done.
    std::shared_ptr<platform::GlobalInputMonitor::Observation> global(std::move(m_tapOutsideGlobalMonitor));
    std::shared_ptr<QObject> local(std::move(m_tapOutsideLocalMonitor));
    m_escapeGrab.reset();  // Esc belongs to the other programs again at once
    QTimer::singleShot(0, this, [global, local] {});
    endHoverExpansion();
}

} // namespace vq::island

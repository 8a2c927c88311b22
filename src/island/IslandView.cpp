/*
 * Shows the island's current state as a widget and turns pointer input into control signals.
 * Setters store state, metrics, hover and animation values in the view, and request a repaint when
 * something changed enough; painting then works from a snapshot of them. A press remembers either
 * a button or a tap on the compact body, and the matching release dispatches the button or expands
 * the body. Hover is decided here or, in external mode, left to the owner for expandable states.
 * Without translucency the window is masked to the body, so changes of state, metrics or size also
 * renew the mask.
 */
#include "island/IslandView.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "island/IslandAccessible.h"
#include "island/IslandBodyDrawing.h"
#include "island/IslandLog.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vq::island {

namespace {

// Empty parts are dropped before joining, so "A", "" and "B" give "A · B" without a doubled
// separator.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty()) {
            kept.append(p);
        }
    }
    return kept.join(QStringLiteral(" · "));
}

// The margins apply on both sides, so a dx of 6 widens the rectangle by 12.
QRectF grown(const QRectF& r, double dx, double dy)
{
    return r.adjusted(-dx, -dy, dx, dy);
}

} // namespace

IslandView::IslandView(QWidget* parent, const IslandTextMeasurer& measurer) : QWidget(parent), m_sizes(measurer)
{
    // The function-local static installs the accessibility factory once per process, however many
    // views are created.
    static const bool accessible = (QAccessible::installFactory(islandAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("vorquell-dynamic-island"));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set by hand because Qt may hold back the resize event of a hidden widget until it is shown.
    m_model.bounds = QRectF(0, 0, 220, 44);
    resize(220, 44);
    updateAccessibility();
}

IslandView::~IslandView() = default;

IslandViewModel IslandView::model() const
{
    // Bounds are taken from the live size, so layout and hit tests stay right even before a
    // pending resize event arrives.
    IslandViewModel m = m_model;
    m.bounds = QRectF(QPointF(0, 0), QSizeF(size()));
    return m;
}

void IslandView::resizeEvent(QResizeEvent* event)
{
    m_model.bounds = QRectF(QPointF(0, 0), QSizeF(size()));
    if (!m_translucent) {
        updateWindowShape();
    }
    QWidget::resizeEvent(event);
}

void IslandView::setState(const IslandState& state)
{
    // Relies on the states' own equality. A countdown step under 0.004 is not stored either, so
    // small steps add up against the last stored progress until they pass that limit.
    if (state == m_model.state) {
        return;
    }
    // Stored before the resets below, because setHovered asks the model whether the new state is
    // expandable.
    m_model.state = state;
    // A state that takes no clicks must not keep a hover or press from the one before, or a later
    // release could act on it.
    if (!isInteractiveState(state)) {
        setHovered(false);
        setHoveredButton(std::nullopt);
        setPressedButton(std::nullopt);
    }
    if (!std::holds_alternative<RecordingState>(state)) {
        cancelDiscardConfirmation();
    }
    if (!m_translucent) {
        // A new state can change the body's outline while the widget keeps its size, so no resize
        // event would renew the mask.
        updateWindowShape();
    }
    update();
    updateAccessibility();
}

void IslandView::setMetrics(const IslandGeometry& metrics)
{
    if (metrics == m_model.metrics) {
        return;
    }
    m_model.metrics = metrics;
    if (!m_translucent) {
        updateWindowShape();
    }
    update();
}

void IslandView::setDarkAppearance(bool dark)
{
    if (dark != m_dark) {
        m_dark = dark;
        update();
    }
}

void IslandView::setHovered(bool hovered)
{
    // Emits nothing: code that changes hover on its own account sends hoverChanged itself, so an
    // owner calling this gets no echo.
    if (hovered == m_model.hovered) {
        return;
    }
    m_model.hovered = hovered;
    if (!hovered && m_model.isExpandable()) {
        cancelDiscardConfirmation(); // the discard button exists only on the expanded island
    }
    update();
}

void IslandView::setAnimation(const Animation& v)
{
    const Animation old = m_animation;
    m_animation = v;
    // The values are stored in any case, but a repaint is asked for only when one of them moved
    // past its threshold since the previous call.
    if (std::abs(old.pulsePhase - v.pulsePhase) > 0.01 || std::abs(old.waveTime - v.waveTime) > 0.01
        || std::abs(old.systemAudioLevel - v.systemAudioLevel) > 0.008
        || std::abs(old.microphoneLevel - v.microphoneLevel) > 0.008 || std::abs(old.sweepAngle - v.sweepAngle) > 0.8) {
        updateLiveParts();
    }
}

void IslandView::updateLiveParts()
{
    // With the frame's still layer kept, only its moving parts change: the rest of the window is
    // neither drawn nor sent to the X server again.
    if (const IslandStillLayer* layer = m_drawCache.stillLayer(drawInputs(), std::max(1.0, devicePixelRatioF()))) {
        // An empty live area means nothing on this frame moves, so no repaint is requested.
        // Without a kept layer the whole view is redrawn.
        const QRegion area = layer->liveArea();
        if (!area.isEmpty()) {
            update(area);
        }
        return;
    }
    update();
}

void IslandView::cancelDiscardConfirmation()
{
    // The timer is cancelled even when no confirmation is showing. The flag is cleared without
    // discardConfirmationChanged, which only discardTapped and its timeout send.
    m_discardReset.cancel();
    if (m_model.confirmingDiscard) {
        m_model.confirmingDiscard = false;
        update();
    }
}

int IslandView::recordingElapsedSeconds() const
{
    const auto* rec = stateAs<RecordingState>(m_model.state);
    return rec ? elapsedSeconds(rec->elapsedText) : 0;
}

bool IslandView::takesPointAt(const QPointF& point) const
{
    // The margin of 6 by 4 makes a 200 by 32 body accept points within 212 by 40.
    return isInteractive() && grown(model().bodyRect(), 6, 4).contains(point);
}

void IslandView::setHoveredButton(std::optional<IslandButtonID> id)
{
    if (id != m_hoveredButton) {
        m_hoveredButton = id;
        update();
    }
}

void IslandView::setPressedButton(std::optional<IslandButtonID> id)
{
    if (id != m_pressedButton) {
        m_pressedButton = id;
        update();
    }
}

void IslandView::pointerMoved(const QPointF& point)
{
    if (!isInteractive()) {
        return;
    }
    const IslandViewModel m = model();
    // Must come before the hover decision, since a countdown reads m_hoveredButton further down.
    setHoveredButton(buttonAt(m.buttonLayout(m_sizes), point));
    const bool inside = grown(m.bodyRect(), 4, 2).contains(point);
    // In external mode the view changes hover by itself only for states that cannot expand. For
    // expandable ones it just reports whether the pointer is inside through pointerTracked, and
    // the owner decides.
    if (m_managesHoverExternally) {
        if (!m.isExpandable() && inside != m_model.hovered) {
            setHovered(inside);
            Q_EMIT hoverChanged(inside);
        }
        Q_EMIT pointerTracked(inside);
        return;
    }
    // A countdown counts as hovered only over one of its buttons; other states use the whole body
    // with its 4 by 2 margin.
    const bool hover = std::holds_alternative<CountdownState>(m_model.state) ? m_hoveredButton.has_value() : inside;
    if (hover != m_model.hovered) {
        setHovered(hover);
        Q_EMIT hoverChanged(hover);
    }
}

void IslandView::pointerExited()
{
    setHoveredButton(std::nullopt);
    if (m_managesHoverExternally) {
        // Mirrors pointerMoved: an expandable island stays as it is until the owner reacts to
        // pointerTracked(false).
        if (!model().isExpandable() && m_model.hovered) {
            setHovered(false);
            Q_EMIT hoverChanged(false);
        }
        Q_EMIT pointerTracked(false);
        return;
    }
    if (m_model.hovered) {
        setHovered(false);
        Q_EMIT hoverChanged(false);
    }
}

void IslandView::pressAt(const QPointF& point)
{
    // Clears what an earlier press may have left behind, such as one whose release never arrived.
    m_tappedCompactBody = false;
    m_compactTouchDownPoint.reset();
    const IslandViewModel m = model();
    const auto id = buttonAt(m.buttonLayout(m_sizes), point);
    // Where a click landed, for the end-to-end tests that click the controls.
    qCDebug(lcIsland).noquote() << QStringLiteral("island pressed at %1,%2 on %3")
                                       .arg(qRound(point.x()))
                                       .arg(qRound(point.y()))
                                       .arg(id ? QStringLiteral("%1.%2").arg(int(id->kind)).arg(id->payload)
                                               : QStringLiteral("no control"));
    // A button takes precedence over the body, so pressing a control never arms the expanding tap.
    if (id) {
        setPressedButton(id);
        setHoveredButton(id);
        return;
    }
    // Only an island that is still compact arms the tap; the expansion itself waits for a release
    // or a downward drag.
    if (m.isExpandable() && !m_model.hovered && grown(m.bodyRect(), 8, 6).contains(point)) {
        m_tappedCompactBody = true;
        m_compactTouchDownPoint = point;
    }
}

void IslandView::dragTo(const QPointF& point)
{
    if (!m_tappedCompactBody || !m_compactTouchDownPoint) {
        return;
    }
    const IslandViewModel m = model();
    const double dy = point.y() - m_compactTouchDownPoint->y();
    const double dx = std::abs(point.x() - m_compactTouchDownPoint->x());
    // A pull of at least 10 points downward expands the island, provided it strays sideways by no
    // more than 0.6 of the body's width or 44 points. A body 100 wide allows 60, one 60 wide
    // allows 44.
    if (dy >= 10 && dx <= std::max(0.6 * m.bodyRect().width(), 44.0)) {
        // Disarmed before expanding, so the release that ends the drag does not expand a second
        // time.
        m_tappedCompactBody = false;
        m_compactTouchDownPoint.reset();
        if (m.isExpandable() && !m_model.hovered) {
            expandCompactBody();
        }
    }
}

void IslandView::releaseAt(const QPointF& point)
{
    const IslandViewModel m = model();
    if (m_tappedCompactBody) {
        m_tappedCompactBody = false;
        m_compactTouchDownPoint.reset();
        // The release margin of 14 by 22 is wider than the 8 by 6 of the press, so a finger or
        // pointer that slips a little still counts as a tap.
        if (m.isExpandable() && !m_model.hovered && grown(m.bodyRect(), 14, 22).contains(point)) {
            expandCompactBody();
        }
        return;
    }
    if (!m_pressedButton) {
        return;
    }
    // Copied first, because the next call empties the optional it is read from.
    const IslandButtonID pressed = *m_pressedButton;
    setPressedButton(std::nullopt);
    // The layout is computed afresh, as the state may have changed since the press. If the button
    // is gone, nothing is dispatched; if the pointer left its rectangle by more than 9 by 8
    // points, the press is dropped.
    for (const auto& [id, rect] : m.buttonLayout(m_sizes)) {
        if (id == pressed) {
            if (grown(rect, 9, 8).contains(point)) {
                foundation::lightHapticTick();
                dispatch(id, rect);
            }
            return;
        }
    }
}

void IslandView::activate(const IslandButtonID& id)
{
    // Triggers a control without a pointer. An id absent from the current layout is ignored, so a
    // control that is not on show cannot fire.
    if (const auto rect = model().buttonRect(id, m_sizes)) {
        dispatch(id, *rect);
    }
}

void IslandView::expandCompactBody()
{
    // The owner controls expansion in this mode, so the tap is only reported and hover stays
    // unchanged.
    if (m_managesHoverExternally) {
        Q_EMIT compactBodyTapped();
        return;
    }
    m_model.hovered = true;
    update();
    Q_EMIT hoverChanged(true);
}

void IslandView::discardTapped(const QRectF& rect)
{
    // A recording shorter than 5 seconds is discarded at once: "00:04" goes directly, "00:05" asks
    // first. A second tap while the question is showing confirms it.
    if (recordingElapsedSeconds() < 5 || m_model.confirmingDiscard) {
        // Clears the question and its timer before the signal, so whoever handles the signal sees
        // a view with no confirmation pending.
        cancelDiscardConfirmation();
        Q_EMIT controlActivated(IslandButtonID::plain(IslandButtonID::recordingDiscard), rect);
        return;
    }
    // Starts the question, which lasts 4 seconds; a second tap in that time discards, otherwise
    // the timeout takes it back.
    m_model.confirmingDiscard = true;
    update();
    // The task goes with the view, so its work never outlives it.
    m_discardReset.after(4.0, [this] {
        m_discardReset.done();
        if (m_model.confirmingDiscard) {
            m_model.confirmingDiscard = false;
            update();
            Q_EMIT discardConfirmationChanged();
        }
    });
    // The preferred size takes the confirming flag as an input, so whoever sizes the panel needs
    // to hear of both its start and its timeout.
    Q_EMIT discardConfirmationChanged();
}

void IslandView::dispatch(const IslandButtonID& id, const QRectF& rect)
{
    switch (id.kind) {
    // Discard does not reach controlActivated directly but goes through the confirmation. Pause
    // and stop withdraw a pending question first, and other controls pass straight on.
    case IslandButtonID::recordingDiscard:
        return discardTapped(rect);
    case IslandButtonID::recordingPause:
    case IslandButtonID::recordingStop:
        cancelDiscardConfirmation();
        break;
    default:
        break;
    }
    Q_EMIT controlActivated(id, rect);
}

QString IslandView::accessibleLabel() const
{
    // Builds one spoken line per state, in the order the parts are listed. A hidden island matches
    // no branch and gets an empty string.
    const IslandState& s = m_model.state;
    if (const auto* t = stateAs<TimedSetupState>(s)) {
        // Three seconds in full-screen mode reads "定时截图 · 全屏 · 3s"; a mode other than 1 is read as
        // region.
        return joined({foundation::localized("定时截图"),
                       t->mode == 1 ? foundation::localized("全屏") : foundation::localized("框选"),
                       QString::number(t->seconds) + QLatin1Char('s')});
    }
    if (const auto* r = stateAs<RecordingSetupState>(s)) {
        if (r->starting) {
            return foundation::localized("正在开始…");
        }
        return joined({r->fullScreen ? foundation::localized("全屏录屏") : foundation::localized("选区录屏"),
                       r->outputSizeText, r->qualityText,
                       r->shortcutText.isEmpty()
                           ? foundation::localized("开始录屏")
                           : foundation::localized("开始录屏") + QLatin1Char(' ') + r->shortcutText});
    }
    if (const auto* r = stateAs<RecordingState>(s)) {
        if (r->saving) {
            return foundation::localized("正在保存…");
        }
        const QString stop = r->shortcutText.isEmpty()
            ? foundation::localized("停止并保存录屏")
            : foundation::localized("停止并保存录屏") + QLatin1Char(' ') + r->shortcutText;
        // The first part names what the button would do, not the current state: a paused recording
        // offers to resume.
        return joined(
            {r->paused ? foundation::localized("继续录屏") : foundation::localized("暂停录屏"), stop, r->elapsedText});
    }
    if (const auto* c = stateAs<CountdownState>(s)) {
        return joined({foundation::localized(QStringLiteral("{0} 秒后{1}"), {c->remaining, c->actionText}),
                       foundation::localized("立即抓"), foundation::localized("取消")});
    }
    if (const auto* sc = stateAs<ScrollingState>(s)) {
        return joined({framesText(sc->frames),
                       (sc->paused ? foundation::localized("开始") : foundation::localized("暂停")) + QLatin1Char(' ')
                           + scrollSpeedLabel(sc->speed),
                       foundation::localized("完成")});
    }
    if (const auto* a = stateAs<CapturedActionsState>(s)) {
        return joined({a->statusText, foundation::localized("标注"), foundation::localized("保存"),
                       foundation::localized("分享")});
    }
    if (const auto* e = stateAs<EmptyShelfState>(s)) {
        return joined({foundation::localized("截图会挂在这里"), foundation::localized("框选"),
                       foundation::localized("长截图"), foundation::localized("粘贴"),
                       e->canUndo ? foundation::localized("撤销") : QString()});
    }
    if (const auto* t = stateAs<ToastState>(s)) {
        return joined({t->title, t->subtitle.value_or(QString())});
    }
    if (const auto* d = stateAs<IslandInspectorData>(s)) {
        // Emptiness is tested before selectedColor, which needs at least one colour. With neither
        // colour nor measurement the joined text is empty and a general hint replaces it.
        const QString label =
            joined({d->colors.isEmpty() ? QString() : d->selectedColor().hexString(),
                    d->measurement ? pixelSizeText(d->measurement->widthPx, d->measurement->heightPx) : QString()});
        return label.isEmpty() ? foundation::localized("色号与尺寸常驻灵动岛") : label;
    }
    if (std::holds_alternative<BeckonState>(s)) {
        return foundation::localized("拖到顶部暂存");
    }
    return {};
}

void IslandView::updateAccessibility()
{
    const IslandState& s = m_model.state;
    QString role = QStringLiteral("group");
    // These states are announced as one button although they may hold several controls; states not
    // named here keep "group".
    if (std::holds_alternative<RecordingState>(s) || std::holds_alternative<CountdownState>(s)) {
        role = QStringLiteral("button");
    } else if (const auto* t = stateAs<ToastState>(s)) {
        role = t->kind.kind == IslandToastKind::copiedColor ? QStringLiteral("button") : QStringLiteral("statictext");
    } else if (std::holds_alternative<BeckonState>(s)) {
        role = QStringLiteral("statictext");
    }
    // The role is published twice, as a dynamic property and as the accessible description, so
    // both must be set together.
    setProperty("accessibleRole", role);
    setAccessibleName(accessibleLabel());
    setAccessibleDescription(role);
}

IslandDrawInputs IslandView::drawInputs() const
{
    // One snapshot function serves both painting and updateLiveParts, so the still layer is looked
    // up with the same inputs a frame is drawn from.
    IslandDrawInputs in;
    in.model = model();
    in.darkAppearance = m_dark;
    in.hoveredButton = m_hoveredButton;
    in.pressedButton = m_pressedButton;
    in.pulsePhase = m_animation.pulsePhase;
    in.waveTime = m_animation.waveTime;
    in.sweepAngle = m_animation.sweepAngle;
    in.systemAudioLevel = m_animation.systemAudioLevel;
    in.microphoneLevel = m_animation.microphoneLevel;
    in.reducedMotion = skin::reducedMotion();
    in.translucent = m_translucent;
    return in;
}

void IslandView::setTranslucent(bool translucent)
{
    if (translucent != m_translucent) {
        m_translucent = translucent;
        qCInfo(lcIsland) << (translucent ? "island drawn translucent" : "island drawn opaque and shaped to its body");
        updateWindowShape();
        update();
    }
}

void IslandView::updateWindowShape()
{
    QWidget* w = window();
    if (m_translucent) {
        // The mask is removed only if this view had set one, which avoids touching the window on
        // each call.
        if (m_shapedWindow) {
            w->clearMask();
            m_shapedWindow = false;
        }
        return;
    }
    // A mask is given in window coordinates, so the body region is shifted by the view's position
    // inside its window.
    const QPoint offset = mapTo(w, QPoint(0, 0));
    const QRegion region = islandBodyRegion(model()).translated(offset);
    // An empty region would clear the mask and show the whole window: keep one corner pixel.
    w->setMask(region.isEmpty() ? QRegion(offset.x(), offset.y(), 1, 1) : region);
    m_shapedWindow = true;
}

QPainterPath IslandView::bodyShape() const
{
    return islandBodyPath(model());
}

void IslandView::drawFrame(QPainter& painter)
{
    // The snapshot is a named local so that it lives until the drawing ends, whether or not the
    // context copies it.
    const IslandDrawInputs in = drawInputs();
    IslandDrawContext context(painter, m_sizes, in, m_drawCache);
    drawIsland(context);
}

void IslandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(painter);
}

void IslandView::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held, moves feed the drag test alone, so hover stays frozen until the next
    // move without a button.
    if (event->buttons() != Qt::NoButton) {
        dragTo(event->position());
    } else {
        pointerMoved(event->position());
    }
}

void IslandView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressAt(event->position());
    }
}

void IslandView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        releaseAt(event->position());
    }
}

void IslandView::leaveEvent(QEvent* event)
{
    pointerExited();
    QWidget::leaveEvent(event);
}

} // namespace vq::island

/*
 * Shows a status text as a pill which, while undo is on offer, also works as a button. look()
 * gathers the fields into one value that sizing, the badge position and painting share. The undo
 * echo is a clock task that redraws rings around the badge until its time is up; a non-zero
 * m_echoTask means it is running. paintOverhang() draws the rings, called by paintEvent() unless
 * the overhang is carried elsewhere. A left press released inside the pill emits undoRequested().
 */
#include "shelf/views/ShelfStatusView.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace vq::shelf {

ShelfStatusView::ShelfStatusView(QWidget* parent) : skin::FlippedView(parent)
{
    setAccessibleName(QString());
}

ShelfStatusView::~ShelfStatusView()
{
    if (m_echoTask != 0) {
        platform::service<platform::Clock>().cancel(m_echoTask);
    }
}

void ShelfStatusView::triggerUndoEcho(std::optional<double> start)
{
    // A running echo is removed first, so a new trigger restarts it, or just ends it when one of
    // the conditions below rules out a new one.
    removeEchoLayers();
    if (!m_offersUndo || skin::reducedMotion() || width() <= 40 || height() <= 16
        || !ellipsisBadgeCenter(look(), QSizeF(size()))) {
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    // A given start is on the clock's uptime scale, so an echo can join in partway through.
    m_echoStart = start.value_or(clock.uptime());
    m_echoTask = clock.every(1.0 / 60, foundation::weakly(*this, [](ShelfStatusView& pill) { pill.echoStep(); }));
    // The first step runs at once and needs the task id already set, since echoElapsed() is empty
    // without it. A start too far in the past ends the echo right here.
    echoStep();
}

std::optional<double> ShelfStatusView::echoElapsed() const
{
    if (m_echoTask == 0) {
        return std::nullopt;
    }
    return platform::service<platform::Clock>().uptime() - m_echoStart;
}

void ShelfStatusView::echoStep()
{
    const auto elapsed = echoElapsed();
    if (elapsed && *elapsed >= kUndoEchoDuration + 0.08) {
        removeEchoLayers();
        return;
    }
    // The pill repaints itself only when it draws the rings; the overhang is told of each step
    // either way.
    if (!overhangCarried()) {
        update();
    }
    overhangChanged();
}

void ShelfStatusView::removeEchoLayers()
{
    if (m_echoTask == 0) {
        return;
    }
    platform::service<platform::Clock>().cancel(m_echoTask);
    // The id is cleared before the notice, so that overhangRect() already answers with an empty
    // rectangle.
    m_echoTask = 0;
    update();
    overhangChanged();
}

QRectF ShelfStatusView::overhangRect() const
{
    const auto centre = ellipsisBadgeCenter(look(), QSizeF(size()));
    if (m_echoTask == 0 || !centre || isHidden()) {
        return {};
    }
    // A square centred on the badge, reaching kUndoEchoReach to each side and so possibly past the
    // pill's own bounds.
    return QRectF(*centre - QPointF(kUndoEchoReach, kUndoEchoReach), QSizeF(2 * kUndoEchoReach, 2 * kUndoEchoReach));
}

void ShelfStatusView::paintOverhang(QPainter& painter) const
{
    const auto centre = ellipsisBadgeCenter(look(), QSizeF(size()));
    const auto elapsed = echoElapsed();
    if (centre && elapsed) {
        drawUndoEcho(painter, *centre, *elapsed);
    }
}

void ShelfStatusView::hideEvent(QHideEvent* event)
{
    skin::FlippedView::hideEvent(event);
    removeEchoLayers();
    // Clearing the cached picture is left to m_pictureRelease, which showEvent() tells when the
    // pill is back.
    m_pictureRelease.hidden([this] { m_picture.clear(); });
}

void ShelfStatusView::showEvent(QShowEvent* event)
{
    FlippedView::showEvent(event);
    m_pictureRelease.shown();
}

void ShelfStatusView::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    // The rings follow the badge.
    overhangChanged();
}

StatusPillLook ShelfStatusView::look() const
{
    // The values are matched by position, so they must follow the field order of StatusPillLook;
    // two swapped flags would still compile.
    return {m_stringValue, m_showsEllipsisBadge, m_offersUndo, m_dark, m_hot, m_pressed};
}

double ShelfStatusView::preferredWidth(double limit) const
{
    return statusPillPreferredWidth(look(), limit).first;
}

void ShelfStatusView::updateAccessibility()
{
    // Without an undo offer the pill is display only and every click reaches what lies behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_offersUndo);
    setCursor(m_offersUndo ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_offersUndo
                          ? m_stringValue + QStringLiteral(" · ") + foundation::localized(QStringLiteral("撤销"))
                          : m_stringValue);
    // If the offer is withdrawn in mid-press, clearing the press here makes the later release emit
    // nothing.
    if (!m_offersUndo) {
        setPressed(false);
    }
}

void ShelfStatusView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StatusPillLook current = look();
    const QSizeF size(this->size());
    // The key must hold each look field that affects the drawing, or the pill would go on showing
    // an outdated picture.
    PictureKey key;
    key << current.text << current.showsEllipsisBadge << current.hasUndo << current.dark << current.hot
        << current.pressed;
    m_picture.paint(painter, QRectF(rect()), key.bytes(),
                    [&current, size](QPainter& p) { drawStatusPill(p, current, size); });
    // The rings change with time, so they are painted over the cached picture and not into it.
    if (!overhangCarried()) {
        paintOverhang(painter);
    }
}

void ShelfStatusView::setPressed(bool pressed)
{
    if (pressed != m_pressed) {
        m_pressed = pressed;
        update();
    }
}

void ShelfStatusView::mousePressEvent(QMouseEvent* event)
{
    if (!m_offersUndo || event->button() != Qt::LeftButton) {
        skin::FlippedView::mousePressEvent(event);
        return;
    }
    event->accept();
    setPressed(true);
}

void ShelfStatusView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_offersUndo || !(event->buttons() & Qt::LeftButton)) {
        skin::FlippedView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Sliding off the pill lifts the press and sliding back restores it, so a release outside does
    // nothing.
    setPressed(rect().contains(event->position().toPoint()));
}

void ShelfStatusView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        skin::FlippedView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The press is cleared before the signal, so a handler finds the pill already at rest. The
    // position is checked again because no move need have come before the release.
    setPressed(false);
    if (m_offersUndo && rect().contains(event->position().toPoint())) {
        Q_EMIT undoRequested();
    }
}

} // namespace vq::shelf

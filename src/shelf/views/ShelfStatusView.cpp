#include "shelf/views/ShelfStatusView.h"

#include "foundation/Localized.h"

#include <QMouseEvent>
#include <QPainter>

namespace vq::shelf {

ShelfStatusView::ShelfStatusView(QWidget* parent) : FlippedView(parent)
{
    setAccessibleName(QString());
}

StatusPillLook ShelfStatusView::look() const
{
    return {stringValue, showsEllipsisBadge, bool(onUndo), dark, hot, m_pressed};
}

double ShelfStatusView::preferredWidth(double limit) const
{
    return statusPillPreferredWidth(look(), limit).first;
}

void ShelfStatusView::updateAccessibility()
{
    // Without an undo offer the pill is display only and every click reaches what lies behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, !onUndo);
    setCursor(onUndo ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(onUndo ? stringValue + QStringLiteral(" · ") + localized(QStringLiteral("撤销")) : stringValue);
    if (!onUndo) {
        setPressed(false);
    }
}

void ShelfStatusView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawStatusPill(painter, look(), QSizeF(size()));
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
    if (!onUndo || event->button() != Qt::LeftButton) {
        FlippedView::mousePressEvent(event);
        return;
    }
    event->accept();
    setPressed(true);
}

void ShelfStatusView::mouseMoveEvent(QMouseEvent* event)
{
    if (!onUndo || !(event->buttons() & Qt::LeftButton)) {
        FlippedView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setPressed(rect().contains(event->position().toPoint()));
}

void ShelfStatusView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        FlippedView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    setPressed(false);
    if (onUndo && rect().contains(event->position().toPoint())) {
        const auto undo = onUndo;
        undo();
    }
}

} // namespace vq::shelf

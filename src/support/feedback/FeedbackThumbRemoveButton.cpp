/*
 * Draws a small round button with a white cross. The enter and leave events set m_hovered and ask
 * for a repaint, and paintEvent picks the disc's colour by that flag; clicks are left to
 * QAbstractButton.
 */
#include "support/feedback/FeedbackThumbRemoveButton.h"

#include "foundation/Localized.h"

#include <QPainter>

namespace vq::support {

FeedbackThumbRemoveButton::FeedbackThumbRemoveButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    // The button has no text, so this name is what a screen reader can announce.
    setAccessibleName(foundation::localized("删除"));
}

void FeedbackThumbRemoveButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void FeedbackThumbRemoveButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void FeedbackThumbRemoveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = m_hovered ? QColor(220, 52, 48) : QColor(18, 20, 26);
    disc.setAlphaF(m_hovered ? 0.96f : 0.78f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QColor white(Qt::white);
    white.setAlphaF(0.96f);
    painter.setPen(QPen(white, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Leaves 18 - 2 × 5.2 = 7.6 units for the cross, well inside the disc.
    const QRectF cross = QRectF(rect()).adjusted(5.2, 5.2, -5.2, -5.2);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

} // namespace vq::support

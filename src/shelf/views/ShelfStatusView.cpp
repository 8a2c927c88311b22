#include "shelf/views/ShelfStatusView.h"

#include "foundation/Localized.h"
#include "shelf/views/TextMeasure.h"
#include "skin/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

QFont statusFont()
{
    return interfaceFont(12, QFont::Medium);
}

QString undoText()
{
    return localized(QStringLiteral("撤销"));
}

} // namespace

ShelfStatusView::ShelfStatusView(QWidget* parent) : FlippedView(parent)
{
    setAccessibleName(QString());
}

double ShelfStatusView::preferredWidth(double limit) const
{
    double width = std::ceil(measureTextWidth(stringValue, statusFont())) + 32;
    if (onUndo) {
        width += std::ceil(measureTextWidth(undoText(), statusFont())) + 20;
    }
    return std::min(std::max(width, 80.0), limit);
}

void ShelfStatusView::updateAccessibility()
{
    setAccessibleName(stringValue);
}

void ShelfStatusView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(55, 66, 82, 40), 1));
    painter.setBrush(dark ? QColor(43, 45, 50) : QColor(255, 255, 255));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(statusFont());
    painter.setPen(dark ? QColor(232, 236, 244) : QColor(52, 62, 78));
    QRectF textRect = pill.adjusted(14, 0, -14, 0);
    if (onUndo) {
        const double undoWidth = std::ceil(measureTextWidth(undoText(), statusFont())) + 8;
        painter.drawText(QRectF(textRect.right() - undoWidth, textRect.top(), undoWidth, textRect.height()),
                         Qt::AlignCenter, undoText());
        textRect.setRight(textRect.right() - undoWidth - 12);
    }
    const QString shown = painter.fontMetrics().elidedText(stringValue, Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter, shown);
}

void ShelfStatusView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (onUndo && event->button() == Qt::LeftButton) {
        const auto undo = onUndo;
        undo();
    }
}

} // namespace vq::shelf

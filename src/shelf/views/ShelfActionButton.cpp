#include "shelf/views/ShelfActionButton.h"

#include "skin/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace vq::shelf {

ShelfActionButton::ShelfActionButton(QString symbol, QString title, QString help, QWidget* parent)
    : FlippedView(parent), m_symbol(std::move(symbol)), m_title(std::move(title)), m_help(std::move(help))
{
    setAccessibleName(m_title);
    applyHelp();
    resize(26, 26);
}

void ShelfActionButton::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void ShelfActionButton::applyHelp()
{
    const QString help = customHelp.value_or(m_help.isEmpty() ? m_title : m_help);
    setAccessibleDescription(help);
    setToolTip(help);
}

void ShelfActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 90) : QColor(40, 48, 60, 90), 1));
    painter.setBrush(dark ? QColor(52, 54, 60) : (highlightUndo ? QColor(255, 244, 224) : QColor(250, 250, 252)));
    painter.drawEllipse(circle);
    painter.setPen(dark ? QColor(232, 236, 244) : QColor(52, 62, 78));
    painter.setFont(interfaceFont(std::max(8.0, height() * 0.42), QFont::DemiBold));
    painter.drawText(circle, Qt::AlignCenter, m_symbol.left(1).toUpper());
}

void ShelfActionButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ShelfActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && invoke) {
        const auto action = invoke;
        action();
    }
}

} // namespace vq::shelf

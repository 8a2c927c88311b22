/*
 * Paints one pill-shaped button and turns mouse events into a click. Enter, leave, press, move and
 * release feed two flags, hot and pressed, through setters that repaint only on a real change, and
 * painting picks the highlight from them. A click needs a left press that is still held as pressed
 * when the button comes up inside. Measuring and painting share one font, so a pill given its
 * preferred width has room for its whole label.
 */
#include "editor/inspect/TextActionPill.h"

#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vq::editor {

namespace {

constexpr double kSymbol = 13;

QFont pillFont()
{
    return skin::interfaceFont(12, QFont::Medium);
}

} // namespace

TextActionPill::TextActionPill(const QString& label, const QString& symbol, const QString& name, QWidget* parent)
    : skin::FlippedView(parent), m_label(label), m_symbol(symbol)
{
    setObjectName(name);
    setAccessibleName(label);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

int TextActionPill::preferredWidth() const
{
    // The 40 holds the 13 of the symbol, the 6 before the label and 21 for both margins: a label
    // measuring 24.3 gives 25 + 40 = 65.
    return int(std::ceil(QFontMetricsF(pillFont()).horizontalAdvance(m_label))) + 40;
}

void TextActionPill::clearStates()
{
    setHot(false);
    setPressed(false);
}

void TextActionPill::setHot(bool hot)
{
    if (m_hot != hot) {
        m_hot = hot;
        update();
    }
}

void TextActionPill::setPressed(bool pressed)
{
    if (m_pressed != pressed) {
        m_pressed = pressed;
        update();
    }
}

void TextActionPill::enterEvent(QEnterEvent*)
{
    setHot(true);
}

void TextActionPill::leaveEvent(QEvent*)
{
    setHot(false);
    setPressed(false);
}

void TextActionPill::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setPressed(true);
    }
    event->accept();
}

void TextActionPill::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // Dragging out with the button held unpresses the pill and dragging back presses it again,
        // so a release outside clicks nothing.
        setPressed(rect().contains(event->position().toPoint()));
    }
    event->accept();
}

void TextActionPill::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    // Cleared before the signal, so a slot that hides the bar does not leave the pill lit.
    setPressed(false);
    if (rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void TextActionPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hot || m_pressed) {
        p.fillPath(skin::continuousRoundedRectPath(QRectF(rect()).adjusted(1, 4, -1, -4), 8),
                   QColor(255, 255, 255, m_pressed ? 56 : 34));
    }
    const QFont font = pillFont();
    const QFontMetricsF metrics(font);
    const double textWidth = std::ceil(metrics.horizontalAdvance(m_label));
    const double contentWidth = kSymbol + 6 + textWidth;
    const double x = std::round((width() - contentWidth) / 2);
    const QImage symbol = skin::symbolImage(m_symbol, kSymbol, Qt::white, devicePixelRatioF());
    if (!symbol.isNull()) {
        p.drawImage(QRectF(x, (height() - kSymbol) / 2, kSymbol, kSymbol), symbol);
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(x + kSymbol + 6, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

} // namespace vq::editor

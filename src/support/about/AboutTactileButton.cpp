/*
 * Draws a push button by hand: a gradient box with an outline, then an optional symbol and a title
 * centred as one group. Hover is tracked by the enter and leave handlers, while the pressed and
 * enabled states come from QAbstractButton; paintEvent() combines them with darkAppearance to
 * choose colours. darkAppearance is a plain field, so whoever changes it must also call update().
 */
#include "support/about/AboutTactileButton.h"

#include "foundation/ColorAlpha.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::support {

namespace {

constexpr double kSymbolSize = 12;

QFont titleFont()
{
    return skin::interfaceFont(12.5, QFont::Medium);
}

} // namespace

AboutTactileButton::AboutTactileButton(const QString& title, QString symbolName, QWidget* parent)
    : QAbstractButton(parent), m_symbolName(std::move(symbolName))
{
    setTitle(title);
    setCursor(Qt::PointingHandCursor);
}

void AboutTactileButton::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize AboutTactileButton::sizeHint() const
{
    // The title's width is rounded up and given 22 of padding, and a symbol adds 21.5: a title 60
    // wide asks for 82 alone, or 103.5, rounded up to 104, with a symbol.
    double width = std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(text())) + 22;
    if (!m_symbolName.isEmpty()) {
        width += 15 + 6.5;
    }
    return {static_cast<int>(std::ceil(width)), 34};
}

void AboutTactileButton::enterEvent(QEnterEvent*)
{
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
}

void AboutTactileButton::leaveEvent(QEvent*)
{
    if (m_hovered) {
        m_hovered = false;
        update();
    }
}

void AboutTactileButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The hover flag is masked rather than cleared, so a button disabled under the pointer is
    // painted at rest and can light up again when enabled.
    const bool hovered = m_hovered && enabled;
    const bool pressed = isDown() && enabled;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = skin::continuousRoundedRectPath(box, 9);

    QColor top, bottom, stroke;
    const QColor slate(0x0F, 0x17, 0x2A);
    if (darkAppearance) {
        if (pressed) {
            top = bottom = QColor(0x23, 0x26, 0x2E);
            // A press can come without the pointer, by keyboard for instance, so the outline still
            // depends on hover.
            stroke = hovered ? foundation::withAlpha(QColor(0x92, 0xB0, 0xFF), 0.30)
                             : foundation::withAlpha(Qt::white, 0.16);
        } else if (hovered) {
            top = QColor(0x38, 0x3D, 0x4A);
            bottom = QColor(0x2F, 0x34, 0x40);
            stroke = foundation::withAlpha(QColor(0x92, 0xB0, 0xFF), 0.30);
        } else {
            top = QColor(0x2E, 0x32, 0x3C);
            bottom = QColor(0x28, 0x2C, 0x35);
            stroke = foundation::withAlpha(Qt::white, 0.11);
        }
    } else {
        if (pressed) {
            top = bottom = QColor(0xED, 0xF0, 0xF6);
            stroke =
                hovered ? foundation::withAlpha(QColor(0x3F, 0x64, 0xE8), 0.28) : foundation::withAlpha(slate, 0.15);
        } else if (hovered) {
            top = Qt::white;
            bottom = QColor(0xF8, 0xFA, 0xFF);
            stroke = foundation::withAlpha(QColor(0x3F, 0x64, 0xE8), 0.28);
        } else {
            top = Qt::white;
            bottom = QColor(0xF6, 0xF8, 0xFC);
            stroke = foundation::withAlpha(slate, 0.105);
        }
    }
    // Runs from top to bottom; when pressed both stops are equal, which makes the face flat.
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
    if (hovered && !pressed) {
        painter.fillPath(path, foundation::withAlpha(QColor(0x3F, 0x64, 0xE8), darkAppearance ? 0.10 : 0.04));
    }
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);

    QColor ink;
    if (!enabled) {
        ink = darkAppearance ? QColor(0x96, 0x9E, 0xAC) : QColor(0x82, 0x8A, 0x98);
    } else if (darkAppearance) {
        ink = hovered ? QColor(0xEC, 0xF4, 0xFF) : QColor(0xEA, 0xEE, 0xF6);
    } else {
        ink = hovered ? QColor(0x22, 0x44, 0xC4) : QColor(0x18, 0x1D, 0x28);
    }

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    // An empty or unregistered name leaves the image null, and the title is then centred without a
    // gap for it.
    const QImage symbol = skin::hasSymbol(m_symbolName)
        ? skin::symbolImage(m_symbolName, kSymbolSize, ink, devicePixelRatioF())
        : QImage();
    const double iconWidth = symbol.isNull() ? 0 : kSymbolSize;
    const double advance = symbol.isNull() ? 0 : iconWidth + 6.5;
    // Keeps 10 free on each side but never gives the title less than 12. At width 160 with a
    // symbol, 140 - 18.5 leaves 121.5; a title 60 wide makes a group of 78.5, which starts at 41
    // after rounding. At width 30 the sum gives 1.5, so 12 is used.
    const double available = std::max(std::max(width() - 20.0, 20.0) - advance, 12.0);
    const double textWidth = std::min(available, std::ceil(metrics.horizontalAdvance(text())));
    double x = std::round((width() - (advance + textWidth)) / 2);
    if (!symbol.isNull()) {
        painter.drawImage(QRectF(x, std::round((height() - kSymbolSize) / 2), kSymbolSize, kSymbolSize), symbol);
        x += advance;
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The spare unit keeps a title that just fits from being elided through fractional font
    // metrics.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, textWidth + 1);
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace vq::support

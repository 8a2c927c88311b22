/*
 * Sizes, styles and paints a small label. setText stores the text and its flags, picks the tone,
 * measures the text against the maximum width and resizes the widget; paintEvent later draws from
 * that stored state. The single-line choice made while measuring decides whether the text is
 * truncated or wrapped when drawn. Measuring and drawing share attributedText, so fonts and
 * kerning agree between them.
 */
#include "skin/HUDLabel.h"

#include "skin/DotSeparatedText.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"
#include "skin/WrappedText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::skin {

namespace {

constexpr double kMinimumWidth = 48;
constexpr double kRightInset = 13;
constexpr double kLineSpacing = 3;

double fontSize(bool tip)
{
    return tip ? 11.5 : 12.2;
}

// With kRightInset this makes up the padding in setText: 13 + 13 = 26 for a tip, 27 + 13 = 40 for
// a badge. Change them together, or the text is drawn at another width than it was measured for.
double leftInset(bool tip)
{
    return tip ? 13 : 27;
}

// Screen readers read a label as static text with the label's text as its name.
QAccessibleInterface* staticTextAccessible(const QString& key, QObject* object)
{
    // Qt asks with a class name; a null answer lets it go on to its other factories.
    if (key == QLatin1String(HUDLabel::staticMetaObject.className())) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            return new QAccessibleWidget(widget, QAccessible::StaticText);
        }
    }
    return nullptr;
}

} // namespace

HUDLabel::HUDLabel(QWidget* parent) : FlippedView(parent)
{
    // The static runs the installation once for the whole process, when the first label is made.
    static const bool accessible = (QAccessible::installFactory(staticTextAccessible), true);
    Q_UNUSED(accessible);
    // Clicks reach whatever lies beneath the label.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_shadow = new DropShadowEffect(this);
    m_shadow->setBlurRadius(14);
    m_shadow->setOffset(0, 2);
    m_shadow->setColor(QColor::fromRgbF(0, 0, 0, float(shadowOpacity())));
    setGraphicsEffect(m_shadow);
    resize(int(kMinimumWidth), 30);
}

double HUDLabel::shadowOpacity() const
{
    return m_dark ? 0.26 : 0.09;
}

void HUDLabel::setDark(bool dark)
{
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    if (m_shadow) {
        m_shadow->setColor(QColor::fromRgbF(0, 0, 0, float(shadowOpacity())));
    }
    // Only colours depend on the look, so a repaint is enough and the size stays valid.
    update();
}

StyledText HUDLabel::attributedText() const
{
    const QFont font = interfaceFont(fontSize(m_tip), QFont::Medium);
    const QColor colour = m_dark ? rgbColor(0xEEF1F7, 0.95) : rgbColor(0x2A3442, 0.94);
    return dotSeparatedAttributedText(m_text, font, colour, m_dark, ParagraphStyle{kLineSpacing}, 0.26,
                                      m_tip ? 5.2 : 4.6);
}

double HUDLabel::lineHeight() const
{
    const QFontMetricsF metrics(interfaceFont(fontSize(m_tip), QFont::Medium));
    return std::ceil(metrics.leading() + metrics.ascent() + metrics.descent());
}

void HUDLabel::setText(const QString& text, bool tip, bool failure, std::optional<Tone> tone, double maximumWidth)
{
    m_text = text;
    m_tip = tip;
    m_failure = failure;
    m_tone = failure ? Tone::failure : tone.value_or(classifyTone(text, false));

    const StyledText styled = attributedText();
    const double padding = tip ? 26 : 40;
    const double lineWidth = text.isEmpty() ? 0 : std::ceil(typographicWidth(styled));
    const double needed = lineWidth + padding;
    // The minimum is applied last, so it wins over a smaller maximum. A tip whose line is 100 wide
    // needs 126; with a maximum of 90 it becomes 90 wide and its text wraps at 64.
    const double width = std::max(std::min(std::ceil(needed), maximumWidth), kMinimumWidth);
    const QList<WrappedLine> lines = wrapText(styled, std::max(width - padding, 1.0));
    const double wrapped = std::ceil(wrappedHeight(lines));
    const double lh = lineHeight();
    // Both must hold: the line fits the maximum width, and wrapping it gave no more than 4 above
    // one line's height.
    m_singleLine = needed <= maximumWidth + 0.5 && wrapped <= lh + 4;
    double height = tip ? 26 : 30;
    if (!m_singleLine) {
        // At most the maximum lines plus padding. Lines that fall back to a taller font (Chinese
        // in a Latin interface font) still get all their lines.
        const int n = m_maximumLines;
        // With a line height of 15 and three lines the first term is 54; a text 33 high stays
        // under it and gives a label 45 high.
        const double allLines =
            std::max(std::ceil(lh + kLineSpacing) * n, std::ceil(wrappedHeight(lines.mid(0, n))) + kLineSpacing);
        height = std::max(height, std::min(allLines + 12, wrapped + 12));
    }
    resize(int(width), int(height));
    setAccessibleName(text);
    update();
    show();
}

QColor HUDLabel::backgroundFill() const
{
    return m_dark ? rgbColor(0x26282E, 0.97) : rgbColor(0xFAFCFF, 0.97);
}

QPainterPath HUDLabel::outline() const
{
    const QRectF bounds = rect();
    // A badge 30 high gets fully round ends at 15; a taller one keeps 15, so wrapped text sits in
    // a rounded box. paintEvent repeats this radius for the border, so the two must change
    // together.
    return continuousRoundedRectPath(bounds, std::min(bounds.height() * 0.5, m_tip ? 11.0 : 15.0));
}

void HUDLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double radius = std::min(bounds.height() * 0.5, m_tip ? 11.0 : 15.0);
    painter.fillPath(outline(), backgroundFill());
    // Half of the 0.75 pen is 0.375, so an inset of 0.4 keeps the whole stroke inside the widget;
    // the radius shrinks by the same amount to follow the fill's edge.
    painter.strokePath(continuousRoundedRectPath(bounds.adjusted(0.4, 0.4, -0.4, -0.4), std::max(radius - 0.4, 1.0)),
                       QPen(m_dark ? QColor::fromRgbF(1, 1, 1, 0.13f) : rgbColor(0x374252, 0.11), 0.75));

    if (!m_tip) {
        // The dot spans 13 to 20 and its halo 11 to 22, which clears the text starting at 27.
        const QRectF dot(13, bounds.center().y() - 3.5, 7, 7);
        const QColor colour = toneColor(m_dark, m_tone);
        painter.setPen(Qt::NoPen);
        if (m_tone != Tone::neutral) {
            QColor halo = colour;
            halo.setAlphaF(m_dark ? 0.24f : 0.18f);
            painter.setBrush(halo);
            painter.drawEllipse(dot.adjusted(-2, -2, 2, 2));
        }
        painter.setBrush(colour);
        painter.drawEllipse(dot);
    }

    const double left = leftInset(m_tip);
    // setText adds 12 to the wrapped height and 10 of it goes here, leaving 2 to spare; the lower
    // bounds keep the rectangle from becoming empty.
    const QRectF textRect(left, 5, std::max(bounds.width() - left - kRightInset, 1.0),
                          std::max(bounds.height() - 10, 1.0));
    if (m_singleLine) {
        drawTruncatedLine(painter, attributedText(), m_tip ? Qt::AlignHCenter : Qt::AlignLeft, textRect);
    } else {
        drawWrappedText(painter, attributedText(), textRect);
    }
}

} // namespace vq::skin

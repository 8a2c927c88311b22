/*
 * Keeps either a plain string or a styled text, whichever was set last, and builds the text to
 * draw only when asked, so a font or colour set after the string still takes effect.
 */
#include "skin/CenteredTextLayer.h"

#include "skin/Fonts.h"
#include "skin/TruncatedLine.h"

namespace vq::skin {

void CenteredTextLayer::setString(const QString& text)
{
    m_string = text;
    m_styled.reset();
}

void CenteredTextLayer::setAttributedString(const StyledText& text)
{
    m_styled = text;
    m_string.clear();
}

StyledText CenteredTextLayer::text() const
{
    if (m_styled) {
        return *m_styled;
    }
    const QFont font = m_font.value_or(interfaceFont(m_fontSize));
    return StyledText(m_string, font, m_colour.isValid() ? m_colour : QColor(Qt::white));
}

void CenteredTextLayer::paint(QPainter& painter, const QRectF& bounds) const
{
    drawTruncatedLine(painter, text(), Qt::AlignHCenter, bounds.adjusted(8, 1, -8, -1));
}

} // namespace vq::skin

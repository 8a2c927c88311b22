#pragma once

#include "skin/StyledText.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::skin {

// A one-line label that its owner paints into a frame: the text truncated with "…" between
// side insets of 8 points and centred on its visible glyphs.
class CenteredTextLayer {
public:
    // Plain text in the layer's font and colour.
    void setString(const QString& text);
    // Styled text, drawn with its own fonts and colours.
    void setAttributedString(const StyledText& text);

    // The font; without one, the interface font of fontSize.
    void setFont(const QFont& font) { m_font = font; }
    void setFontSize(double size) { m_fontSize = size; }
    // The text colour; white when none is set.
    void setForegroundColor(const QColor& colour) { m_colour = colour; }

    // The text as it will be drawn.
    StyledText text() const;

    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    QString m_string;
    std::optional<StyledText> m_styled;
    std::optional<QFont> m_font;
    double m_fontSize = 36;
    QColor m_colour;
};

} // namespace vq::skin

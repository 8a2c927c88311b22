/*
 * Draws a text button by hand in one of several looks fixed at construction. Chips show a
 * selection state that the owner sets through setSelected; a click alone does not change it here,
 * it is only passed on through chosen.
 */
#include "editor/watermark/WatermarkPromptButton.h"

#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QPainter>

namespace vq::editor {

WatermarkPromptButton::WatermarkPromptButton(const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent), m_style(style)
{
    setText(title);
    // A click leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &WatermarkPromptButton::chosen);
}

void WatermarkPromptButton::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void WatermarkPromptButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QFont font;
    QColor ink = Qt::white;
    if (m_style == Style::chip) {
        if (m_selected) {
            painter.fillPath(skin::continuousRoundedRectPath(bounds, 6), QColor::fromRgbF(1, 1, 1, 0.2f));
            // The half-pixel inset keeps the 0.8-wide stroke inside the widget, covering 0.1 to
            // 0.9 from the edge; the radius drops from 6 to 5.5 so both corners stay concentric.
            painter.strokePath(skin::continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5.5),
                               QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 0.8));
            font = skin::interfaceFont(12, QFont::DemiBold);
        } else {
            // An unselected chip paints no background, only dimmer text.
            font = skin::interfaceFont(12);
            ink = skin::rgbColor(0x9CA0AA);
        }
    } else {
        // Only the accent style reacts to being pressed; selection has no effect in this branch.
        const QColor fill = m_style == Style::accent ? (isDown() ? skin::paletteDeepBlue() : skin::paletteAccentBlue())
                                                     : skin::rgbColor(0x3C3E46);
        painter.fillPath(skin::continuousRoundedRectPath(bounds, 10), fill);
        font = skin::interfaceFont(14, QFont::DemiBold);
    }
    skin::drawTruncatedLine(painter, skin::StyledText(text(), font, ink), Qt::AlignCenter, bounds);
}

} // namespace vq::editor

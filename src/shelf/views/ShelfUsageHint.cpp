/*
 * Draws a rounded pill with one centred line of dot-separated hint text, and works out the width
 * the layout gives it. Painting and measuring share one styled text, so the two agree on font and
 * spacing.
 */
#include "shelf/views/ShelfUsageHint.h"

#include "foundation/Localized.h"
#include "skin/DotSeparatedText.h"
#include "skin/Fonts.h"
#include "skin/TruncatedLine.h"

#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

QFont usageHintFont()
{
    return skin::interfaceFont(11, QFont::Medium);
}

skin::StyledText usageHintStyledText(bool dark)
{
    const QColor colour = dark ? QColor(232, 236, 244, int(0.92 * 255)) : QColor(52, 62, 78, int(0.92 * 255));
    return skin::dotSeparatedAttributedText(ShelfUsageHint::text(), usageHintFont(), colour, dark, std::nullopt, 0.32,
                                            4.8);
}

} // namespace

ShelfUsageHint::ShelfUsageHint(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text());
    setObjectName(QStringLiteral("pirk-shelf-usage-hint"));
    hide();
}

QString ShelfUsageHint::text()
{
    return foundation::localized(QStringLiteral("双击预览 · 单击复制 · 长按多选"));
}

double ShelfUsageHint::preferredWidth(double limit)
{
    double width = 132;
    if (!text().isEmpty()) {
        // Measured in the light style; a text 140.2 wide gives 141 + 26 = 167, and the limit,
        // applied last, can still go below 132.
        width = std::max(std::ceil(skin::typographicWidth(usageHintStyledText(false))) + 26, 132.0);
    }
    return std::min(width, limit);
}

void ShelfUsageHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 0.7 pen width, so the outline stays inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.35, 0.35, -0.35, -0.35);
    painter.setPen(QPen(m_dark ? QColor(255, 255, 255, 31) : QColor(55, 66, 82, 23), 0.7));
    painter.setBrush(m_dark ? QColor(43, 45, 50, 247) : QColor(255, 255, 255, 245));
    painter.drawRoundedRect(pill, 11, 11);
    // Takes 22 of the 26 added in preferredWidth, which leaves 4 spare before the line is
    // truncated.
    const QRectF line = QRectF(rect()).adjusted(11, 0, -11, 0);
    skin::drawTruncatedLine(painter, usageHintStyledText(m_dark), Qt::AlignCenter, line);
}

} // namespace vq::shelf

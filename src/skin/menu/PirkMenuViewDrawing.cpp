// The drawing of the menu's background: fill, item cards, captions, separators, the header
// block and the outline. Rows draw themselves (MenuRowButton).
#include "skin/menu/PirkMenuView.h"

#include "foundation/Localized.h"
#include "foundation/SkinImage.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"
#include "skin/menu/MenuColor.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuRecentButton.h"

#include <QPainter>

namespace vq::skin {

namespace {

void drawLine(QPainter& p, const QString& text, double points, QFont::Weight weight, const QColor& colour,
              const QRectF& rect)
{
    drawTruncatedLine(p, StyledText(text, interfaceFont(points, weight), colour), Qt::AlignLeft, rect);
}

const QString kProductName = QStringLiteral("Vorquell");

// A shortcut hint takes the header's two lines, wrapped, so it is read whole (it names the
// action that holds a combination, which one line cannot hold in every language).
void drawHint(QPainter& p, const QString& text, const QColor& colour, const QRectF& rect)
{
    // The point size is chosen from the text and the room beforehand, because drawText() wraps
    // words but does not shrink them to fit the rectangle.
    const double points = menuHintPoints(text, rect.width(), rect.height());
    p.setFont(interfaceFont(points));
    p.setPen(colour);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

} // namespace

// A shortcut hint comes first, then the status of a modern header, then the fixed tagline. The
// tagline also serves a modern header without content, while a present but empty status is
// returned as it is.
QString PirkMenuView::headerSecondLine() const
{
    if (!m_shortcutHint.isEmpty()) {
        return m_shortcutHint;
    }
    if (m_style == MenuStyle::modern && m_currentHeader) {
        return m_currentHeader->statusText;
    }
    return foundation::localized(QStringLiteral("截图，随手挂起"));
}

// Without the image nothing is drawn; the text beside it has fixed positions and does not move
// into the gap.
void PirkMenuView::drawLogo(QPainter& p, const QRectF& rect)
{
    if (const std::optional<QImage> logo = foundation::skinImage(QStringLiteral("logo"))) {
        p.drawImage(rect, *logo);
    }
}

// The light colour is decided before the compact test, so light compact and light classic menus
// share one fill; only the dark ones differ. That light fill has an alpha of 0.98 and lets a
// little of what lies behind show through.
QColor PirkMenuView::backgroundFill() const
{
    if (m_style == MenuStyle::modern) {
        return m_light ? menuColor(243, 244, 247) : menuColor(25, 26, 30);
    }
    if (m_light) {
        return menuColor(247, 251, 255, 0.98);
    }
    return m_style == MenuStyle::compact ? paletteCharcoal() : paletteSlate();
}

// Repaints the whole background whatever region was asked for. Rows, switches and fields are child
// widgets, so Qt paints them over it.
void PirkMenuView::paintEvent(QPaintEvent*)
{
    ++m_backgroundDraws;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_style == MenuStyle::modern) {
        paintModern(p);
    } else {
        paintClassic(p);
    }
}

// Paints from back to front: the fill, the item cards, the captions and header, and the outline
// last so that no card covers it.
void PirkMenuView::paintModern(QPainter& p)
{
    const double W = width();
    const QRectF bounds(rect());
    p.fillPath(continuousRoundedRectPath(bounds, 20), backgroundFill());
    for (const QRectF& card : menuItemGroupRects(m_rows, W, m_rowScale)) {
        const QPainterPath path = continuousRoundedRectPath(card, 10);
        p.fillPath(path, m_light ? QColor(Qt::white) : menuColor(37, 38, 43));
        p.setPen(QPen(m_light ? menuColor(0, 0, 0, 0.055) : menuColor(255, 255, 255, 0.055), 0.6));
        p.drawPath(path);
    }
    // y walks down the rows. Kinds that draw nothing here still add their height, or the captions
    // and the header after them would be drawn too high.
    double y = 12;
    for (const PirkMenuRow& row : std::as_const(m_rows)) {
        switch (row.kind) {
        case PirkMenuRow::Kind::item:
            break;
        // The text box hangs from the row's bottom: with y at 100 and a scaled height of 28 it
        // starts at 109 and, being 16 high, ends at 125, 3 above the bottom.
        case PirkMenuRow::Kind::caption:
            // Its text keeps its place above the card below, however low the row is drawn.
            drawLine(p, row.title, 10.5, QFont::DemiBold, m_light ? menuColor(106, 110, 120) : menuColor(142, 146, 156),
                     QRectF(22, y + menuScaledRowHeight(row.kind, m_style, m_rowScale) - 19, W - 44, 16));
            break;
        case PirkMenuRow::Kind::separator:
            break;
        case PirkMenuRow::Kind::header: {
            drawLogo(p, QRectF(14, y + 2, 44, 44));
            std::optional<double> recentLeft;
            // The button keeps its geometry while a hint hides it, so the line width is asked for
            // with both the hint flag and the button's left edge.
            if (m_headerRecentButton) {
                recentLeft = m_headerRecentButton->geometry().left();
            }
            const double lineWidth = menuHeaderLineWidth(W, !m_shortcutHint.isEmpty(), recentLeft);
            const QColor colour = m_shortcutHintError ? (m_light ? menuColor(206, 58, 58) : menuColor(233, 139, 139))
                                                      : (m_light ? menuColor(106, 112, 124) : menuColor(151, 155, 165));
            // The hint replaces both the name and the second line. The break leaves only the
            // switch, so y still moves on by the header's height.
            if (!m_shortcutHint.isEmpty()) {
                drawHint(p, m_shortcutHint, colour, QRectF(72, y + 4, lineWidth, 42));
                break;
            }
            drawLine(p, kProductName, 14.5, QFont::DemiBold, m_light ? menuColor(34, 36, 42) : QColor(Qt::white),
                     QRectF(72, y + 5, 136, 22));
            drawLine(p, headerSecondLine(), 10.5, QFont::Normal, colour, QRectF(72, y + 29, lineWidth, 17));
            break;
        }
        }
        y += menuScaledRowHeight(row.kind, MenuStyle::modern, m_rowScale);
    }
    p.setPen(QPen(m_light ? menuColor(255, 255, 255, 0.7) : menuColor(255, 255, 255, 0.13), 0.8));
    p.setBrush(Qt::NoBrush);
    // The inset keeps the stroke inside the widget: a pen 0.8 wide centred 0.5 from the edge
    // reaches to 0.1 from it. The radius shrinks by the same 0.5, from 20 to 19.5, so the outline
    // runs parallel to the fill.
    p.drawPath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 19.5));
}

// Serves both the classic and the compact style, which differ here in margin, row heights, dark
// fill and separators. The header has no child controls in these styles, so its text may run up to
// 16 from the right edge.
void PirkMenuView::paintClassic(QPainter& p)
{
    const double W = width();
    const bool compact = m_style == MenuStyle::compact;
    const QRectF bounds(rect());
    p.fillPath(continuousRoundedRectPath(bounds, 12), backgroundFill());
    double y = menuMetrics(m_style).margin;
    for (const PirkMenuRow& row : std::as_const(m_rows)) {
        switch (row.kind) {
        case PirkMenuRow::Kind::item:
            break;
        case PirkMenuRow::Kind::caption:
            drawLine(p, row.title, 11.5, QFont::DemiBold, menuColor(116, 119, 128),
                     QRectF(18, y + menuScaledRowHeight(row.kind, m_style, m_rowScale) - 19, 240, 16));
            break;
        case PirkMenuRow::Kind::separator: {
            // In a menu 200 wide the compact line runs from 10 to 190, and the classic one from 16
            // to 184. The offset d is measured from the row's top and does not follow the row
            // scale.
            const double x0 = compact ? 10 : 16;
            const double d = compact ? 3.5 : 5.5;
            p.setPen(QPen(m_light ? menuColor(210, 222, 236) : menuColor(255, 255, 255, 0.12), 0.7));
            p.drawLine(QPointF(x0, y + d), QPointF(W - x0, y + d));
            break;
        }
        case PirkMenuRow::Kind::header:
            drawLogo(p, QRectF(14, y + 7, 38, 38));
            // As in the modern header, a hint takes the room of both lines. Its colours depend on
            // the error flag alone and are the same for light and dark menus.
            if (!m_shortcutHint.isEmpty()) {
                drawHint(p, m_shortcutHint, m_shortcutHintError ? menuColor(233, 139, 139) : menuColor(140, 143, 152),
                         QRectF(60, y + 6, W - 76, 40));
                break;
            }
            drawLine(p, kProductName, 15, QFont::DemiBold, m_light ? menuColor(37, 39, 45) : QColor(Qt::white),
                     QRectF(60, y + 7, 180, 21));
            drawLine(p, headerSecondLine(), 10.5, QFont::Normal,
                     m_shortcutHintError ? menuColor(233, 139, 139) : menuColor(140, 143, 152),
                     QRectF(60, y + 29, W - 76, 17));
            break;
        }
        // Uses the menu's own style, so compact and classic rows each advance by their own scaled
        // height.
        y += menuScaledRowHeight(row.kind, m_style, m_rowScale);
    }
    p.setPen(QPen(m_light ? menuColor(255, 255, 255, 0.85) : menuColor(255, 255, 255, 0.17), 0.9));
    p.setBrush(Qt::NoBrush);
    // Same inset as the modern outline: the 0.9 pen stays 0.05 inside the edge, and 11.5 is the
    // fill's radius of 12 less the 0.5.
    p.drawPath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
}

} // namespace vq::skin

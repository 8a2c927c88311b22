/*
 * Renders a row's look into a bitmap: highlight pill, swatch or symbol, check mark, title and
 * detail, in that order so the pill lies behind the rest. Coordinates are in points, and the
 * bitmap's pixel ratio turns them into pixels. Title and detail rects come from menuRowLayout,
 * while the symbol, swatch and check mark positions are set here and must stay within the margins
 * that layout leaves. The result depends on the arguments alone, which lets a caller cache it.
 */
#include "skin/menu/MenuRowRenderer.h"

#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/SkinLog.h"
#include "skin/TruncatedLine.h"
#include "skin/menu/MenuColor.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuSymbols.h"

#include <QPainter>

#include <cmath>

namespace vq::skin {

namespace {

QColor white(double alpha)
{
    return menuColor(255, 255, 255, alpha);
}

// The values are given in the order compact, modern, classic; a style that is neither of the first
// two takes the last.
double pick(MenuStyle style, double compact, double modern, double classic)
{
    return style == MenuStyle::compact ? compact : style == MenuStyle::modern ? modern : classic;
}

void drawPill(QPainter& p, const MenuRowLook& look, QSizeF size, bool destructive)
{
    const MenuStyle s = look.style;
    const QRectF bounds(QPointF(0, 0), size);
    const QRectF pill = bounds.adjusted(pick(s, 5, 12, 6), pick(s, 1, 2, 1), -pick(s, 5, 12, 6), -pick(s, 1, 2, 1));
    QColor fill;
    if (destructive) {
        fill = look.light ? menuColor(220, 48, 46, 0.11) : menuColor(255, 84, 76, 0.16);
    } else if (s == MenuStyle::modern) {
        fill = look.light ? menuColor(240, 242, 247) : white(0.08);
    } else {
        fill = look.light ? menuColor(226, 232, 238) : white(0.1);
    }
    p.fillPath(continuousRoundedRectPath(pill, s == MenuStyle::compact ? 7 : 8), fill);
}

// The row must have a swatch, as it is dereferenced unchecked.
void drawSwatch(QPainter& p, const MenuRowLook& look, QSizeF size)
{
    const double x = pick(look.style, 12, 24, 18);
    const QRectF circle(x, (size.height() - 11) / 2, 11, 11);
    QPainterPath shape;
    shape.addEllipse(circle);
    const QColor colour = look.row.swatch->toRgb();
    // A nearly transparent colour would leave an empty circle, so a two by two chequerboard is
    // shown instead.
    if (colour.alphaF() < 0.05) {
        // Half of 11 plus 0.4 gives squares of 5.9, which overlap by 0.8 in the middle so that no
        // antialiased seam shows between them.
        const double side = circle.width() / 2 + 0.4;
        const double alpha = look.enabled ? 0.94 : 0.4;
        p.save();
        p.setClipPath(shape);
        const QColor lightSquare = menuColor(236, 240, 246, alpha);
        const QColor darkSquare = menuColor(116, 124, 138, alpha);
        p.fillRect(QRectF(circle.left(), circle.top(), side, side), lightSquare);
        p.fillRect(QRectF(circle.right() - side, circle.bottom() - side, side, side), lightSquare);
        p.fillRect(QRectF(circle.right() - side, circle.top(), side, side), darkSquare);
        p.fillRect(QRectF(circle.left(), circle.bottom() - side, side, side), darkSquare);
        p.restore();
    } else {
        // Any other colour is drawn without its own transparency; alpha here only expresses the
        // enabled state.
        QColor opaque = colour;
        opaque.setAlphaF(look.enabled ? 1.0 : 0.4);
        p.fillPath(shape, opaque);
    }
    p.setPen(QPen(look.light ? menuColor(0, 0, 0, 0.18) : white(0.35), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
}

} // namespace

// Depends on the symbol, so a trash row in the modern or classic style keeps the ordinary colours.
bool isDestructiveRow(const MenuRowLook& look)
{
    return look.style == MenuStyle::compact && look.row.symbol == QStringLiteral("trash");
}

QImage renderMenuRowImage(const MenuRowLook& look, bool hot, QSizeF size, double scale)
{
    QImage image;
    try {
        // Rounded up so a fractional size is not cut off: a row 33 high at scale 1.25 is 41.25
        // pixels and gets 42.
        image = foundation::makeRGBABitmapContext(int(std::ceil(size.width() * scale)),
                                                  int(std::ceil(size.height() * scale)));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcSkin) << "a menu row is not drawn:" << error.message();
        // The null image is what callers test for before drawing.
        return {};
    }
    // Set before the painter is created, so that the painter works in points from the start.
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const MenuStyle s = look.style;
    const bool destructive = isDestructiveRow(look);
    const bool showHot = hot && look.enabled;
    if (showHot) {
        drawPill(p, look, size, destructive);
    }

    QColor base = look.light ? menuColor(49, 68, 91) : menuColor(238, 239, 242);
    if (destructive) {
        base = look.light ? menuColor(220, 48, 46) : menuColor(255, 92, 84);
    }
    QColor text = base;
    // Disabled wins over the destructive red. On a light menu the highlight leaves the text colour
    // as it is and shows through the pill alone.
    if (!look.enabled) {
        text = look.light ? menuColor(153, 163, 177) : menuColor(96, 98, 106);
    } else if (showHot && !look.light) {
        text = destructive ? menuColor(255, 114, 106) : white(1);
    }
    QColor secondary = look.light ? menuColor(103, 116, 132) : menuColor(140, 143, 152);
    if (hot && !look.light) {
        secondary = menuColor(204, 209, 218);
    }

    const double H = size.height();
    const double W = size.width();
    // A swatch takes the place of the symbol when a row has both.
    if (look.row.swatch) {
        drawSwatch(p, look, size);
    } else if (!look.row.symbol.isEmpty()) {
        const double box = s == MenuStyle::compact ? 13 : 16;
        // The symbol ends before the title starts: at 24 of 32 in compact, 38 of 48 in modern and
        // 32 of 42 in classic style.
        const double x = pick(s, 11, 22, 16);
        drawMenuSymbol(p, look.row.symbol, QRectF(x, (H - box) / 2, box, box), text);
    }
    if (look.row.checked) {
        const double box = s == MenuStyle::compact ? 11 : 13;
        // The tick takes 12 + 11 = 23 points from the right edge in compact style and 18 + 13 = 31
        // otherwise, 5 less than the 28 and 36 that menuRowLayout keeps free for checked rows.
        const double inset = s == MenuStyle::compact ? 12 : 18;
        const QColor tick = look.light ? menuColor(49, 68, 91) : white(0.92);
        drawMenuSymbol(p, QStringLiteral("checkmark"), QRectF(W - inset - box, (H - box) / 2, box, box), tick);
    }

    const MenuRowLayout layout =
        menuRowLayout(look.row, s, look.hasEditableShortcut, size, menuTextWidth, look.fieldGrowth);
    drawTruncatedLine(p, StyledText(look.row.title, interfaceFont(menuMetrics(s).titlePoints), text), Qt::AlignLeft,
                      layout.title);
    // With an editable shortcut the inline field occupies this place, and a detail drawn here
    // would lie under it.
    if (!look.hasEditableShortcut && !look.row.detail.isEmpty()) {
        drawTruncatedLine(p, StyledText(look.row.detail, interfaceFont(kMenuDetailPoints), secondary), Qt::AlignRight,
                          layout.detail);
    }
    return image;
}

} // namespace vq::skin

/*
 * Draws the captured-actions row, the empty shelf and the toasts into a given draw context. Each
 * function measures its text, asks groupStart for the left edge of the whole group, and places
 * symbols, labels and dividers at fixed offsets from it. Pill buttons are different: their
 * rectangles come from the context's layout by id, not from these offsets. The copied-colour toast
 * has no pill, since its whole body acts as the button.
 */
#include "island/IslandToastDrawing.h"

#include "foundation/Localized.h"
#include "island/IslandPrimitives.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>

#include <algorithm>

namespace vq::island {

namespace {

using B = IslandButtonID;
constexpr auto kMedium = QFont::Medium;

// What a pill needs besides its rectangle, which drawButtons looks up by id.
struct ButtonLook {
    IslandButtonID id;
    QString title;
    QString symbol;
    bool prominent;
};

void drawButtons(IslandDrawContext& c, const QList<ButtonLook>& buttons)
{
    for (const ButtonLook& b : buttons) {
        // A button that the current layout has no rectangle for is skipped, so a list may name
        // more than the layout holds.
        if (const auto rect = c.buttonRect(b.id)) {
            drawPillButton(c, b.id, b.title, b.symbol, *rect, b.prominent ? PillStyle::filled() : PillStyle::plain());
        }
    }
}

void drawCopiedColor(IslandDrawContext& c, const ToastState& s)
{
    const QString value = s.title;
    // Without a subtitle the caption falls back to the localized word for "copied".
    const QString caption = s.subtitle.value_or(foundation::localized(QStringLiteral("已复制")));
    const IslandFont valueFont = IslandFont::monoDigits(12.5, QFont::DemiBold);
    const IslandFont captionFont = IslandFont::system(11.5, kMedium);
    const double v = c.sizes.textWidth(value, valueFont);
    const double u = c.sizes.textWidth(caption, captionFont);
    // The sum follows the drawing below: 21.5 for the swatch column, the value, a gap of 8, the
    // caption, then 4 and 14 for the cycle symbol. With v = 60 and u = 40 the group is 147.5 wide.
    const double x0 = groupStart(c, 21.5 + v + 8 + u + 4 + 14);
    const B cycle = B::plain(B::cycleColorFormat);
    // Pressed uses the stronger tint, while hovering over the island or the button uses the weaker
    // one.
    if (c.in.model.hovered || c.isHovered(cycle) || c.isPressed(cycle)) {
        // The whole island is the colour-format button.
        fillCapsule(c.p, c.body.adjusted(2.5, 2.5, -2.5, -2.5),
                    c.isPressed(cycle) ? c.tint(0.10, 0.12) : c.tint(0.05, 0.06));
    }
    const double midY = c.content.center().y();
    drawColorSwatch(c, s.kind.color, QPointF(x0 + 6.25, midY));
    // The rectangle is 6 points wider than the measured text. The caption's start is computed from
    // v alone, so this slack does not move it.
    drawTextLine(c, value, valueFont, c.primaryText(), TextAlign::left,
                 QRectF(x0 + 21.5, c.content.top(), v + 6, c.content.height()));
    const double x2 = x0 + 21.5 + v + 8;
    drawTextLine(c, caption, captionFont, c.secondaryText(), TextAlign::left,
                 QRectF(x2, c.content.top(), u + 6, c.content.height()));
    drawSymbolCentredAt(c, QStringLiteral("arrow.triangle.2.circlepath"), 10, c.secondaryText(), x2 + u + 4, midY,
                        c.in.model.hovered ? 1.0 : 0.75);
}

} // namespace

void drawCapturedActions(IslandDrawContext& c, const CapturedActionsState& s)
{
    // Must use the font the label is drawn with, because the divider's position depends on this
    // width.
    const double t = c.sizes.textWidth(s.statusText, IslandFont::system(12, kMedium));
    // The start comes from the full content width, buttons included, while the buttons take layout
    // rectangles. Changing the offsets 32 or 9 here therefore moves the label and divider but not
    // the buttons.
    const double x0 = groupStart(c, c.sizes.capturedActionsContentWidth(s.statusText, s.offersShelf));
    // A missing thumbnail is passed on as a null image. The 24-point square is centred vertically
    // and its top rounded with roundPoint.
    drawThumbnail(c, s.thumbnail ? *s.thumbnail : QImage(), QRectF(x0, roundPoint(c.content.center().y() - 12), 24, 24),
                  5.5, 0.8);
    drawLabel(c, s.statusText, c.primaryText(), false, TextAlign::left,
              QRectF(x0 + 32, c.content.top(), t + 4, c.content.height()), 12);
    drawDivider(c, x0 + 32 + t + 9);
    using A = IslandCapturedAction;
    QList<ButtonLook> buttons = {
        {B::action(A::annotate), foundation::localized(QStringLiteral("标注")),
         QStringLiteral("pencil.tip.crop.circle"), false},
        {B::action(A::save), foundation::localized(QStringLiteral("保存")), QStringLiteral("square.and.arrow.down"),
         false},
        {B::action(A::share), foundation::localized(QStringLiteral("分享")), QStringLiteral("square.and.arrow.up"),
         false},
    };
    // The same flag went into the content width above, so the row's start and its buttons describe
    // the same set.
    if (s.offersShelf) {
        buttons.append({B::action(A::shelf), foundation::localized(QStringLiteral("展示架")),
                        QStringLiteral("rectangle.stack"), false});
    }
    drawButtons(c, buttons);
}

void drawEmptyShelf(IslandDrawContext& c, const EmptyShelfState& s)
{
    const QString text = foundation::localized(QStringLiteral("截图会挂在这里"));
    const double t = c.sizes.textWidth(text, IslandFont::system(12, kMedium));
    const double x0 = groupStart(c, c.sizes.emptyShelfContentWidth(s.canUndo));
    // The symbol sits at the group's start and the label begins 21 points later, leaving the
    // symbol its own column.
    drawSymbolCentredAt(c, QStringLiteral("photo.on.rectangle.angled"), 11.5, c.secondaryText(), x0,
                        c.content.center().y());
    drawLabel(c, text, c.light ? hexColor(0x374252) : hexColor(0xEAECF4), false, TextAlign::left,
              QRectF(x0 + 21, c.content.top(), t + 4, c.content.height()), 12);
    drawDivider(c, x0 + 21 + t + 9);
    // Capturing is the one filled pill; the other actions are plain.
    QList<ButtonLook> buttons = {
        {B::plain(B::emptyShelfCapture), foundation::localized(QStringLiteral("框选")), QStringLiteral("viewfinder"),
         true},
        {B::plain(B::emptyShelfLongShot), foundation::localized(QStringLiteral("长截图")), QStringLiteral("scroll"),
         false},
        {B::plain(B::emptyShelfPaste), foundation::localized(QStringLiteral("粘贴")),
         QStringLiteral("plus.rectangle.on.rectangle"), false},
    };
    // Undo is listed under the same flag that emptyShelfContentWidth was given.
    if (s.canUndo) {
        buttons.append({B::plain(B::emptyShelfUndo), foundation::localized(QStringLiteral("撤销")),
                        QStringLiteral("arrow.uturn.backward"), false});
    }
    drawButtons(c, buttons);
}

void drawToast(IslandDrawContext& c, const ToastState& s)
{
    // Handled first because this kind has its own two-text layout and returns without reaching the
    // single-title code.
    if (s.kind.kind == IslandToastKind::copiedColor) {
        drawCopiedColor(c, s);
        return;
    }
    // The title may take the content width less 44 points: with 200 available, a 180-point title
    // is cut to 156 and a 100-point one keeps 100. The floor of 0 covers content narrower than 44.
    const double t =
        std::max(0.0, std::min(c.sizes.textWidth(s.title, IslandFont::system(12, kMedium)), c.content.width() - 44));
    const double midY = c.content.center().y();
    // A plain toast has no symbol name, so it shows the done mark in a 23-point lead column
    // instead.
    if (s.kind.kind == IslandToastKind::plain) {
        const double x0 = groupStart(c, t + 23, false);
        drawDoneMark(c, QPointF(x0, roundPoint(midY - 7.5)));
        drawLabel(c, s.title, c.primaryText(), false, TextAlign::left,
                  QRectF(x0 + 23, c.content.top(), t + 4, c.content.height()), 12);
        return;
    }
    const double x0 = groupStart(c, 22 + t, false);
    // A paused shelf shows the crossed-out eye and a resumed one the open eye; the remaining kind
    // brings its own symbol name.
    const QString name = s.kind.kind == IslandToastKind::shelfPause
        ? (s.kind.paused ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"))
        : s.kind.symbolName;
    drawSymbolCentredAt(c, name, 12, c.secondaryText(), x0, midY);
    drawLabel(c, s.title, c.primaryText(), false, TextAlign::left,
              QRectF(x0 + 22, c.content.top(), t + 4, c.content.height()), 12);
}

} // namespace vq::island

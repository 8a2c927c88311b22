/*
 * Decides which state badges a film's record earns, places them over the film and paints them.
 * collect turns the record into an ordered list of texts, symbols and colours; layOutStatusBadges
 * measures these and fills rows from the bottom upwards until one finds no room; drawStatusBadge
 * later paints one placed badge without looking at the record again. Layout and drawing share
 * fixed paddings, so a change to the insets in one has to be matched in the other.
 */
#include "shelf/views/StatusBadge.h"

#include "foundation/Localized.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"
#include "shelf/views/ShelfSymbols.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"

#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

constexpr double kMinFilmHeight = 26;
constexpr double kMinFilmWidth = 44;
constexpr double kInset = 5;
// From the film's bottom edge up to the top of the lowest row: a 16 pt badge leaves 5 pt below it,
// the 18 pt pill 3 pt.
constexpr double kBottom = 21;
constexpr double kGap = 3.5;
// A 16 pt badge plus the 3.5 pt gap. The taller pill does not disturb this, as it comes first and
// so sits in the lowest row.
constexpr double kRowStep = 19.5;
constexpr double kSymbolSide = 8.5;

struct Candidate {
    QString text;
    std::optional<QString> symbol;
    std::optional<QColor> tint;
    QColor textColor;
    bool pill = false;
};

// The order decides what survives: the layout stops at the first badge without room, so the last
// ones here are lost first. A record whose imported flag is unset counts as not imported.
QList<Candidate> collect(const FilmRecord& record, double filmWidth, bool dark)
{
    QList<Candidate> badges;
    const bool video = record.isVideo();
    const bool imported = record.imported.value_or(false);
    if (record.isImage() && record.height > 1.9 * record.width) {
        badges.append({foundation::localized(QStringLiteral("长图")), std::nullopt, std::nullopt,
                       dark ? whiteAlpha(0.9) : srgb(56, 64, 78)});
    } else if (video) {
        // With a saved badge to follow on a narrow film, the pill shows the bare duration.
        const bool compact = record.savedCopyIsCurrent() && !imported && filmWidth < 136;
        const QString duration = record.durationText();
        const QString text = compact
            ? duration
            : foundation::localized(imported ? QStringLiteral("视频 {0}") : QStringLiteral("录屏 {0}"), {duration});
        badges.append({text, std::nullopt, std::nullopt, Qt::white, true});
    }
    if (record.isEdited()) {
        badges.append({foundation::localized(QStringLiteral("已编辑")), QStringLiteral("pencil.line"),
                       dark ? srgb(198, 206, 222) : srgb(86, 94, 110), dark ? srgb(238, 242, 249) : srgb(42, 47, 58)});
    }
    if (record.isCompared()) {
        badges.append({foundation::localized(QStringLiteral("已对比")), QStringLiteral("rectangle.split.2x1"),
                       dark ? srgb(134, 190, 255) : srgb(56, 112, 204),
                       dark ? srgb(224, 236, 252) : srgb(44, 68, 108)});
    }
    // An imported video, file or folder gets no saved badge, while an imported image can. The
    // conditions for the compact duration above imply that this badge follows.
    if (record.savedCopyIsCurrent() && !(imported && (video || record.isFileOrFolder()))) {
        badges.append({foundation::localized(QStringLiteral("已保存")), QStringLiteral("checkmark"),
                       dark ? srgb(92, 214, 168) : srgb(36, 134, 98), dark ? srgb(216, 244, 234) : srgb(34, 102, 78)});
    }
    return badges;
}

} // namespace

QFont badgeMeasureFont()
{
    // Heavier than the weight drawn, so the measured width tends to err on the wide side.
    return skin::interfaceFont(9, QFont::Medium);
}

QList<StatusBadge> layOutStatusBadges(const StatusBadgeInputs& inputs, const TextMeasure& measure)
{
    const QRectF& r = inputs.film;
    QList<StatusBadge> badges;
    if (r.height() < kMinFilmHeight || r.width() < kMinFilmWidth) {
        return badges;
    }
    double topLimit = r.top() + (inputs.showsComparisonNumber ? 26 : 6);
    if (inputs.record.isVideo()) {
        // The lowest row starts 21 pt above the bottom, so a video film under 74 pt high shows no
        // badges: at 70 pt the row would start at 49, above the limit of 51.
        topLimit = std::max(topLimit, r.center().y() + 16); // keeps the play disc clear
    }
    const QFont font = badgeMeasureFont();
    const double left = r.left() + kInset;
    double x = left;
    double rowY = r.bottom() - kBottom;
    // The pill is drawn semibold: measured so, its text fits instead of losing its last digits.
    const QFont pillFont = skin::interfaceFont(9, QFont::DemiBold);
    for (const Candidate& badge : collect(inputs.record, r.width(), inputs.dark)) {
        const double h = badge.pill ? 18 : 16;
        // The drawing needs 9 pt of side insets without a symbol and 20 pt with one, so 10 and 21
        // leave a point to spare. A text 20.3 wide with a symbol gives 21 + 10 + 11 = 42.
        double w = std::ceil(measure(badge.text, badge.pill ? pillFont : font)) + 10 + (badge.symbol ? 11 : 0);
        w = std::min(std::max(w, 28.0), std::max(r.width() - 10, 24.0));
        // The first badge of a row never wraps, as its width is already capped to the film's. On a
        // film 120 wide starting at 0, badges of 42 stand at 5 and 50.5; a third would end at 138,
        // past 115.5, and moves up a row.
        if (x > left && x + w > r.right() - 4.5) {
            rowY -= kRowStep;
            if (rowY < topLimit) {
                break;
            }
            x = left;
        }
        const QRectF rect(x, rowY, w, h);
        // Catches the lowest row, which has not been checked yet; rows reached by wrapping were
        // checked above.
        if (rect.top() < topLimit) {
            break;
        }
        badges.append({badge.text, rect, badge.symbol, badge.tint, badge.textColor, badge.pill});
        x += w + kGap;
    }
    return badges;
}

void drawStatusBadge(QPainter& painter, const StatusBadge& badge, bool dark)
{
    const QRectF& b = badge.rect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill has its own look, with no shadow, rim or symbol, and ignores the dark setting. This
    // early exit needs its own restore.
    if (badge.isDurationPill) {
        painter.fillPath(skin::continuousRoundedRectPath(b, 6), blackAlpha(0.7));
        const skin::StyledText text(badge.text, skin::interfaceFont(9, QFont::DemiBold), Qt::white);
        skin::drawTruncatedLine(painter, text, Qt::AlignHCenter, b.adjusted(4, 0, -4, 0));
        painter.restore();
        return;
    }
    const double radius = b.height() / 2;
    drawCachedShadow(painter, {ShadowShape::Kind::capsule, b.size(), radius}, b.topLeft(), 2.5, QPointF(0, 0.6),
                     blackAlpha(dark ? 0.24 : 0.12));
    painter.fillPath(capsulePath(b), dark ? srgb(24, 27, 34, 0.82) : whiteAlpha(0.9));
    painter.setPen(QPen(dark ? whiteAlpha(0.2) : blackAlpha(0.08), 0.7));
    painter.setBrush(Qt::NoBrush);
    // The inset is a little more than half of the 0.7 pen, which keeps the rim inside the capsule.
    const QRectF rim = b.adjusted(0.4, 0.4, -0.4, -0.4);
    painter.drawRoundedRect(rim, std::max(radius - 0.4, 1.0), std::max(radius - 0.4, 1.0));

    QRectF textRect = b.adjusted(4.5, 0, -4.5, 0);
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (badge.symbolName && badge.symbolTint) {
        const QImage symbol = shelfSymbol(*badge.symbolName, kSymbolSide, *badge.symbolTint, paintScale(painter));
        // When the symbol cannot be had, the text stays centred over the whole badge.
        if (!symbol.isNull()) {
            painter.setOpacity(0.96);
            painter.drawImage(QRectF(b.left() + 5, b.center().y() - kSymbolSide / 2, kSymbolSide, kSymbolSide), symbol);
            painter.setOpacity(1);
            // 5 pt inset, 8.5 pt symbol and a 2 pt gap.
            const double start = b.left() + 15.5;
            textRect = QRectF(start, b.top(), std::max(b.right() - start - 4.5, 1.0), b.height());
            alignment = Qt::AlignLeft;
        }
    }
    skin::drawTruncatedLine(painter, skin::StyledText(badge.text, skin::interfaceFont(9), badge.textColor), alignment,
                            textRect);
    painter.restore();
}

} // namespace vq::shelf

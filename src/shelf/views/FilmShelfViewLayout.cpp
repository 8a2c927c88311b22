// Where everything of the shelf view goes, and the sizes it asks for.
#include "shelf/views/FilmShelfView.h"

#include "shelf/ShelfLog.h"

#include "foundation/Localized.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfDropGlass.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfPlaceholder.h"
#include "shelf/views/ShelfRounding.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfUsageHint.h"
#include "shelf/views/TextMeasure.h"
#include "skin/Fonts.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::shelf {
namespace {

constexpr double kCardGap = 18;
// Both side margins together: at the preferred width the centred row starts 16 points from the
// left.
constexpr double kRowInset = 32;
constexpr double kRowTop = 40;

QRect pixelRect(const QRectF& rect)
{
    // Fractional edges grow outwards to whole pixels: x 10.5 with width 23 becomes x 10 with width
    // 24.
    return rect.toAlignedRect();
}

} // namespace

double FilmShelfView::cardWidth(const FilmCard& card)
{
    const double fitted = card.thumbnailFitSize(176, kCardBoxHeight).imageSize.width();
    // The picture gets 6 points of card around it: a fitted width of 100.2 gives 107, 40 is raised
    // to 82, and 176 stays at 176 because of the cap.
    return std::min(std::max(std::ceil(fitted + 6), 82.0), 176.0);
}

// Each card first gets the width it asks for; if the row is too wide, all shrink by one common
// factor, and the result is centred. layoutShelf, preferredHeight and incomingSlotRect all rely on
// these frames, so a change here moves all three.
QList<QRectF> FilmShelfView::cardRestingFrames(double width) const
{
    QList<QRectF> frames;
    const qsizetype n = m_cards.size();
    if (n == 0) {
        return frames;
    }
    const double gaps = double(n - 1);
    double slot = 0;
    // On a view of 700 points the slot is 147 wide and takes 165 with its gap. Below 440 no room
    // is reserved, and incomingSlotRect uses a strip near the bottom instead.
    if (acceptingDrop && width >= 440) {
        slot = std::min(std::max(roundAway(0.21 * width), 126.0), 152.0) + kCardGap;
    }
    // Three cards on 400 points without a slot have 400 - 32 - 36 = 332 to share. The lower bound
    // allows 32 points per card even on a very narrow view.
    const double avail = std::max(32.0 * double(n), width - kRowInset - kCardGap * gaps - slot);
    QList<double> widths;
    double total = 0;
    for (const FilmCard* card : m_cards) {
        widths.append(cardWidth(*card));
        total += widths.last();
    }
    if (total > avail) {
        for (double& w : widths) {
            // Continuing that example, three cards asking for 150 each total 450, so each becomes
            // floor(150 * 332 / 450) = 110.
            w = std::max(std::floor(w * avail / total), 32.0);
        }
    }
    // Added up again because rounding down and the 32-point minimum change the total: here 330,
    // which makes the row start at (400 - 366) / 2 = 17.
    double sum = 0;
    for (double w : widths) {
        sum += w;
    }
    double x = (width - (slot + kCardGap * gaps + sum)) / 2;
    const double y = m_fusedHeaderOffset + kRowTop;
    for (qsizetype i = 0; i < n; ++i) {
        const double w = widths[i];
        // The picture is fitted again to the final width, so a card that was narrowed can become
        // lower too, down to 44 points.
        const double h = std::max(m_cards[i]->thumbnailFitSize(w, kCardBoxHeight).imageSize.height() + 8, 44.0);
        frames.append(QRectF(x, y, w, h));
        x += w + kCardGap;
    }
    return frames;
}

// Uses the widths the cards ask for, before any shrinking, so the answer does not depend on the
// view's current width.
double FilmShelfView::preferredWidth() const
{
    if (m_cards.isEmpty()) {
        return acceptingDrop ? 500 : 328;
    }
    double width = kRowInset + kCardGap * double(m_cards.size() - 1);
    for (const FilmCard* card : m_cards) {
        width += cardWidth(*card);
    }
    if (acceptingDrop) {
        // Room for a gap, the widest slot and a margin: one card of 100 points gives 132 + 186 =
        // 318, which the minimum raises to 520.
        width = std::max(width + 18 + 152 + 16, 520.0);
    }
    return width;
}

double FilmShelfView::preferredHeight(double width) const
{
    const double top = m_fusedHeaderOffset + kRowTop;
    if (m_cards.isEmpty()) {
        return top + (acceptingDrop ? 136 : 52);
    }
    double tallest = 0;
    for (const QRectF& frame : cardRestingFrames(width)) {
        tallest = std::max(tallest, frame.height());
    }
    if (acceptingDrop) {
        tallest = std::max(tallest, 110.0);
    }
    // The 44 points below the tallest card hold the status pill, whose top lies 35 or 36 points
    // above the bottom edge.
    return top + tallest + 44;
}

// The slot has three shapes: centred on an empty shelf, after the last card on a wide one, and a
// low strip near the bottom on a narrow one. The width is the caller's, but the height is the
// view's current one.
std::optional<QRectF> FilmShelfView::incomingSlotRect(double width) const
{
    if (!acceptingDrop) {
        return std::nullopt;
    }
    const double H = height();
    const double top = m_fusedHeaderOffset + 43;
    // A view without a height yet falls back to 98, the same as the cap of the slot beside the
    // cards.
    const double maxH = H > 0 ? std::max(H - top - 20, 48.0) : 98;
    if (m_cards.isEmpty()) {
        const double w = std::min(std::max(width - 56, 136.0), 220.0);
        return QRectF(roundAway((width - w) / 2), top + 2, w, std::min(maxH, 102.0));
    }
    // This threshold and the width formula must match those in cardRestingFrames, which leaves
    // exactly this space free; otherwise the slot would run into the cards or off the row.
    if (width >= 440) {
        const double slotW = std::min(std::max(roundAway(0.21 * width), 126.0), 152.0);
        const QList<QRectF> frames = cardRestingFrames(width);
        const double x = frames.isEmpty() ? 34 : frames.last().right() + kCardGap;
        return QRectF(roundAway(x), top, slotW, std::min(maxH, 98.0));
    }
    const double w = std::min(std::max(width - 32, 116.0), 200.0);
    const double h = std::min(maxH, 42.0);
    // At a height of 200 without a header offset the strip is 42 high and starts at 148. On a low
    // view the top bound wins.
    return QRectF(roundAway((width - w) / 2), std::max(top, H - h - 10), w, h);
}

void FilmShelfView::layoutStatusPill()
{
    const bool undo = bool(m_hint->onUndo);
    const double pillHeight = undo ? 28 : 26;
    const double margin = undo ? 16 : 24;
    const double bottomInset = undo ? 36 : 35;
    const double W = width();
    const double H = height();
    const double w = m_hint->preferredWidth(std::max(W - margin, 120.0));
    const double top = m_fusedHeaderOffset + kRowTop;
    // With no cards the pill is centred in the space below the header: a height of 92 with top 40
    // and a pill of 26 gives y 53.
    const double y = m_cards.isEmpty() ? roundAway(top + std::max(H - top - pillHeight, 0.0) / 2) : H - bottomInset;
    m_hint->setGeometry(pixelRect(QRectF(roundAway(W / 2 - w / 2), y, w, pillHeight)));
    m_hint->update();
}

void FilmShelfView::beginRemovalSlots()
{
    // Frames already held are kept, so a further discard before the cards close up does not
    // replace the first places.
    if (removalSlots) {
        return;
    }
    QHash<QUuid, QRectF> slots;
    for (FilmCard* card : std::as_const(m_cards)) {
        // Hover ends before the geometry is read, as the frames held here are meant as resting
        // places.
        if (card->hot()) {
            card->setHot(false, false);
        }
        slots.insert(card->record().id, QRectF(card->geometry()));
    }
    removalSlots = slots;
}

void FilmShelfView::layoutShelf()
{
    m_layoutPending = false;
    const double W = width();
    const double H = height();
    const double hdr = m_fusedHeaderOffset;
    const double midX = W / 2;

    m_cord->topOffset = hdr;
    m_cord->setGeometry(rect());
    m_actionFX->setGeometry(rect());
    // Qt stacks later siblings on top, so the layer is raised on each pass to stay above cards
    // added since.
    m_actionFX->raise();

    // The 11.5 is half a button, which centres the row on the cord at W - 66. The buttons are 29
    // points apart, 23 plus a gap of 6, and the last ends 8 points from the edge.
    const double by = m_collapsed ? 0 : roundHalfPoint(ShelfCordView::cordY(W - 66, W, hdr) - 11.5);
    m_manage->setGeometry(pixelRect(QRectF(W - 31, by, 23, 23)));
    m_pasteImage->setGeometry(pixelRect(QRectF(W - 60, by, 23, 23)));
    m_longShot->setGeometry(pixelRect(QRectF(W - 89, by, 23, 23)));
    // The picker's options take the same two rectangles as the paste and manage buttons.
    m_captureOptionButtons[0]->setGeometry(pixelRect(QRectF(W - 60, by, 23, 23)));
    m_captureOptionButtons[1]->setGeometry(pixelRect(QRectF(W - 31, by, 23, 23)));
    // The handle's right bound, 8 points before the capture button.
    const double limit = (W - 89) - 8;

    QList<QPainterPath> outlines;
    const auto ovalOf = [this](const QWidget* control) {
        QPainterPath oval;
        oval.addEllipse(QRectF(control->geometry()).adjusted(1, 1, -1, -1));
        return oval;
    };
    const HandleState& handleState = m_handle->state();
    const bool choosing = handleState.expanded && (handleState.selectMode || handleState.comparisonCount > 0);
    // In a fused header the handle sits at the very top instead of on the cord, so this branch
    // adds no outline for it.
    if (hdr > 0 && !m_collapsed) {
        const double hw = m_handle->preferredWidth(std::nullopt, std::nullopt, std::max(W - 32, 166.0));
        m_handle->setGeometry(pixelRect(QRectF(roundHalfPoint(midX - hw / 2), 0, hw, m_fusedIslandPillHeight)));
    } else {
        const double ph = !m_collapsed && choosing ? 30 : 24;
        double maxWidth = 76;
        if (!m_collapsed) {
            // At W 400 the limit is 303. While choosing, the handle may take 295, the whole span
            // from 8 to 303; otherwise it gets 206, twice the distance from the middle to the
            // limit, so that it can stay centred.
            maxWidth = choosing ? std::max((W - 89) - 16, 76.0)
                                : 2 * std::floor(std::max(2 * (limit - midX), 76.0) / 2);
        }
        const double hw = m_handle->preferredWidth(std::nullopt, std::nullopt, maxWidth);
        double x = roundHalfPoint(midX - hw / 2);
        QRectF frame(x, 0, hw, ph);
        if (!m_collapsed) {
            // A handle 295 wide would start at 52.5 when centred; the limit pulls it left to 8.
            x = std::max(std::min(x, limit - hw), 8.0);
            const double y = std::max(roundHalfPoint(ShelfCordView::cordY(x + hw / 2, W, hdr) - ph / 2), 2.0);
            frame = QRectF(x, y, hw, ph);
        }
        m_handle->setGeometry(pixelRect(frame));
        if (!m_handle->isHidden()) {
            const QRectF outline = QRectF(m_handle->geometry()).adjusted(1, 1, -1, -1);
            const double radius = std::max(m_handle->height() / 2.0 - 1, 1.0);
            QPainterPath path;
            path.addRoundedRect(outline, radius, radius);
            outlines.append(path);
        }
    }
    for (const QWidget* control : {static_cast<QWidget*>(m_longShot), static_cast<QWidget*>(m_pasteImage),
                                   static_cast<QWidget*>(m_manage), static_cast<QWidget*>(m_captureOptionButtons[0]),
                                   static_cast<QWidget*>(m_captureOptionButtons[1])}) {
        if (!control->isHidden()) {
            outlines.append(ovalOf(control));
        }
    }
    m_cord->controlOutlines = outlines;

    const double tw = measureTextWidth(localized(QStringLiteral("截图会挂在这里")), interfaceFont(12, QFont::Medium));
    // The outer bound wins: on a narrow view the placeholder goes below 154 rather than past W -
    // 24.
    const double emptyWidth = std::min(std::max(std::ceil(tw) + 28, 154.0), W - 24);
    m_empty->setGeometry(pixelRect(QRectF(roundAway(midX - emptyWidth / 2), hdr + 43, emptyWidth, 32)));

    const double hintWidth = ShelfUsageHint::preferredWidth(std::max(W - 16, 132.0));
    m_usageHint->setGeometry(pixelRect(QRectF(roundAway(midX - hintWidth / 2), H - 29, hintWidth, 22)));

    layoutStatusPill();

    const auto slot = !m_collapsed ? incomingSlotRect(W) : std::nullopt;
    const QRectF glass(2, hdr + 2, std::max(W - 4, 0.0), std::max(H - hdr - 4, 0.0));
    m_dropGlass->setGeometry(pixelRect(glass));
    // The slot is in view coordinates, while the glass starts at (2, hdr + 2), so it is shifted by
    // that corner.
    m_dropGlass->setSlotRect(slot ? std::optional<QRectF>(slot->translated(-glass.topLeft())) : std::nullopt);
    // The cord gets a slot only where an item would hang in the row, not for the strip used on a
    // narrow view with cards.
    m_cord->incomingDropSlot = slot && (m_cards.isEmpty() || W >= 440) ? slot : std::nullopt;
    m_cord->incomingDropTargeted = dropTargeted;
    // Cleared outside the branch below, so a collapsed or empty shelf leaves no hangers on the
    // cord.
    m_cord->cardFrames.clear();
    m_cord->windAngles.clear();

    if (!m_collapsed && !m_cards.isEmpty()) {
        const QList<QRectF> frames = cardRestingFrames(W);
        for (qsizetype i = 0; i < m_cards.size() && i < frames.size(); ++i) {
            FilmCard* card = m_cards[i];
            QRectF rect = frames[i];
            if (removalSlots) {
                // Held frames are found by record id; a card without one takes its computed place.
                rect = removalSlots->value(card->record().id, rect);
            }
            // Stored before targetFrame is asked, so that a target based on the resting place uses
            // the new one.
            card->restingFrame = rect;
            card->setGeometry(pixelRect(card->targetFrame()));
            card->update();
            const QSizeF fit = card->thumbnailFitSize(rect.width(), kCardBoxHeight).imageSize;
            // Angles and frames are appended together, so one index means the same card in both
            // lists.
            m_cord->windAngles.append(card->windAngle);
            m_cord->cardFrames.append(
                QRectF(rect.left() + (rect.width() - fit.width()) / 2, rect.top() + 3, fit.width(), fit.height()));
        }
    }
    m_cord->update();
    logSelectionLayout();
}

void FilmShelfView::logSelectionLayout() const
{
    // Where the cards, the selection bar's stitch and compare zones and the manage button lie in the
    // panel (end-to-end tests press there).
    if (!lcShelf().isDebugEnabled()) {
        return;
    }
    const auto text = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(qRound(r.x())).arg(qRound(r.y())).arg(qRound(r.width())).arg(qRound(r.height()));
    };
    QStringList cards;
    for (const FilmCard* card : m_cards) {
        cards << text(QRectF(card->geometry()));
    }
    QString stitch = QStringLiteral("none");
    QString compare = QStringLiteral("none");
    if (const auto zones = m_handle->zoneLayout(); zones && !m_handle->isHidden()) {
        // The zones are relative to the handle and are moved into view coordinates like the other
        // logged rectangles.
        const QPointF handle(m_handle->geometry().topLeft());
        stitch = text(zones->segments[0].translated(handle));
        compare = text(zones->segments[2].translated(handle));
    }
    qCDebug(lcShelf).noquote() << "shelf layout cards" << cards.join(u' ') << "stitch" << stitch;
    qCDebug(lcShelf).noquote() << "shelf layout compare" << compare;
    qCDebug(lcShelf).noquote() << "shelf layout manage" << (m_manage->isHidden() ? QStringLiteral("none") : text(QRectF(m_manage->geometry())));
}

} // namespace vq::shelf

// Where everything of the shelf view goes, and the sizes it asks for.
#include "shelf/views/ShelfViewLayout.h"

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
constexpr double kRowInset = 32;
constexpr double kRowTop = 40;

QRect pixelRect(const QRectF& rect)
{
    // Grows outward to whole pixels so nothing is cut off: x 10.5 with width 23 runs from 10 to 34
    // and becomes 24 wide.
    return rect.toAlignedRect();
}

} // namespace

double ShelfViewLayout::cardWidth(const FilmCard& card)
{
    // The card is 6 wider than its picture before the clamp: a picture 100.4 wide asks for 107,
    // one 50 wide for 82.
    const double fitted = card.thumbnailFitSize(176, kCardBoxHeight).imageSize.width();
    return std::min(std::max(std::ceil(fitted + 6), 82.0), 176.0);
}

// Lays the cards out as one centred row that counts the drop's slot as part of its width, and
// narrows them in proportion when they don't fit. preferredHeight, incomingSlotRect and place
// build on these frames.
QList<QRectF> ShelfViewLayout::cardRestingFrames(double width) const
{
    QList<QRectF> frames;
    const qsizetype n = m_view.cards().size();
    if (n == 0) {
        return frames;
    }
    const double gaps = double(n - 1);
    double slot = 0;
    if (m_view.acceptingDrop() && width >= 440) {
        // incomingSlotRect works out the same slot width from the same 440 threshold; the two must
        // stay in step or the slot no longer fills the room left here. At 700 the slot is 147 plus
        // the gap, 165 in total; at 500 the lower bound of 126 gives 144.
        slot = std::min(std::max(roundAway(0.21 * width), 126.0), 152.0) + kCardGap;
    }
    const double avail = std::max(32.0 * double(n), width - kRowInset - kCardGap * gaps - slot);
    QList<double> widths;
    double total = 0;
    for (const FilmCard* card : m_view.cards()) {
        widths.append(cardWidth(*card));
        total += widths.last();
    }
    if (total > avail) {
        for (double& w : widths) {
            // Flooring keeps the shrunk row within avail. Three cards of 176 on a width of 400
            // without a slot make 528 against 400 - 32 - 36 = 332, and become 110 each, 330
            // together. Cards held at 32 can still push the sum past avail.
            w = std::max(std::floor(w * avail / total), 32.0);
        }
    }
    double sum = 0;
    for (double w : widths) {
        sum += w;
    }
    // Those three cards with their gaps take 366 and start at 17. With a slot the cards move left,
    // leaving its room after the last one.
    double x = (width - (slot + kCardGap * gaps + sum)) / 2;
    const double y = m_view.fusedHeaderOffset() + kRowTop;
    for (qsizetype i = 0; i < n; ++i) {
        const double w = widths[i];
        const double h = std::max(m_view.cards()[i]->thumbnailFitSize(w, kCardBoxHeight).imageSize.height() + 8, 44.0);
        frames.append(QRectF(x, y, w, h));
        x += w + kCardGap;
    }
    return frames;
}

double ShelfViewLayout::preferredWidth() const
{
    if (m_view.cards().isEmpty()) {
        return m_view.acceptingDrop() ? 500 : 328;
    }
    // Mirrors the sum in cardRestingFrames, so at this width no card is shrunk: two cards of 100
    // and 120 ask for 32 + 18 + 220 = 270.
    double width = kRowInset + kCardGap * double(m_view.cards().size() - 1);
    for (const FilmCard* card : m_view.cards()) {
        width += cardWidth(*card);
    }
    if (m_view.acceptingDrop()) {
        width = std::max(width + 18 + 152 + 16, 520.0);
    }
    return width;
}

double ShelfViewLayout::preferredHeight(double width) const
{
    const double top = m_view.fusedHeaderOffset() + kRowTop;
    if (m_view.cards().isEmpty()) {
        return top + (m_view.acceptingDrop() ? 136 : 52);
    }
    double tallest = 0;
    for (const QRectF& frame : cardRestingFrames(width)) {
        tallest = std::max(tallest, frame.height());
    }
    if (m_view.acceptingDrop()) {
        tallest = std::max(tallest, 110.0);
    }
    // The 44 below the cards holds the status pill: with no header and a tallest card of 100 the
    // height is 184, the cards end at 140 and a plain pill starts at 149.
    return top + tallest + 44;
}

// Picks one of three places for the slot: centred under the header on an empty shelf, after the
// last card from a width of 440, or as a low strip near the bottom edge on a narrower shelf with
// cards. No slot while no drop is accepted.
std::optional<QRectF> ShelfViewLayout::incomingSlotRect(double width) const
{
    if (!m_view.acceptingDrop()) {
        return std::nullopt;
    }
    const double H = m_view.height();
    const double top = m_view.fusedHeaderOffset() + 43;
    const double maxH = H > 0 ? std::max(H - top - 20, 48.0) : 98;
    if (m_view.cards().isEmpty()) {
        const double w = std::min(std::max(width - 56, 136.0), 220.0);
        return QRectF(roundAway((width - w) / 2), top + 2, w, std::min(maxH, 102.0));
    }
    if (width >= 440) {
        const double slotW = std::min(std::max(roundAway(0.21 * width), 126.0), 152.0);
        const QList<QRectF> frames = cardRestingFrames(width);
        const double x = frames.isEmpty() ? 34 : frames.last().right() + kCardGap;
        return QRectF(roundAway(x), top, slotW, std::min(maxH, 98.0));
    }
    const double w = std::min(std::max(width - 32, 116.0), 200.0);
    const double h = std::min(maxH, 42.0);
    // Ten above the bottom edge, but not above top: at 400 by 200 with no header the strip is 200
    // by 42 at (100, 148).
    return QRectF(roundAway((width - w) / 2), std::max(top, H - h - 10), w, h);
}

void ShelfViewLayout::layoutStatusPill()
{
    const bool undo = m_view.statusPill()->offersUndo();
    const double pillHeight = undo ? 28 : 26;
    const double margin = undo ? 16 : 24;
    const double bottomInset = undo ? 36 : 35;
    const double W = m_view.width();
    const double H = m_view.height();
    const double w = m_view.statusPill()->preferredWidth(std::max(W - margin, 120.0));
    const double top = m_view.fusedHeaderOffset() + kRowTop;
    // Without cards the pill is centred in the room below the row's top: height 92, no header and
    // a 26 high pill give 40 + 13 = 53. With cards it keeps a fixed distance from the bottom edge,
    // 9 below a plain pill and 8 below one with undo.
    const double y =
        m_view.cards().isEmpty() ? roundAway(top + std::max(H - top - pillHeight, 0.0) / 2) : H - bottomInset;
    const QRect frame = pixelRect(QRectF(roundAway(W / 2 - w / 2), y, w, pillHeight));
    if (frame != m_view.statusPill()->geometry()) {
        // Where the pill lies in the panel, for the end-to-end tests that click its undo chip.
        qCDebug(lcShelf).noquote() << QStringLiteral("shelf layout pill %1,%2,%3,%4 undo %5")
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(frame.height())
                                          .arg(undo ? 1 : 0);
    }
    m_view.statusPill()->setGeometry(frame);
    // The pill's setters only store, and an unchanged geometry brings no repaint, so new text in
    // the same frame needs this call.
    m_view.statusPill()->update();
}

void ShelfViewLayout::beginRemovalSlots()
{
    // Slots already held stay as they are; a second call would replace the frames held since the
    // removal began.
    if (m_view.removalSlots()) {
        return;
    }
    QHash<QUuid, QRectF> slots;
    for (FilmCard* card : m_view.cards()) {
        if (card->hot()) {
            card->setHot(false, false);
        }
        // Keyed by record id rather than index, so that the remaining cards still find their slots
        // once the list has shrunk.
        slots.insert(card->record().id, QRectF(card->geometry()));
    }
    m_view.holdRemovalSlots(slots);
}

// Places the children from the view's current size and state. The order matters: the cord's
// outlines are read from the geometry of the handle and the round buttons, so those are placed
// first, and its hangers are handed over after the card loop has collected them.
void ShelfViewLayout::place()
{
    const double W = m_view.width();
    const double H = m_view.height();
    const double hdr = m_view.fusedHeaderOffset();
    const double midX = W / 2;

    m_view.cord()->setTopOffset(hdr);
    m_view.cord()->setGeometry(m_view.rect());
    m_view.actionFX()->setGeometry(m_view.rect());
    m_view.actionFX()->raise();

    // Read once at the capture button's right edge, so the five buttons share one level; 11.5 is
    // half their height and centres them on the cord there.
    const double by = m_view.collapsed() ? 0 : roundHalfPoint(ShelfCordView::cordY(W - 66, W, hdr) - 11.5);
    m_view.manageButton()->setGeometry(pixelRect(QRectF(W - 31, by, 23, 23)));
    m_view.pasteButton()->setGeometry(pixelRect(QRectF(W - 60, by, 23, 23)));
    m_view.captureButton()->setGeometry(pixelRect(QRectF(W - 89, by, 23, 23)));
    // The two options take the very places of the paste and manage buttons, so both sets can't
    // show at once without covering each other.
    m_view.captureOptionButtons()[0]->setGeometry(pixelRect(QRectF(W - 60, by, 23, 23)));
    m_view.captureOptionButtons()[1]->setGeometry(pixelRect(QRectF(W - 31, by, 23, 23)));
    const double limit = (W - 89) - 8;

    QList<QPainterPath> outlines;
    const auto ovalOf = [](const QWidget* control) {
        QPainterPath oval;
        oval.addEllipse(QRectF(control->geometry()).adjusted(1, 1, -1, -1));
        return oval;
    };
    const HandleState& handleState = m_view.handle()->state();
    const bool choosing = handleState.expanded && (handleState.selectMode || handleState.comparisonCount > 0);
    if (hdr > 0 && !m_view.collapsed()) {
        const double hw = m_view.handle()->preferredWidth(std::nullopt, std::nullopt, std::max(W - 32, 166.0));
        m_view.handle()->setGeometry(
            pixelRect(QRectF(roundHalfPoint(midX - hw / 2), 0, hw, m_view.fusedIslandPillHeight())));
    } else {
        const double ph = !m_view.collapsed() && choosing ? 30 : 24;
        double maxWidth = 76;
        if (!m_view.collapsed()) {
            // While choosing, the handle may fill the stretch from 8 to limit, 295 at a width of
            // 400. Otherwise it may only grow as far as it can stay centred: limit is 103 right of
            // the middle, so 206, cut to an even number.
            maxWidth =
                choosing ? std::max((W - 89) - 16, 76.0) : 2 * std::floor(std::max(2 * (limit - midX), 76.0) / 2);
        }
        const double hw = m_view.handle()->preferredWidth(std::nullopt, std::nullopt, maxWidth);
        double x = roundHalfPoint(midX - hw / 2);
        QRectF frame(x, 0, hw, ph);
        if (!m_view.collapsed()) {
            // The left margin is applied last and wins when the handle doesn't fit. At width 400 a
            // choosing handle 295 wide would start at 52.5 when centred and is moved to 8.
            x = std::max(std::min(x, limit - hw), 8.0);
            const double y = std::max(roundHalfPoint(ShelfCordView::cordY(x + hw / 2, W, hdr) - ph / 2), 2.0);
            frame = QRectF(x, y, hw, ph);
        }
        m_view.handle()->setGeometry(pixelRect(frame));
        if (!m_view.handle()->isHidden()) {
            const QRectF outline = QRectF(m_view.handle()->geometry()).adjusted(1, 1, -1, -1);
            const double radius = std::max(m_view.handle()->height() / 2.0 - 1, 1.0);
            QPainterPath path;
            path.addRoundedRect(outline, radius, radius);
            outlines.append(path);
        }
    }
    for (const QWidget* control :
         {static_cast<QWidget*>(m_view.captureButton()), static_cast<QWidget*>(m_view.pasteButton()),
          static_cast<QWidget*>(m_view.manageButton()), static_cast<QWidget*>(m_view.captureOptionButtons()[0]),
          static_cast<QWidget*>(m_view.captureOptionButtons()[1])}) {
        if (!control->isHidden()) {
            outlines.append(ovalOf(control));
        }
    }
    m_view.cord()->setControlOutlines(outlines);

    const double tw = measureTextWidth(foundation::localized(QStringLiteral("截图会挂在这里")),
                                       skin::interfaceFont(12, QFont::Medium));
    const double emptyWidth = std::min(std::max(std::ceil(tw) + 28, 154.0), W - 24);
    m_view.placeholder()->setGeometry(pixelRect(QRectF(roundAway(midX - emptyWidth / 2), hdr + 43, emptyWidth, 32)));

    const double hintWidth = ShelfUsageHint::preferredWidth(std::max(W - 16, 132.0));
    m_view.usageHint()->setGeometry(pixelRect(QRectF(roundAway(midX - hintWidth / 2), H - 29, hintWidth, 22)));

    layoutStatusPill();

    const auto slot = !m_view.collapsed() ? incomingSlotRect(W) : std::nullopt;
    const QRectF glass(2, hdr + 2, std::max(W - 4, 0.0), std::max(H - hdr - 4, 0.0));
    m_view.dropGlass()->setGeometry(pixelRect(glass));
    m_view.dropGlass()->setSlotRect(slot ? std::optional<QRectF>(slot->translated(-glass.topLeft())) : std::nullopt);
    // The cord hears of the slot only where it follows the cards or the shelf is empty; the strip
    // on a narrow shelf with cards is kept from it.
    m_view.cord()->setIncomingDrop(slot && (m_view.cards().isEmpty() || W >= 440) ? slot : std::nullopt);
    m_view.cord()->setIncomingDropTargeted(m_view.dropTargeted());
    QList<QRectF> hangerFrames;
    QList<double> windAngles;
    if (!m_view.collapsed() && !m_view.cards().isEmpty()) {
        const QList<QRectF> frames = cardRestingFrames(W);
        for (qsizetype i = 0; i < m_view.cards().size() && i < frames.size(); ++i) {
            FilmCard* card = m_view.cards()[i];
            QRectF rect = frames[i];
            if (m_view.removalSlots()) {
                rect = m_view.removalSlots()->value(card->record().id, rect);
            }
            card->setRestingFrame(rect);
            card->setGeometry(pixelRect(card->targetFrame()));
            card->update();
            const QSizeF fit = card->thumbnailFitSize(rect.width(), kCardBoxHeight).imageSize;
            windAngles.append(card->windAngle());
            // The picture's place inside the resting frame, centred and 3 down: a card at 17 with
            // width 110 and a picture 104 wide gives a hanger from 20 to 124.
            hangerFrames.append(
                QRectF(rect.left() + (rect.width() - fit.width()) / 2, rect.top() + 3, fit.width(), fit.height()));
        }
    }
    m_view.cord()->setHangers(hangerFrames, windAngles);
    m_view.cord()->update();
    logSelectionLayout();
}

void ShelfViewLayout::logSelectionLayout() const
{
    // Where the cards, the selection bar's stitch and compare zones and the manage button lie in the
    // panel (end-to-end tests press there).
    if (!lcShelf().isDebugEnabled()) {
        return;
    }
    const auto text = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(qRound(r.x()))
            .arg(qRound(r.y()))
            .arg(qRound(r.width()))
            .arg(qRound(r.height()));
    };
    QStringList cards;
    for (const FilmCard* card : m_view.cards()) {
        cards << text(QRectF(card->geometry()));
    }
    QString stitch = QStringLiteral("none");
    QString compare = QStringLiteral("none");
    if (const auto zones = m_view.handle()->zoneLayout(); zones && !m_view.handle()->isHidden()) {
        const QPointF handle(m_view.handle()->geometry().topLeft());
        stitch = text(zones->segments[0].translated(handle));
        compare = text(zones->segments[2].translated(handle));
    }
    qCDebug(lcShelf).noquote() << "shelf layout cards" << cards.join(u' ') << "stitch" << stitch;
    qCDebug(lcShelf).noquote() << "shelf layout compare" << compare;
    qCDebug(lcShelf).noquote() << "shelf layout manage"
                               << (m_view.manageButton()->isHidden() ? QStringLiteral("none")
                                                                     : text(QRectF(m_view.manageButton()->geometry())));
    QStringList trash;
    for (const FilmCard* card : m_view.cards()) {
        // The button's geometry is relative to its card, so the card's position is added to get
        // panel coordinates.
        trash << text(QRectF(card->removeButton()->geometry()).translated(QPointF(card->pos())));
    }
    qCDebug(lcShelf).noquote() << "shelf layout trash" << trash.join(u' ');
    QStringList options;
    for (const ShelfActionButton* option : m_view.captureOptionButtons()) {
        options << (option->isHidden() ? QStringLiteral("none") : text(QRectF(option->geometry())));
    }
    qCDebug(lcShelf).noquote() << "shelf layout capture"
                               << (m_view.captureButton()->isHidden()
                                       ? QStringLiteral("none")
                                       : text(QRectF(m_view.captureButton()->geometry())))
                               << "options" << options.join(u' ');
}

} // namespace vq::shelf

/*
 * Checks FilmShelfView through its geometry queries, the hidden state of its child widgets and the
 * signals its controls lead to. Tests hang cards made from plain records, set a mode such as
 * collapsed, drop, selection or compacting, and read the result back. Sizes can be asked for by
 * passing a width, but cards and cord get their positions only from layoutShelf() on an expanded
 * shelf. A fake screen of scale 2 is installed before the view exists, and the expected numbers
 * rest on it.
 */
#include "foundation/Localized.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfUsageHint.h"
#include "shelf/views/StatusPill.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

// Each call makes a fresh random id, so two records of equal size and date are still different
// cards. Width and height are pixels: 2880 x 1800 is 1440 x 900 points at scale 2.
FilmRecord record(qint64 width, qint64 height, double created = 0, std::optional<QString> kind = std::nullopt)
{
    FilmRecord r;
    r.id = QUuid::createUuid();
    r.width = width;
    r.height = height;
    r.created = created;
    r.mediaKind = std::move(kind);
    return r;
}

QImage picture()
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    return image;
}

// A view sized like a panel, on the default fake screen (scale 2).
class ShelfViewLayout : public ::testing::Test {
protected:
    ShelfViewLayout() : m_screens(std::make_shared<platform::FakeScreens>()), m_guard(m_screens) {}

    // Replaces whatever hung before: RowOfCards calls it with one record and then with ten, and
    // finds ten frames, not eleven. Cards without pictures still get full frames, as the sizes
    // come from the record.
    void hang(const QList<FilmRecord>& records, bool withPictures = false)
    {
        QList<FilmCard*> cards;
        for (qsizetype i = 0; i < records.size(); ++i) {
            cards.append(new FilmCard(records[i], withPictures ? picture() : QImage(), int(i) + 1));
        }
        view.setCards(cards);
    }

    std::shared_ptr<platform::FakeScreens> m_screens;
    // Member order matters: the fake is built first, this guard installs it, and only then is the
    // view built. Destruction runs backwards, so the view goes while the fake screens are still in
    // place.
    platform::ScopedService<platform::Screens> m_guard;
    FilmShelfView view;
};

TEST_F(ShelfViewLayout, StartsCollapsedWithOnlyTheHandle)
{
    EXPECT_TRUE(view.collapsed());
    EXPECT_TRUE(view.cards().isEmpty());
    // isVisible() would be false for every child, as the view itself is never shown; isHidden()
    // tells which children were hidden themselves.
    for (QWidget* child : view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_EQ(child->isHidden(), child != view.handle()) << child->metaObject()->className();
    }
}

TEST_F(ShelfViewLayout, RowOfCards)
{
    hang({record(2880, 1800)});
    // 2880 x 1800 at 2x fits 176 x 140 as 170 x 106.5: a 176-wide card 114.5 high, centred.
    EXPECT_EQ(view.cardRestingFrames(600), QList<QRectF>{QRectF(212, 40, 176, 114.5)});
    // 208 is the 176 card plus 32 for both sides together; the height adds 40 above the card and
    // 44 below it.
    EXPECT_EQ(view.preferredWidth(), 208);
    EXPECT_EQ(view.preferredHeight(600), 40 + 114.5 + 44);

    QList<FilmRecord> ten;
    for (int i = 0; i < 10; ++i) {
        ten.append(record(2880, 1800));
    }
    hang(ten);
    const QList<QRectF> frames = view.cardRestingFrames(600);
    ASSERT_EQ(frames.size(), 10);
    // Nine gaps of 18 and 32 for the sides leave 600 - 162 - 32 = 406 for ten cards that want
    // 1760, so each gets 40.6, floored to 40. The row is then 400 + 162 = 562 wide, and centring
    // it starts it at (600 - 562) / 2 = 19.
    EXPECT_EQ(frames.first().left(), 19);
    for (const QRectF& frame : frames) {
        EXPECT_EQ(frame.width(), 40) << "176 x 406 / 1760, floored";
    }
    for (const QRectF& frame : view.cardRestingFrames(300)) {
        EXPECT_EQ(frame.width(), 32) << "never narrower than 32";
    }
}

TEST_F(ShelfViewLayout, DropModeMakesRoomForTheIncomingSlot)
{
    view.resize(440, 200);
    EXPECT_EQ(view.preferredWidth(), 328);
    view.setAcceptingDrop(true);
    EXPECT_EQ(view.preferredWidth(), 500);
    EXPECT_EQ(view.incomingSlotRect(300), QRectF(40, 45, 220, 102)) << "the empty shelf's centred panel";

    hang({record(2880, 1800)});
    EXPECT_EQ(view.preferredWidth(), 520);
    // Card, gap and slot take 176 + 18 + 126 = 320, so the row starts at (440 - 320) / 2 = 60 and
    // the slot at 60 + 176 + 18 = 254.
    EXPECT_EQ(view.cardRestingFrames(440).first().left(), 60) << "room for a 126 slot and its gap";
    EXPECT_EQ(view.incomingSlotRect(440), QRectF(254, 43, 126, 98));
    // One point less and the slot leaves the row: the card is centred alone at (439 - 176) / 2 =
    // 131.5, and the slot becomes a strip that ends at 190 in a view 200 high.
    EXPECT_EQ(view.cardRestingFrames(439).first().left(), 131.5) << "no slot in the row";
    EXPECT_EQ(view.incomingSlotRect(439), QRectF(120, 148, 200, 42)) << "the bottom strip";
    view.setAcceptingDrop(false);
    EXPECT_EQ(view.incomingSlotRect(440), std::nullopt);
}

TEST_F(ShelfViewLayout, LayoutPlacesCardsOnlyWhenExpanded)
{
    const QList<FilmRecord> records{record(2880, 1800), record(1440, 900)};
    hang(records);
    view.resize(600, 200);
    view.layoutShelf();
    EXPECT_TRUE(view.cord()->cardFrames().isEmpty()) << "collapsed";
    EXPECT_TRUE(view.cards().first()->restingFrame().isEmpty());

    view.setCollapsed(false);
    view.layoutShelf();
    ASSERT_EQ(view.cord()->cardFrames().size(), 2);
    EXPECT_EQ(view.cards().first()->restingFrame(), view.cardRestingFrames(600).first());
    // Two 176 cards and a gap of 18 are 370 wide, so the row starts at 115. The cord gets the
    // picture's rect, not the card's: 3 further in from the left and the top, hence 118 and 43.
    EXPECT_EQ(view.cord()->cardFrames().first(), QRectF(118, 43, 170, 106.5));

    const QRectF frozen(5, 50, 90, 60);
    // Slots are keyed by record id, so only the second card is held in place.
    view.holdRemovalSlots(QHash<QUuid, QRectF>{{records[1].id, frozen}});
    view.layoutShelf();
    EXPECT_EQ(view.cards()[1]->restingFrame(), frozen) << "a frozen slot wins over the row";
}

TEST_F(ShelfViewLayout, HandleBecomesTheSelectionBar)
{
    hang({record(2880, 1800), record(2880, 1800)});
    view.resize(600, 200);
    view.setCollapsed(false);
    view.updateSelectionStatus(true, 2, ShelfMultiAction::compare);
    view.layoutShelf();
    const QRect handle = view.handle()->geometry();
    EXPECT_EQ(handle.height(), 30);
    EXPECT_GE(handle.left(), 8);
    EXPECT_LE(handle.width(), 600 - 89 - 16);
    EXPECT_EQ(view.compareTitle(), QStringLiteral("开始对比 · 2 张"));
    EXPECT_TRUE(view.compareEnabled());
    // The count decides both title and button: two can be compared, five are too many, and for one
    // the title only reports the selection.
    view.updateSelectionStatus(true, 5, ShelfMultiAction::compare);
    EXPECT_FALSE(view.compareEnabled());
    view.updateSelectionStatus(true, 1, ShelfMultiAction::compare);
    EXPECT_EQ(view.compareTitle(), QStringLiteral("已选 1 张"));
}

// Each step sets one thing and takes it back, as the hint has to return by itself once the status
// is empty or select mode ends. Select mode hides it even with a count of 0.
TEST_F(ShelfViewLayout, UsageHintGivesWayToStatusSelectionAndDrops)
{
    hang({record(100, 100)});
    view.setCollapsed(false);
    EXPECT_FALSE(view.usageHint()->isHidden());
    view.setStatus(QStringLiteral("已复制"), false, false);
    EXPECT_TRUE(view.usageHint()->isHidden());
    EXPECT_FALSE(view.statusPill()->isHidden());
    view.setStatus(QString(), false, false);
    EXPECT_FALSE(view.usageHint()->isHidden());
    EXPECT_TRUE(view.statusPill()->isHidden()) << "an empty text hides the pill";
    view.updateSelectionStatus(true, 0, ShelfMultiAction::stitchVertical);
    EXPECT_TRUE(view.usageHint()->isHidden());
    view.updateSelectionStatus(false, 0, ShelfMultiAction::stitchVertical);
    EXPECT_FALSE(view.usageHint()->isHidden());
    view.setCollapsed(true);
    view.setStatus(QStringLiteral("已复制"), false, false);
    EXPECT_TRUE(view.statusPill()->isHidden()) << "stored, not shown, while collapsed";
    EXPECT_EQ(ShelfUsageHint::preferredWidth(132), 132);
    EXPECT_LT(ShelfUsageHint::preferredWidth(2000), 2000);
}

TEST_F(ShelfViewLayout, LatestCaptureIsTheNewestPictureOfAnImage)
{
    const FilmRecord older = record(100, 100, 10);
    const FilmRecord newer = record(100, 100, 20);
    const FilmRecord sameDate = record(100, 100, 20);
    const FilmRecord video = record(100, 100, 30, QStringLiteral("video"));
    // The list order matters: newer and sameDate share the date 20, and the second of them must
    // win. The video is newer than both and has a picture, so only its media kind can rule it out.
    hang({older, newer, sameDate, video}, true);
    ASSERT_TRUE(view.recentCapture());
    EXPECT_EQ(view.recentCapture()->record().id, sameDate.id) << "the later card wins a tie; videos never";
    hang({older, newer});
    EXPECT_EQ(view.recentCapture(), nullptr) << "cards without pictures";
}

TEST_F(ShelfViewLayout, CallbacksFireAsTheControlsAsk)
{
    QStringList fired;
    QObject::connect(&view, &FilmShelfView::collapseRequested, [&] { fired << QStringLiteral("collapse"); });
    QObject::connect(&view, &FilmShelfView::handleCollapsed, [&] { fired << QStringLiteral("handle-collapse"); });
    QObject::connect(&view, &FilmShelfView::captureRequested, [&] { fired << QStringLiteral("long-shot"); });
    view.handle()->click();
    EXPECT_EQ(fired, QStringList{QStringLiteral("collapse")}) << "collapsed: only the collapse";
    view.setCollapsed(false);
    fired.clear();
    view.handle()->click();
    EXPECT_EQ(fired, (QStringList{QStringLiteral("collapse"), QStringLiteral("handle-collapse")}));

    fired.clear();
    view.setCapturePickerOpen(true);
    Q_EMIT view.captureButton()->triggered();
    EXPECT_TRUE(fired.isEmpty()) << "a capture click with the picker open only closes it";
    EXPECT_FALSE(view.capturePickerOpen());
    Q_EMIT view.captureButton()->triggered();
    EXPECT_EQ(fired, QStringList{QStringLiteral("long-shot")});
    Q_EMIT view.captureButton()->longPressed(); // neither picker nor toggle set: nothing but the dismissal
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(ShelfViewLayout, CardsArriveQuietDuringDropsAndUndoChangesTheManageHelp)
{
    // Drop mode is on before the cards exist, so setCards() has to pass the quiet state on to new
    // cards.
    view.setAcceptingDrop(true);
    hang({record(100, 100), record(200, 100)});
    for (const FilmCard* card : view.cards()) {
        EXPECT_TRUE(card->hoverSuppressed());
    }
    view.setUndoAvailable(true, 1234.0);
    EXPECT_TRUE(view.manageButton()->highlightsUndo());
    EXPECT_EQ(view.undoDiscardExpires(), 1234.0);
    EXPECT_EQ(view.manageButton()->toolTip(), QStringLiteral("撤销上次丢弃（30秒内有效）· 也可全部保存或丢弃"));
    view.setUndoAvailable(false, 1234.0);
    EXPECT_EQ(view.undoDiscardExpires(), std::nullopt);
    EXPECT_EQ(view.manageButton()->toolTip(), QStringLiteral("全部保存、全部丢弃或撤销丢弃"));
    view.triggerManageEcho();
    EXPECT_FALSE(view.manageButton()->manageEchoActive()) << "no echo while collapsed";
}

TEST_F(ShelfViewLayout, CardsHoldStillWhileTheRowClosesUpAndADropOutlastsIt)
{
    hang({record(100, 100), record(200, 100)});
    FilmCard* first = view.cards()[0];
    first->setHot(true, false);
    first->setPressedDown(true);
    // This also clears hover and press, so a card that was hot or held down does not stay that way
    // while the row moves.
    view.beginCompacting();
    EXPECT_TRUE(view.compacting());
    EXPECT_FALSE(first->hot());
    EXPECT_FALSE(first->isPressedDown());
    for (const FilmCard* card : view.cards()) {
        EXPECT_TRUE(card->hoverSuppressed());
    }
    view.endCompacting();
    EXPECT_FALSE(view.compacting());
    for (const FilmCard* card : view.cards()) {
        EXPECT_FALSE(card->hoverSuppressed()) << "hover comes back once the cards rest";
    }

    // Compacting and drop mode keep the cards quiet independently. Compacting ends first here, and
    // hover returns only when the drop ends too.
    view.beginCompacting();
    view.setAcceptingDrop(true);
    view.endCompacting();
    for (const FilmCard* card : view.cards()) {
        EXPECT_TRUE(card->hoverSuppressed()) << "the drop still under way keeps them quiet";
    }
    view.setAcceptingDrop(false);
    EXPECT_FALSE(first->hoverSuppressed());
}

TEST_F(ShelfViewLayout, FusedHeaderNeedsBothAGapAndAnOffset)
{
    // With an offset of 0 the gap of 180 is ignored, while the pill height is set all the same.
    view.setFusedHeader(180, 32, 0);
    EXPECT_EQ(view.handle()->state().fusedIslandGapWidth, 0);
    EXPECT_EQ(view.fusedIslandPillHeight(), 24);
    view.setFusedHeader(180, 32, 35);
    EXPECT_EQ(view.handle()->state().fusedIslandGapWidth, 180);
    EXPECT_EQ(view.fusedHeaderOffset(), 35);
    EXPECT_EQ(view.cord()->topOffset(), 35);
    EXPECT_EQ(view.preferredHeight(400), 35 + 40 + 52);
}

// The shelf's everyday words read whole in every language on the narrowest shelf (one card: the
// panel is never narrower than 328 points): the usage hint and the common statuses, which are cut
// at the pill's end rather than wrapped.
TEST_F(ShelfViewLayout, EverydayHintsAndStatusesReadWholeOnTheNarrowestShelf)
{
    constexpr double kNarrowestPanel = 328;
    const struct {
        const char* key;
        QVariantList args;
        bool undo;
    } statuses[] = {
        {"已复制 · Ctrl+V 粘贴", {}, false},
        {"图片已挂到顶部 · 双击预览", {}, false},
        {"已移除 1 项 · 30秒内点 ⋯ 也可撤销", {}, true},
        {"已移除 {0} 项 · 30秒内点 ⋯ 也可撤销", {10}, true},
        {"30秒内可在 ⋯ 撤销", {}, true},
        {"已恢复 {0} 项", {10}, false},
    };
    // The language override outlives the test body, so the guard takes it back however the test is
    // left.
    const auto restore = qScopeGuard([] { foundation::overrideUILanguagesForTesting(std::nullopt); });
    for (const char* language : {"zh-Hans", "zh-Hant", "en", "ja", "de", "ko"}) {
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        SCOPED_TRACE(language);
        // Offering 2000 gives the natural width of the text, not one cut to the panel; it must fit
        // 328 - 16 = 312. The statuses below are measured the same way, against 304, or 312 with
        // undo.
        EXPECT_LE(ShelfUsageHint::preferredWidth(2000), kNarrowestPanel - 16) << ShelfUsageHint::text().toStdString();
        for (const auto& status : statuses) {
            const QString text = foundation::localized(QString::fromUtf8(status.key), status.args);
            const StatusPillLook look{text, status.undo, status.undo};
            // The room the shelf gives the pill (see layoutStatusPill).
            const double room = kNarrowestPanel - (status.undo ? 16 : 24);
            EXPECT_LE(statusPillPreferredWidth(look, 2000).second, room) << text.toStdString();
        }
    }
}

} // namespace
} // namespace vq::shelf

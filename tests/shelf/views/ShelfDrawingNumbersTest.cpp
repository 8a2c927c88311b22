// The shelf drawing's worked numbers: badge rows, the cord's curve and pluck, effect scales,
// stack card sizes and the accent and pulse curves.
#include "shelf/views/Cord.h"
#include "shelf/views/HandleDrawing.h"
#include "shelf/views/RoundActionButton.h"
#include "shelf/views/StackDragImage.h"
#include "shelf/views/StatusBadge.h"

#include "ShelfPictures.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cmath>

namespace vq::shelf {
namespace {

using test::filmRecord;

// Five points per character: badge widths follow from the text lengths alone.
double pinnedWidth(const QString& text, const QFont&)
{
    return 5.0 * double(text.size());
}

class StatusBadges : public ::testing::Test {
protected:
    StatusBadges() { m_saved.open(); }

    FilmRecord saved(FilmRecord record) const
    {
        record.revision = 1;
        record.savedRevision = 1;
        record.savedFilePath = m_saved.fileName();
        return record;
    }

    QList<StatusBadge> badges(const FilmRecord& record, QSizeF film, bool numbered = false) const
    {
        return layOutStatusBadges({record, QRectF(QPointF(3, 3), film), false, numbered}, pinnedWidth);
    }

    QTemporaryFile m_saved;
};

TEST_F(StatusBadges, RowsGrowUpFromTheBottomLeftAndStopAtTheTopLimit)
{
    FilmRecord all = saved(filmRecord(2880, 1800));
    all.revision = 2;
    all.savedRevision = 2;
    all.compared = true;
    // "已编辑", "已对比", "已保存": 3 characters, 15 + 10 + 11 = 36 pt each.
    struct Case {
        const char* name;
        QSizeF film;
        bool numbered;
        QList<QRectF> rects;
    };
    const Case cases[] = {
        {"wide film: one row", {170, 100}, false, {{8, 82, 36, 16}, {47.5, 82, 36, 16}, {87, 82, 36, 16}}},
        {"narrow film: the third opens a row 19.5 higher",
         {96, 100},
         false,
         {{8, 82, 36, 16}, {47.5, 82, 36, 16}, {8, 62.5, 36, 16}}},
        {"a second row above the limit is dropped with what follows",
         {96, 45},
         false,
         {{8, 27, 36, 16}, {47.5, 27, 36, 16}}},
        {"a comparison number keeps badges 26 pt below the top", {96, 60}, true, {{8, 42, 36, 16}, {47.5, 42, 36, 16}}},
        {"27 pt high: the first row just fits", {96, 27}, false, {{8, 9, 36, 16}, {47.5, 9, 36, 16}}},
        {"26.9 pt high: nothing", {96, 26.9}, false, {}},
        {"43 pt wide: nothing", {43, 100}, false, {}},
    };
    for (const Case& c : cases) {
        QList<QRectF> rects;
        for (const StatusBadge& badge : badges(all, c.film, c.numbered)) {
            rects.append(badge.rect);
        }
        EXPECT_EQ(rects, c.rects) << c.name;
    }
}

TEST_F(StatusBadges, KindsTextsAndTheCompactDuration)
{
    FilmRecord recording = filmRecord(1920, 1080, QStringLiteral("video"));
    recording.duration = 83;
    FilmRecord imported = recording;
    imported.imported = true;
    FilmRecord tall = filmRecord(1000, 3000);
    tall.revision = 1;
    struct Case {
        const char* name;
        FilmRecord record;
        double width;
        QStringList texts;
    };
    const Case cases[] = {
        {"recording", recording, 170, {QStringLiteral("录屏 01:23")}},
        {"saved recording, narrow: bare duration then saved",
         saved(recording),
         120,
         {QStringLiteral("01:23"), QStringLiteral("已保存")}},
        {"saved recording, wide: the full text",
         saved(recording),
         140,
         {QStringLiteral("录屏 01:23"), QStringLiteral("已保存")}},
        {"saved imported video: no saved badge, full text", saved(imported), 120, {QStringLiteral("视频 01:23")}},
        {"tall edited image", tall, 170, {QStringLiteral("长图"), QStringLiteral("已编辑")}},
    };
    for (const Case& c : cases) {
        QStringList texts;
        for (const StatusBadge& badge : badges(c.record, {c.width, 150})) {
            texts.append(badge.text);
        }
        EXPECT_EQ(texts, c.texts) << c.name;
    }
    const QList<StatusBadge> pill = badges(recording, {170, 150});
    ASSERT_EQ(pill.size(), 1);
    EXPECT_TRUE(pill[0].isDurationPill);
    EXPECT_EQ(pill[0].rect.height(), 18);
}

TEST_F(StatusBadges, AVideosBadgesStayClearOfThePlayDisc)
{
    FilmRecord recording = saved(filmRecord(1920, 1080, QStringLiteral("video")));
    recording.compared = std::nullopt;
    // Film 60 wide and 80 high: the pill and the saved badge cannot share a row; the second
    // row would reach above midY + 16 = 59, so only the pill shows.
    const QList<StatusBadge> shown = badges(recording, {60, 80});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_GE(shown[0].rect.top(), 3 + 40 + 16);
    // Lower than 74 pt a video shows nothing at all.
    EXPECT_TRUE(badges(recording, {170, 73}).isEmpty());
}

TEST(Cord, RestsOnItsParabolaAndPlucksDecay)
{
    // 600 wide: ends at 18 and 582 sag to 18, the middle 3 pt lower.
    EXPECT_DOUBLE_EQ(cordRestY(18, 600, 0), 18);
    EXPECT_DOUBLE_EQ(cordRestY(300, 600, 0), 21);
    EXPECT_DOUBLE_EQ(cordRestY(582, 600, 10), 28);
    EXPECT_DOUBLE_EQ(cordRestY(-40, 600, 0), 18) << "clamped beyond the ends";
    // A pluck at the middle bends it by its full displacement there...
    EXPECT_NEAR(cordY(300, 600, 0, {300, 4}), 25, 1e-9);
    // ...hardly at all at the ends (the shape factor is 0 there)...
    EXPECT_NEAR(cordY(18, 600, 0, {18, 4}), 18, 1e-9);
    // ...and is ignored below 0.02 pt.
    EXPECT_DOUBLE_EQ(cordY(300, 600, 0, {300, 0.019}), 21);
    // The Gaussian width is clamp(0.34 x span, 84, 210) = 191.76 for a span of 564; half a width
    // away the bump is e^-0.25 of its height.
    EXPECT_NEAR(cordY(300 + 95.88, 600, 0, {300, 4}), cordRestY(395.88, 600, 0) + 4 * std::exp(-0.25), 1e-6);

    struct Decay {
        double t;
        double expected;
    };
    const Decay decay[] = {
        {0, -4},
        {0.1, -4 * std::exp(-0.72) * std::cos(0.65 * M_PI)},
        {0.3, -4 * std::exp(-2.16) * std::cos(1.95 * M_PI)},
        {0.42, 0},
        {1, 0},
    };
    for (const Decay& d : decay) {
        EXPECT_NEAR(pluckDisplacementAt(-4, d.t), d.expected, 1e-12) << d.t;
    }
}

TEST(RoundActionButton, EffectScaleSnapsAndIgnoresTinyChanges)
{
    struct Case {
        double current;
        double requested;
        std::optional<double> result;
    };
    const Case cases[] = {
        {1, 1.0003, std::nullopt}, // snaps to 1, which it already is
        {1.02, 1.0003, 1.0}, // snaps back to exactly 1
        {1.0002, 1.0004, 1.0}, // a snap to 1 is never ignored
        {1, 1.001, 1.001},         {1.001, 1.0013, std::nullopt}, {1.001, 1.0015, 1.0015},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapFxScale(c.current, c.requested), c.result) << c.current << " -> " << c.requested;
    }
}

TEST(ShelfMotionCurves, PulseAccentAndSwell)
{
    EXPECT_DOUBLE_EQ(pulseAlphaAt(0), 0.95);
    EXPECT_NEAR(pulseAlphaAt(0.275), 0.475, 1e-12);
    EXPECT_EQ(pulseAlphaAt(0.55), 0);
    EXPECT_DOUBLE_EQ(accentAlphaAt(0), 0.95);
    EXPECT_NEAR(accentAlphaAt(0.34), 0.475, 1e-12);
    EXPECT_EQ(accentAlphaAt(0.68), 0);
    EXPECT_EQ(handleSwellAt(0), 1);
    EXPECT_EQ(handleSwellAt(0.26), 1);
    double peak = 1;
    for (double t = 0; t < 0.26; t += 0.001) {
        peak = std::max(peak, handleSwellAt(t));
    }
    EXPECT_NEAR(peak, 1.055, 1e-3);
}

TEST(StackDragImage, CardSizesFollowTheWorkedExamples)
{
    QImage screenshot(200, 1000, QImage::Format_ARGB32_Premultiplied);
    screenshot.fill(Qt::white);
    const QImage top = stackCardPicture(screenshot);
    EXPECT_EQ(top.size(), QSize(200, 160)) << "a tall screenshot keeps its top 0.8 x width rows";
    struct Case {
        const char* name;
        std::optional<QSizeF> picture;
        QSizeF size;
    };
    const Case cases[] = {
        {"tall screenshot's top", QSizeF(top.size()), {107.5, 86}},
        {"16 x 9 thumbnail", QSizeF(16, 9), {112, 63}},
        {"no picture", std::nullopt, {112, 84}},
        {"very narrow is widened to 28", QSizeF(10, 200), {28, 86}},
        {"very flat is raised to 24", QSizeF(400, 10), {112, 24}},
    };
    for (const Case& c : cases) {
        const QSizeF size = stackCardSize(c.picture);
        EXPECT_NEAR(size.width(), c.size.width(), 1e-9) << c.name;
        EXPECT_NEAR(size.height(), c.size.height(), 1e-9) << c.name;
    }
    const StackDragImage image = renderStackDragImage({StackDragItem{}}, 1.0);
    EXPECT_EQ(image.image.size(), QSize(336, 272)) << "never below scale 2";
    EXPECT_EQ(image.size, QSizeF(168, 136));
}

} // namespace
} // namespace vq::shelf

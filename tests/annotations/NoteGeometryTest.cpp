#include "AnnotationsTestSupport.h"

#include "annotations/ArrowPath.h"
#include "annotations/NoteTextLayout.h"
#include "foundation/MemoryRelief.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace vq;
using namespace vq::annotations;
using vq::test::makeNote;

class NoteGeometry : public vq::test::AnnotationsTest {};

TEST_F(NoteGeometry, LayoutCacheIsFirstInFirstOutOf64)
{
    const QFont font = noteFont(20);
    const auto layoutOf = [&](int i) { return NoteTextLayout::layout(QString::number(i), font, Qt::white, 300); };
    const auto first = layoutOf(0);
    EXPECT_EQ(layoutOf(0), first); // a hit
    std::vector<std::shared_ptr<const NoteTextLayout>> kept{first};
    for (int i = 1; i < 64; ++i) {
        kept.push_back(layoutOf(i));
    }
    EXPECT_EQ(NoteTextLayout::cacheCount(), 64);
    EXPECT_EQ(layoutOf(0), first); // a hit does not refresh the entry...
    layoutOf(64);
    EXPECT_EQ(NoteTextLayout::cacheCount(), 64);
    EXPECT_EQ(layoutOf(2), kept[2]);
    EXPECT_NE(layoutOf(0), first); // ...so the oldest goes first all the same

    // Every part of the key counts; widths below 1 count as 1.
    const auto base = NoteTextLayout::layout("key", font, Qt::white, 100);
    EXPECT_NE(NoteTextLayout::layout("key", noteFont(21), Qt::white, 100), base);
    EXPECT_NE(NoteTextLayout::layout("key", font, Qt::white, 101), base);
    EXPECT_NE(NoteTextLayout::layout("key", font, Qt::black, 100), base);
    EXPECT_EQ(NoteTextLayout::layout("key", font, Qt::white, 0.2), NoteTextLayout::layout("key", font, Qt::white, -5));

    foundation::relieveMemory();
    EXPECT_EQ(NoteTextLayout::cacheCount(), 0);
}

TEST_F(NoteGeometry, TextWrapsAndCountsATrailingLineBreak)
{
    const QFont font = noteFont(20);
    const double oneLine = NoteTextLayout::layout("Build passed", font, Qt::white, 1000)->used().height();
    ASSERT_GT(oneLine, 20);
    EXPECT_DOUBLE_EQ(NoteTextLayout::layout("Build passed\n", font, Qt::white, 1000)->used().height(), 2 * oneLine);
    EXPECT_DOUBLE_EQ(NoteTextLayout::layout("Build\npassed", font, Qt::white, 1000)->used().height(), 2 * oneLine);
    // Narrow: wrapped between the words, no line wider than the width unless a word is.
    const auto wrapped = NoteTextLayout::layout("Build passed", font, Qt::white, 80);
    EXPECT_DOUBLE_EQ(wrapped->used().height(), 2 * oneLine);
    EXPECT_LE(wrapped->used().width(), 80);
    // A word longer than the width breaks anywhere; Chinese breaks between characters.
    EXPECT_GT(NoteTextLayout::layout("Supercalifragilistic", font, Qt::white, 60)->used().height(), 2 * oneLine);
    EXPECT_GE(NoteTextLayout::layout("这是一段很长的中文注释文字", font, Qt::white, 100)->used().height(), 2 * oneLine);

    // The bubble of a text with a trailing break is one line taller (above its 1.3 x size floor).
    const NoteAnnotation plain = makeNote("Build\npassed", {}, 20);
    NoteAnnotation trailing = plain;
    trailing.text += '\n';
    EXPECT_DOUBLE_EQ(trailing.bubbleSize(1000).height() - plain.bubbleSize(1000).height(), oneLine);
}

TEST_F(NoteGeometry, BubbleSizing)
{
    const double s = 20;
    const double p = 9; // 0.45 x 20
    // Empty: the placeholder is measured, and the content is at least 3 x size wide.
    const NoteAnnotation empty = makeNote("", {}, s);
    EXPECT_EQ(empty.bubbleSize(1000), makeNote(notePlaceholderText(), {}, s).bubbleSize(1000));
    const NoteAnnotation tinyEmpty = makeNote("", {}, 4); // padding 4
    EXPECT_GE(tinyEmpty.bubbleSize(1000).width(), 3 * 4 + 2 * 4);

    // One short line: its width plus one, plus the padding; height at least 1.3 x size.
    const NoteAnnotation word = makeNote("OK", {}, s);
    const auto line = NoteTextLayout::layout("OK", noteFont(s), Qt::white, 22 * s - 2 * p);
    EXPECT_DOUBLE_EQ(word.bubbleSize(1000).width(), std::ceil(line->used().right()) + 1 + 2 * p);
    EXPECT_DOUBLE_EQ(word.bubbleSize(1000).height(), std::max(1.3 * s, std::ceil(line->used().bottom())) + 2 * p);

    // Long text: never wider than 22 x size, nor than the available width minus 12, nor below 1.
    const NoteAnnotation longText = makeNote(QString("word ").repeated(60), {}, s);
    EXPECT_LE(longText.bubbleSize(10000).width(), 22 * s);
    EXPECT_GT(longText.bubbleSize(10000).width(), 20 * s);
    EXPECT_LE(longText.bubbleSize(200).width(), 188);
    EXPECT_DOUBLE_EQ(longText.bubbleSize(5).width(), 1);
}

TEST_F(NoteGeometry, BodyRectKeepsTheBubbleInside)
{
    NoteAnnotation note = makeNote("Release notes", {}, 20);
    const QSizeF bubble = note.bubbleSize(1000);
    struct Case {
        QSizeF image;
        QPointF origin;
        QPointF expected;
    };
    const double w = bubble.width();
    const double h = bubble.height();
    const Case cases[] = {
        {{1000, 800}, {100, 50}, {100, 50}},
        {{1000, 800}, {-40, -3}, {6, 6}}, // 6 from the edges
        {{1000, 800}, {5000, 5000}, {1000 - w - 6, 800 - h - 6}},
        {{1000, h + 3}, {50, 50}, {50, 1.5}}, // half the smaller slack
        {{1000, h + 20}, {-50, 50}, {6, 14}},
    };
    for (const Case& c : cases) {
        note.origin = c.origin;
        const QRectF body = note.bodyRect(c.image);
        EXPECT_DOUBLE_EQ(body.x(), c.expected.x()) << c.image.width() << "x" << c.image.height();
        EXPECT_DOUBLE_EQ(body.y(), c.expected.y()) << c.image.width() << "x" << c.image.height();
        EXPECT_EQ(body.size(), bubble);
    }
    // A bubble taller than the image is cut to it: no margin is left, so it sits at its origin's
    // x (kept inside) and y = 0. The origin itself is untouched.
    note.origin = {-30, 30};
    const QRectF low = note.bodyRect(QSizeF(1000, h - 10));
    EXPECT_EQ(low, QRectF(0, 0, w, h - 10));
    EXPECT_EQ(note.origin, QPointF(-30, 30));
    // Narrow images narrow the bubble itself (it wraps to the width less 12).
    EXPECT_LE(note.bodyRect(QSizeF(w, 800)).width(), w - 12);
}

TEST_F(NoteGeometry, LeaderStartsWhereTheRayLeavesTheBubble)
{
    const QSizeF image(1000, 800);
    NoteAnnotation note = makeNote("Look here", {100, 100}, 20);
    const QRectF body = note.bodyRect(image);
    EXPECT_FALSE(note.leaderPath(image));

    note.tip = body.center() + QPointF(5, 3); // inside: no leader
    EXPECT_FALSE(note.leaderPath(image));
    note.tip = QPointF(body.center().x(), 600); // straight below
    ASSERT_TRUE(note.leaderStart(image));
    EXPECT_NEAR(note.leaderStart(image)->x(), body.center().x(), 1e-9);
    EXPECT_NEAR(note.leaderStart(image)->y(), body.bottom(), 1e-9);
    const auto leader = note.leaderPath(image);
    ASSERT_TRUE(leader);
    EXPECT_NEAR(leader->boundingRect().bottom(), 600, 1e-9);
    EXPECT_NEAR(leader->boundingRect().top(), body.bottom(), 0.01);

    note.tip = QPointF(900, body.center().y()); // to the right: leaves through the right edge
    EXPECT_NEAR(note.leaderStart(image)->x(), body.right(), 1e-9);
    note.tip = QPointF(body.right() + 0.3, body.center().y()); // too short to draw
    EXPECT_FALSE(note.leaderPath(image));
}

TEST_F(NoteGeometry, ArrowOutline)
{
    // 100 long on 1000 x 1000 at scale 1: neck width 2.8, head 12.6, barbs 3.78 either side.
    const auto arrow = arrowPath({0, 0}, {100, 0}, 1000, 1000, 1);
    ASSERT_TRUE(arrow);
    const QRectF bounds = arrow->boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 0.01); // the rounded tail passes through the start
    EXPECT_NEAR(bounds.right(), 100, 1e-9);
    EXPECT_NEAR(bounds.top(), -3.78, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 3.78, 1e-6);
    EXPECT_TRUE(arrow->contains(QPointF(95, 0)));
    EXPECT_FALSE(arrow->contains(QPointF(50, 2))); // the shaft is thin
    // The stroke scale and image size widen it, up to their clamps.
    EXPECT_NEAR(arrowPath({0, 0}, {100, 0}, 4000, 4000, 10)->boundingRect().height(), 2 * 0.3 * 44, 1e-6);
    EXPECT_FALSE(arrowPath({0, 0}, {0.7, 0}, 1000, 1000, 1));
    EXPECT_FALSE(arrowPath({0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, 1000, 1000, 1));
    EXPECT_TRUE(arrowPath({0, 0}, {0.75, 0}, 1000, 1000, 1));
}

TEST_F(NoteGeometry, EqualityComparesEveryField)
{
    const NoteAnnotation note = makeNote("a", {1, 2}, 20, QPointF(3, 4));
    EXPECT_EQ(note, note);
    auto changed = [&](auto change) {
        NoteAnnotation copy = note;
        change(copy);
        return copy != note;
    };
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.id = QUuid::createUuid(); }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.text = "b"; }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.origin.rx() += 1e-12; })); // exact, not fuzzy
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.fontSize = 21; }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.leaderColor = Qt::red; }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.textColor = Qt::black; }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.tip.reset(); }));
    EXPECT_TRUE(changed([](NoteAnnotation& n) { n.tip = QPointF(3, 4.5); }));
    NoteAnnotation nan = note;
    nan.fontSize = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
}

TEST_F(NoteGeometry, OtherThreadsMeasureWithoutTheMainThreadsCache)
{
    const NoteAnnotation note = makeNote("Measured twice\n两次测量", {}, 24);
    const QSizeF onMain = note.bubbleSize(1000);
    const int cached = NoteTextLayout::cacheCount();
    QSizeF elsewhere;
    std::thread([&] { elsewhere = note.bubbleSize(1000); }).join();
    EXPECT_EQ(elsewhere, onMain);
    EXPECT_EQ(NoteTextLayout::cacheCount(), cached);
}

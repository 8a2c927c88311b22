#include "capture/CaptureFlash.h"
#include "capture/FlashPanelWidget.h"
#include "capture/MarqueeDrawing.h"
#include "capture/MarqueeLayers.h"

#include <QPainter>
#include "platform/Compositing.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace vq;
using namespace vq::capture;
namespace p = vq::platform;

namespace {

struct Log {
    QList<QString> events;
};

struct RecordingPanel : FlashPanel {
    RecordingPanel(Log& log, QString name) : log(log), name(std::move(name)) {}
    void show() override { log.events.append(name + " show"); }
    void fadeOut(double d) override { log.events.append(name + " fade " + QString::number(d)); }
    void orderOut() override { log.events.append(name + " out"); }
    void prepare() override { log.events.append(name + " prepare"); }
    Log& log;
    QString name;
};

} // namespace

class Flash : public ::testing::Test {
protected:
    void SetUp() override
    {
        skin::setReducedMotionProvider([this] { return reduce; });
        flash.setPanelFactory([this](FlashPanel::Kind kind, const QRectF& frame, double, bool animated) {
            kinds.append(animated ? "animated" : "still");
            return std::make_unique<RecordingPanel>(
                log, QString(kind == FlashPanel::Kind::flash ? "flash%1" : "marquee%1").arg(int(frame.width())));
        });
    }
    void TearDown() override { skin::setReducedMotionProvider({}); }

    static p::ScreenRef screen(QRectF frame)
    {
        return std::make_shared<const p::ScreenInfo>(p::FakeScreens::display(1, frame, 2.0));
    }

    bool reduce = false;
    std::shared_ptr<p::FakeClock> clock = std::make_shared<p::FakeClock>();
    p::ScopedService<p::Clock> guard{clock};
    Log log;
    QList<QString> kinds;
    CaptureFlash flash;
};

TEST_F(Flash, RectsSmallerThanFourPointsAndReducedMotionShowNothing)
{
    flash.flashCaptureRects({QRectF(0, 0, 3.9, 100), QRectF(0, 0, 100, 2), QRectF()});
    EXPECT_EQ(flash.flashGeneration(), 0);
    reduce = true;
    flash.flashCaptureRects({QRectF(0, 0, 100, 100)});
    EXPECT_EQ(flash.flashGeneration(), 0);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(Flash, FlashFadesAllItsPanelsTogetherAndRemovesThemAfter024)
{
    flash.flashCaptureRects({QRectF(0, 0, 10, 10), QRectF(0, 0, 3, 3), QRectF(0, 0, 20, 20)});
    EXPECT_EQ(flash.panelCount(), 2);
    EXPECT_EQ(log.events, (QList<QString>{"flash10 show", "flash10 fade 0.24", "flash20 show", "flash20 fade 0.24"}));
    clock->advance(0.23);
    EXPECT_EQ(flash.panelCount(), 2);
    clock->advance(0.01);
    EXPECT_EQ(flash.panelCount(), 0);
    EXPECT_EQ(log.events.mid(4), (QList<QString>{"flash10 out", "flash20 out"}));
}

TEST_F(Flash, NewerEffectTakesOverAndTheOlderStepsDoNothing)
{
    flash.flashFullScreenMarquee(screen({0, 0, 1440, 900}));
    clock->advance(0.2);
    flash.flashCaptureRects({QRectF(0, 0, 50, 50)});
    EXPECT_EQ(flash.flashGeneration(), 2);
    EXPECT_EQ(flash.panelCount(), 1);
    EXPECT_TRUE(log.events.contains("marquee1440 out"));
    clock->advance(0.25); // the marquee's fade step falls due here and must not fade
    EXPECT_FALSE(log.events.contains("marquee1440 fade 0.24"));
    EXPECT_EQ(flash.panelCount(), 0); // the flash ended 0.24 s after it started
}

TEST_F(Flash, MarqueeTimelineWithAndWithoutMotion)
{
    struct Case {
        bool reduce;
        double fadeAt;
        QString kind;
    } cases[] = {{false, 0.36, "animated"}, {true, 0.16, "still"}};
    for (const Case& c : cases) {
        reduce = c.reduce;
        log.events.clear();
        kinds.clear();
        const int generation = flash.flashGeneration();
        flash.flashFullScreenMarquee(screen({0, 0, 800, 600}));
        EXPECT_EQ(flash.flashGeneration(), generation + 1);
        EXPECT_EQ(kinds, QList<QString>{c.kind});
        clock->advance(c.fadeAt - 0.001);
        EXPECT_EQ(log.events, QList<QString>{"marquee800 show"});
        clock->advance(0.001);
        EXPECT_EQ(log.events.last(), "marquee800 fade 0.24");
        clock->advance(0.24);
        EXPECT_EQ(log.events.last(), "marquee800 out");
        EXPECT_EQ(flash.panelCount(), 0);
    }
}

// Readying the marquee ahead makes its panel and shows nothing: no generation, no panel kept
// on the effect's list, and a later effect goes on as usual.
TEST_F(Flash, PreparedMarqueeShowsNothing)
{
    flash.prepareMarquee(screen({0, 0, 800, 600}));
    flash.prepareMarquee(screen({0, 0, 2, 600})); // too narrow for a marquee
    EXPECT_EQ(log.events, QList<QString>{"marquee800 prepare"});
    EXPECT_EQ(flash.flashGeneration(), 0);
    EXPECT_EQ(flash.panelCount(), 0);
    flash.flashFullScreenMarquee(screen({0, 0, 800, 600}));
    EXPECT_EQ(flash.flashGeneration(), 1);
    EXPECT_EQ(log.events.last(), "marquee800 show");
}

TEST(MarqueeRing, RadiusIsAtMost14AndAnEighthOfTheRing)
{
    EXPECT_DOUBLE_EQ(marqueeRingRadius(1440, 900), 14.0);
    EXPECT_DOUBLE_EQ(marqueeRingRadius(1440, 100), 11.625);
}

TEST(FlashDrawing, MarqueeRingAlongTheEdgeAndClearInside)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        FlashPanelWidget::paintContent(painter, FlashPanel::Kind::marquee, QSizeF(300, 200), 1.0, true);
    }
    if (const QByteArray out = qgetenv("VQ_CAPTURE_GALLERY"); !out.isEmpty()) {
        image.save(QString::fromLocal8Bit(out) + "/marquee.png");
    }
    EXPECT_EQ(qAlpha(image.pixel(150, 100)), 0) << "the wash is gone after 0.18 s";
    const QColor ring = QColor::fromRgba(image.pixel(150, 4)); // on the 4.4-point ring at the top
    EXPECT_EQ(ring.alpha(), 255);
    EXPECT_GT(ring.saturation(), 60) << "spectrum colour, not white";

    QImage flash(40, 40, QImage::Format_ARGB32_Premultiplied);
    flash.fill(Qt::transparent);
    {
        QPainter painter(&flash);
        FlashPanelWidget::paintContent(painter, FlashPanel::Kind::flash, QSizeF(40, 40), 0, true);
    }
    EXPECT_NEAR(qAlpha(flash.pixel(20, 20)), 82, 1); // white at 0.32
    EXPECT_NEAR(qAlpha(flash.pixel(1, 20)), 241, 1); // border white at 0.92 over the wash
}

namespace {

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return largest;
}

} // namespace

// The marquee's frames drawn from its kept layers equal the direct drawing, over the whole panel
// and over the edge band alone (a panel without a compositor), during the wash, while the ring
// turns and after.
TEST(FlashDrawing, MarqueeFramesFromLayersEqualTheDirectDrawing)
{
    struct Frame {
        QSize size;
        double elapsed;
        bool animated;
    };
    const Frame frames[] = {
        {{300, 200}, 0.0, true},   {{300, 200}, 0.09, true},   {{300, 200}, 0.2, true},    {{300, 200}, 0.4, true},
        {{300, 200}, 0.0, false},  {{1920, 1080}, 0.02, true}, {{1920, 1080}, 0.19, true}, {{1920, 1080}, 0.33, true},
        {{1920, 1080}, 0.7, true}, {{1920, 1080}, 0.1, false},
    };
    MarqueeLayers layers; // kept across frames and sizes, as a pooled panel keeps it
    for (const Frame& f : frames) {
        for (const QRegion& region :
             {QRegion(QRect(QPoint(0, 0), f.size)), FlashPanelWidget::edgeBand(FlashPanel::Kind::marquee, f.size)}) {
            QImage direct(f.size, QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            {
                QPainter painter(&direct);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipRegion(region);
                FlashPanelWidget::paintContent(painter, FlashPanel::Kind::marquee, QSizeF(f.size), f.elapsed,
                                               f.animated);
            }
            QImage cached(f.size, QImage::Format_ARGB32_Premultiplied);
            cached.fill(Qt::transparent);
            {
                QPainter painter(&cached);
                layers.paint(painter, region, f.size, f.elapsed, f.animated);
            }
            const QString state = QString("%1x%2 at %3 s, animated %4, %5 rects")
                                      .arg(f.size.width())
                                      .arg(f.size.height())
                                      .arg(f.elapsed)
                                      .arg(f.animated)
                                      .arg(region.rectCount());
            EXPECT_EQ(qAlpha(direct.pixel(f.size.width() / 2, 4)), 255) << qPrintable(state);
            // Under the wash the glow reaches the picture through its layer: a rounding or two apart.
            const int allowed = marqueeWashAlpha(f.elapsed, f.animated) > 0 ? 2 : 0;
            EXPECT_LE(largestChannelDifference(cached, direct), allowed) << qPrintable(state);
        }
    }
}

// Once the wash is gone a panel repaints only the turning region while the ring turns: a surface
// that keeps the last frame and gets only that region anew shows the new frame whole, over clear
// and over the black of an opaque panel, on an RGB32 surface as an opaque window has.
TEST(FlashDrawing, MarqueeTurnsWithinItsTurningRegion)
{
    for (const QSize size : {QSize(300, 200), QSize(1920, 1080), QSize(30, 600)}) {
        for (const QRgb under : {QRgb(0), qRgb(0, 0, 0)}) {
            const QImage::Format format = under ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
            MarqueeLayers layers;
            const auto frame = [&](double elapsed, const QRegion& region, QImage* onto = nullptr) {
                QImage image(size, format);
                image.fill(Qt::transparent);
                QImage& target = onto ? *onto : image;
                QPainter painter(&target);
                layers.paint(painter, region, size, elapsed, true, under);
                painter.end();
                return target;
            };
            const QRegion all(QRect(QPoint(0, 0), size));
            QImage kept = frame(0.25, all);
            for (const double elapsed : {0.3, 0.42, 0.6}) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " under " << Qt::hex << under
                                                << " at " << elapsed << " s");
                frame(elapsed, layers.turningRegion(), &kept);
                const QImage whole = frame(elapsed, all);
                EXPECT_EQ(largestChannelDifference(kept, whole), 0);
            }
        }
    }
}

// Without a compositor the panel is an opaque window painted over black: the colours a translucent
// one would show there (its clear pixels show black), without the X server's blended copy of it.
// Only its edge band is painted, the one part its mask shows, at the wash's start as after it.
// With a compositor it is translucent again.
TEST(FlashDrawing, WithoutACompositorThePanelIsOpaqueWithTheSameColours)
{
    auto compositing = std::make_shared<p::FakeCompositing>();
    compositing->setRunning(false);
    p::ScopedService<p::Compositing> compositingGuard(compositing);
    p::ScopedService<p::Clock> clockGuard(std::make_shared<p::FakeClock>());
    const QRectF frame(0, 0, 300, 200);
    for (const bool animated : {false, true}) {
        FlashPanelWidget panel(FlashPanel::Kind::marquee, frame, 1.0, animated);
        EXPECT_FALSE(panel.testAttribute(Qt::WA_TranslucentBackground));
        ASSERT_EQ(panel.mask(), FlashPanelWidget::edgeBand(FlashPanel::Kind::marquee, frame.size().toSize()));

        QImage colours(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        colours.fill(Qt::transparent);
        {
            QPainter painter(&colours);
            painter.setRenderHint(QPainter::Antialiasing);
            FlashPanelWidget::paintContent(painter, FlashPanel::Kind::marquee, frame.size(), 0, animated);
        }
        QImage overBlack(colours.size(), QImage::Format_RGB32);
        overBlack.fill(Qt::black);
        {
            QPainter painter(&overBlack);
            painter.drawImage(0, 0, colours);
        }
        if (animated) {
            panel.show(); // the wash starts now, on the fake clock
        }
        QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        panel.orderOut();
        // What the mask hides is never seen: the band alone is compared.
        for (QImage* image : {&shown, &overBlack}) {
            QPainter painter(image);
            painter.setClipRegion(QRegion(shown.rect()).subtracted(panel.mask()));
            painter.fillRect(shown.rect(), Qt::black);
        }
        EXPECT_NE(overBlack.pixel(150, 4), qRgb(0, 0, 0)) << "the ring is in the band";
        EXPECT_LE(largestChannelDifference(shown, overBlack), animated ? 2 : 0) << "animated " << animated;
    }
    FlashPanelWidget panel(FlashPanel::Kind::marquee, frame, 1.0, false);
    compositing->setRunning(true);
    panel.configure(FlashPanel::Kind::marquee, frame, false);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
}

// What the shelf paints frame after frame: finished pictures are reused while nothing about them
// changes, what swells past its own bounds is not cut off, the undo echo bursts out of the status
// pill on the clock, and the panel is clear where a compositor runs.
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/HandleDrawing.h"
#include "shelf/views/HiddenPictureRelease.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/StatusPill.h"
#include "skin/Motion.h"

#include "ShelfPictures.h"
#include "SkinTestSupport.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

using test::fakeScreenshot;
using test::filmRecord;

constexpr double kScale = 2;

class ShelfRepaint : public ::testing::Test {
protected:
    ShelfRepaint()
        : m_clock(std::make_shared<platform::FakeClock>()), m_clockGuard(m_clock),
          m_screens(std::make_shared<platform::FakeScreens>()), m_screensGuard(m_screens)
    {
        vq::test::pinInterfaceFont();
        skin::setReducedMotionProvider([this] { return m_reduced; });
        view.resize(600, 214);
        view.setCards({new FilmCard(filmRecord(2880, 1800), fakeScreenshot(288, 180, 10), 1),
                       new FilmCard(filmRecord(1200, 1600), fakeScreenshot(120, 160, 200), 2)});
        view.setCollapsed(false);
        view.setDarkAppearance(true);
        view.layoutShelf();
    }
    ~ShelfRepaint() override { skin::setReducedMotionProvider(nullptr); }

    QImage render()
    {
        QImage image((QSizeF(view.size()) * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kScale);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    }

    static QColor at(const QImage& image, QPointF point) { return image.pixelColor((point * kScale).toPoint()); }

    std::shared_ptr<platform::FakeClock> m_clock;
    platform::ScopedService<platform::Clock> m_clockGuard;
    std::shared_ptr<platform::FakeScreens> m_screens;
    platform::ScopedService<platform::Screens> m_screensGuard;
    bool m_reduced = false;
    FilmShelfView view;
};

TEST_F(ShelfRepaint, ARepaintThatChangesNothingDrawsNothingAnew)
{
    render();
    const PictureCacheStats pictures = pictureCacheStats();
    const ShadowCacheStats shadows = shadowCacheStats();
    render();
    EXPECT_EQ(pictureCacheStats().misses, pictures.misses) << "cards, cord, pill and backdrop are reused";
    EXPECT_GE(pictureCacheStats().hits, pictures.hits + 4);
    EXPECT_EQ(shadowCacheStats().misses, shadows.misses) << "no shadow is blurred again";

    // Hovering one card redraws that card and blurs its larger shadow, nothing else.
    view.cards()[0]->setHot(true, false);
    render();
    EXPECT_EQ(pictureCacheStats().misses, pictures.misses + 1);
    EXPECT_EQ(shadowCacheStats().misses, shadows.misses + 1);

    // A plucked cord is drawn afresh on every frame; once it rests, its kept layer comes back.
    view.cord()->pluck(300, -4);
    m_clock->advance(0.1);
    const int beforePluckFrame = pictureCacheStats().misses;
    render();
    EXPECT_EQ(pictureCacheStats().misses, beforePluckFrame + 1);
    m_clock->advance(0.5);
    ASSERT_FALSE(view.cord()->pluckRunning());
    const int resting = pictureCacheStats().misses;
    render();
    EXPECT_EQ(pictureCacheStats().misses, resting);
}

// Back from a capture's moment off the screen, the shelf repaints from its pictures; hidden for
// longer, it has let them go.
TEST_F(ShelfRepaint, AHiddenShelfKeepsItsPicturesOnlyAWhile)
{
    view.show();
    render();
    const int drawn = pictureCacheStats().misses;
    view.hide();
    m_clock->advance(HiddenPictureRelease::kKeepSeconds - 1);
    view.show();
    render();
    EXPECT_EQ(pictureCacheStats().misses, drawn) << "shown again within the keep time: nothing drawn afresh";

    view.hide();
    m_clock->advance(HiddenPictureRelease::kKeepSeconds - 1);
    view.show();
    view.hide(); // the keep time starts again from the last hiding
    m_clock->advance(2);
    view.show();
    render();
    EXPECT_EQ(pictureCacheStats().misses, drawn);

    view.hide();
    m_clock->advance(HiddenPictureRelease::kKeepSeconds + 1);
    view.show();
    render();
    EXPECT_GE(pictureCacheStats().misses, drawn + 4) << "cards, cord, pill and backdrop let go while hidden";
}

TEST_F(ShelfRepaint, TheCordCastsABlurredShadowOnePointDown)
{
    // Under the cord, left of the cards: darker than the backdrop a few points
    // lower, fading smoothly (a blur, not a hard band) over a couple of points.
    const QImage image = render();
    const double x = 80;
    const double cordY = ShelfCordView::cordY(x, view.width(), 0);
    const int backdrop = qGray(at(image, {x + 0.5, cordY + 12}).rgb());
    const int near = qGray(at(image, {x + 0.5, cordY + 2.0}).rgb());
    const int far = qGray(at(image, {x + 0.5, cordY + 3.0}).rgb());
    EXPECT_LT(near, backdrop - 8) << "shadow right under the dark style's cord";
    EXPECT_GT(far, near) << "the shadow fades";
    EXPECT_LT(far, backdrop) << "and spreads past the stroke";
}

TEST_F(ShelfRepaint, SwollenButtonsAndTheHandleAreNotCutOff)
{
    // The paste button at the peak of an enter bump and a landing: its disc reaches past the
    // button's own bounds, and the shelf shows it whole.
    ShelfActionButton* paste = view.pasteButton();
    const QRectF bounds(paste->geometry());
    const QPointF below(bounds.center().x(), bounds.bottom() + 0.6);
    const QColor atRest = at(render(), below);
    paste->setFxScale(1.2);
    ASSERT_FALSE(view.actionFX()->isHidden()) << "the effects layer carries the swollen button";
    const QColor swollen = at(render(), below);
    EXPECT_LT(qGray(swollen.rgb()), qGray(atRest.rgb()) - 60) << "the dark disc reaches below the bounds";
    paste->setFxScale(1.0);
    EXPECT_TRUE(view.actionFX()->isHidden());
    EXPECT_TRUE(vq::test::near(at(render(), below), atRest, 2));

    // The handle at the height of its swell.
    view.setDarkAppearance(false);
    ShelfHandle* handle = view.handle();
    const QRectF pill(handle->geometry());
    handle->pulseAccent();
    double peak = 1;
    while (handle->swellScale() >= peak) {
        peak = handle->swellScale();
        m_clock->advance(1.0 / 120);
    }
    const double edge = pill.center().x() - (pill.width() / 2 - 1) * handle->swellScale();
    ASSERT_LT(edge, pill.left() - 0.5);
    const QPointF outside((edge + pill.left()) / 2, pill.center().y());
    const QColor swell = at(render(), outside);
    m_clock->advance(1);
    const QColor rest = at(render(), outside);
    // At rest the cord runs there; at the swell the pill's rim covers it.
    EXPECT_FALSE(vq::test::near(swell, rest, 30)) << "the pill reaches left of its bounds";
}

TEST_F(ShelfRepaint, UndoEchoBurstsOutOfTheBadgeOnTheClock)
{
    view.setStatus(QStringLiteral("已移除 1 项 · 30秒内点 ⋯ 也可撤销"), true, true);
    view.layoutShelf();
    ShelfStatusView* pill = view.statusPill();
    ASSERT_TRUE(pill->isVisibleTo(&view));
    const QRectF frame(pill->geometry());
    const auto badge = ellipsisBadgeCenter(pill->look(), frame.size());
    ASSERT_TRUE(badge);
    const QImage still = render();

    pill->triggerUndoEcho();
    ASSERT_TRUE(pill->echoRunning());
    m_clock->advance(0.6);
    const QImage burst = render();
    // The first ring has grown past the pill's top and bottom edges.
    int changedOutside = 0;
    const QPointF centre = frame.topLeft() + *badge;
    for (double dy = -18; dy <= 18; dy += 0.5) {
        for (double dx = -18; dx <= 18; dx += 0.5) {
            const QPointF p = centre + QPointF(dx, dy);
            if (!frame.contains(p) && !vq::test::near(at(burst, p), at(still, p), 6)) {
                ++changedOutside;
            }
        }
    }
    EXPECT_GT(changedOutside, 20) << "the rings are not clipped by the pill";

    m_clock->advance(kUndoEchoDuration);
    EXPECT_FALSE(pill->echoRunning()) << "both rings have run their course";
    EXPECT_EQ(m_clock->pendingCount(), 0);
    EXPECT_TRUE(vq::test::near(at(render(), centre + QPointF(0, -15)), at(still, centre + QPointF(0, -15)), 2));

    m_reduced = true;
    pill->triggerUndoEcho();
    EXPECT_FALSE(pill->echoRunning()) << "no echo under reduced motion";
    m_reduced = false;
    view.setStatus(QStringLiteral("已复制"), false, false);
    view.layoutShelf();
    pill->triggerUndoEcho();
    EXPECT_FALSE(pill->echoRunning()) << "no echo without an undo offer and its badge";
}

TEST_F(ShelfRepaint, TheEffectsRepaintOnlyAroundTheButtons)
{
    // A frame of the drop glow marks the area around the paste button, not the whole shelf
    // (which would repaint every card beneath the transparent layer).
    EffectsLayerValues values;
    values.plusCenter = QPointF(500, 30);
    values.plusDrag = 1;
    const QRectF bounds = values.paintBounds();
    EXPECT_TRUE(bounds.contains(QRectF(500 - 11.5 - 9.7, 30 - 11.5 - 9.7, 2 * 21.2, 2 * 21.2)))
        << "the outermost shimmer ring and the landing ring fit";
    EXPECT_LT(bounds.width(), 60);
    values.manageCenter = QPointF(560, 30);
    values.manageEchoElapsed = 0.1;
    EXPECT_TRUE(values.paintBounds().contains(QRectF(560 - 11.5 - 11, 30 - 11.5 - 11, 45, 45)));
}

TEST(ShelfPanel, IsClearWhereACompositorRunsAndOpaqueElsewhere)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    for (bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        QWidget panel;
        panel.setAttribute(Qt::WA_TranslucentBackground, translucent);
        auto* view = new FilmShelfView(&panel);
        view->resize(400, 200);
        view->setCollapsed(false);
        EXPECT_EQ(view->translucentPanel(), translucent);
        QImage image(QSize(800, 400), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(image.pixelColor(4, 396).alpha(), translucent ? 0 : 255);
    }
}

// The pill's shadow lies beyond the pill, where the shelf draws it: when a drag hides the pill,
// the shelf must repaint there too, or a faint shadow stays on the panel until something else
// happens to repaint it. The screen keeps what it had outside the repainted region.
TEST_F(ShelfRepaint, APillHiddenByADragTakesItsShadowAlong)
{
    view.setStatus(QStringLiteral("已复制"), false, false);
    view.show();
    QCoreApplication::processEvents();
    const QRectF pill = QRectF(view.statusPill()->geometry());
    ASSERT_FALSE(view.statusPill()->isHidden());
    QImage screen = render();
    const QPointF belowPill(pill.center().x(), pill.bottom() + 2.5);
    ASSERT_GT(at(screen, belowPill).alpha(), 0) << "the shadow shows below the pill";

    struct PaintWatch : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    } watch;
    view.installEventFilter(&watch);
    view.setAcceptingDrop(true);
    QCoreApplication::processEvents();
    view.removeEventFilter(&watch);
    ASSERT_TRUE(view.statusPill()->isHidden());

    // What the screen shows now: the old picture, repainted where the view was told to.
    QImage fresh = render();
    QPainter painter(&screen);
    painter.setClipRegion(watch.painted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(), fresh);
    painter.end();
    // Beside it, above and below: the shadow reaches past the pill on every side.
    for (const QPointF& p :
         {QPointF(pill.left() - 1.5, pill.center().y()), QPointF(pill.right() + 1.5, pill.center().y()),
          QPointF(pill.center().x(), pill.top() - 1), belowPill}) {
        EXPECT_EQ(at(screen, p), at(fresh, p)) << "no shadow left at " << p.x() << "," << p.y();
    }
}

// Without a compositor the dark look's backdrop is the deeper one, never a paler slab than the
// light look's.
TEST(ShelfPanel, TheDarkLooksOpaqueBackdropIsDeeperThanTheLightOnes)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    const auto backdrop = [](bool dark) {
        QWidget panel;
        auto* view = new FilmShelfView(&panel);
        view->resize(400, 200);
        view->setCollapsed(false);
        view->setDarkAppearance(dark);
        QImage image(QSize(400, 200), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(4, 190);
    };
    const QColor light = backdrop(false);
    const QColor dark = backdrop(true);
    EXPECT_EQ(dark.alpha(), 255);
    EXPECT_LT(dark.lightness(), light.lightness());
}

} // namespace
} // namespace vq::shelf

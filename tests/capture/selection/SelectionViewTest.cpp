#include "capture/AreaCapture.h"
#include "capture/selection/SceneDamage.h"
#include "capture/selection/SelectionOverlays.h"
#include "capture/selection/SelectionView.h"

#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"

#include <QApplication>
#include <QBackingStore>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::capture;

namespace {

QImage render(SelectionView& view, double scale = 1.0)
{
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view.render(&painter);
    return image;
}

// A picture where any stale pixel shows: every pixel differs from its neighbours.
QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = qRgb(x * 7 % 256, y * 5 % 256, (x + y) * 3 % 256);
        }
    }
    return image;
}

// The capture of the whole of qscreen, showing image.
CapturedScreen wholeScreenEntry(QScreen* qscreen, const QImage& image)
{
    auto info = std::make_shared<platform::ScreenInfo>();
    info->frame = QRectF(QPointF(0, 0), QSizeF(qscreen->geometry().size()));
    info->qscreen = qscreen;
    CapturedScreen entry;
    entry.screen = info;
    entry.image = image;
    return entry;
}

// Keeps a canvas up to date the way the overlay repaints itself: after each change only the
// damaged region is painted again.
struct Repainter {
    SelectionView& view;
    QImage canvas = render(view);
    OverlayScene drawn = view.model().scene();
    int partial = 0;

    void follow()
    {
        const QRegion damage = sceneDamage(drawn, view.model().scene());
        drawn = view.model().scene();
        if (damage.isEmpty()) {
            return;
        }
        EXPECT_LT(damage.boundingRect().width() * damage.boundingRect().height(), view.width() * view.height())
            << "a change repainted the whole overlay";
        ++partial;
        QPainter painter(&canvas);
        view.render(&painter, damage.boundingRect().topLeft(), damage); // the region lands where it was
    }
};

// Pixels that differ by more than antialiasing under another clip does (a level or two); a stale
// shade, ring or label is off by tens of levels.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3
                || std::abs(qBlue(p) - qBlue(q)) > 3;
        }
    }
    return count;
}

} // namespace

// Repainting only what changed must leave the same picture as painting everything: a drag that
// grows and shrinks (hole, outline, label), then window picking across windows (ring, rim, label,
// hint). A too-small damage for any element leaves stale pixels behind.
TEST(SelectionViewDrawing, PartialRepaintsMatchAFullPaint)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QList<TargetWindow> windows;
    for (const QRectF& frame : {QRectF(60, 60, 300, 200), QRectF(420, 120, 320, 300), QRectF(100, 330, 250, 140)}) {
        TargetWindow w;
        w.windowID = quint32(windows.size() + 1);
        w.appName = QStringLiteral("App %1").arg(w.windowID);
        w.frame = frame;
        windows.append(w);
    }
    auto model = std::make_unique<SelectionModel>(patterned({800, 500}), false, windows, true, QSizeF(800, 500), 1.0);
    SelectionView view(std::move(model));
    view.setRingAngle(0.7);
    Repainter repainter{view};
    SelectionModel& m = view.model();

    m.mouseDown({200, 150}, {}, 1);
    repainter.follow();
    for (const QPointF p :
         {QPointF(260, 190), QPointF(520, 400), QPointF(230, 160), QPointF(120, 60), QPointF(790, 20)}) {
        m.mouseDragged(p, {});
        repainter.follow();
    }
    m.mouseExited();
    repainter.follow();
    // Window picking: the ring and label jump between windows and off them.
    m.setWindowCaptureMode(true, QPointF(100, 100));
    repainter.follow();
    for (const QPointF p : {QPointF(500, 200), QPointF(200, 400), QPointF(780, 480), QPointF(300, 100)}) {
        m.mouseMoved(p, {});
        repainter.follow();
    }
    EXPECT_GE(repainter.partial, 8);
    const QImage full = render(view);
    EXPECT_EQ(differingPixels(repainter.canvas, full), 0);
    if (repainter.canvas != full) {
        repainter.canvas.save(QStringLiteral("selection-partial-repaint.png"));
        full.save(QStringLiteral("selection-full-repaint.png"));
    }
}

// The frozen picture dimmed around the hole, the outline, the size label and the hint; the same
// picture at scale 2 fills the view pixel for pixel.
TEST(SelectionViewDrawing, RegionShowsTheDimmedScreenHoleLabelAndHint)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QImage picture(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 200, 200));
    auto model = std::make_unique<SelectionModel>(picture, false, QList<TargetWindow>{}, true, QSizeF(800, 500), 2.0);
    SelectionView view(std::move(model));
    view.model().mouseDown({200, 200}, {}, 1);
    view.model().mouseDragged({400, 300}, {});
    const QImage image = render(view);
    image.save(QStringLiteral("selection-region.png"));

    EXPECT_EQ(image.pixelColor(300, 250), QColor(200, 200, 200)); // inside the hole
    const QColor dimmed = image.pixelColor(100, 450);
    EXPECT_NEAR(dimmed.red(), qRound(200 * 0.66), 2); // black at 0.34 over the picture
    EXPECT_GE(image.pixelColor(200, 250).red(), 235); // the white outline on the left edge
    EXPECT_GE(image.pixelColor(200, 250).blue(), 235);
    // The label sits over the selection: its capsule is dark, with white text in it.
    const QRectF label = view.model().scene().label->rect;
    EXPECT_EQ(view.model().scene().label->text, QStringLiteral("400 × 200 px"));
    int light = 0, dark = 0;
    for (int x = int(label.left()) + 2; x < int(label.right()) - 2; ++x) {
        const int v = image.pixelColor(x, int(label.center().y())).red();
        light += v > 200;
        dark += v < 80;
    }
    EXPECT_GT(light, 3);
    EXPECT_GT(dark, 20);
    // The hint capsule at the top centre is drawn (not the plain dimmed picture).
    const QRectF hint = view.model().scene().hintRect;
    EXPECT_NE(image.pixelColor(int(hint.center().x()), int(hint.top()) + 4), dimmed);

    view.reset();
    EXPECT_TRUE(view.model().isReset());
}

// Away from the hole the picture is written under the shade in one pass, straight into the
// frame's pixels; it must land exactly where the picture and the shade would, at either scale,
// around a hole (where the picture and the shade's antialiased edge are drawn instead) and at the
// ruler's lighter shade. A picture that is not opaque RGB32 is drawn and shaded by QPainter.
TEST(SelectionViewDrawing, TheShadedPictureLandsWhereThePictureAndTheShadeDo)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    const QSize points(330, 217);
    for (const double scale : {1.0, 2.0}) {
        const QImage picture = patterned(points * scale);
        for (const bool ruler : {false, true}) {
            auto shadedModel =
                std::make_unique<SelectionModel>(picture, false, QList<TargetWindow>{}, true, points, scale);
            auto plainModel =
                std::make_unique<SelectionModel>(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), false,
                                                 QList<TargetWindow>{}, true, points, scale);
            shadedModel->setMeasurementMode(ruler);
            plainModel->setMeasurementMode(ruler);
            SelectionView shaded(std::move(shadedModel));
            SelectionView plain(std::move(plainModel));
            const auto same = [&](const char* state) {
                for (const double target : {1.0, scale}) {
                    const QImage a = render(shaded, target), b = render(plain, target);
                    EXPECT_TRUE(a == b) << state << " at scale " << scale << " on a target of " << target
                                        << (ruler ? " (ruler)" : "") << ": " << differingPixels(a, b)
                                        << " pixels off by more than 3 levels";
                }
            };
            same("nothing chosen");
            for (SelectionView* view : {&shaded, &plain}) {
                view->model().mouseDown({40.5, 30.25}, {}, 1);
                view->model().mouseDragged({201.75, 150.5}, {});
            }
            same("a hole");
        }
    }
}

// The overlay's window takes the focus right after its first frame: that must not paint the whole
// display again (Qt does so for a palette whose active and inactive colours differ).
TEST(SelectionViewDrawing, GainingOrLosingTheFocusPaintsNothing)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    const QPalette before = QApplication::palette();
    QPalette themed = before; // as a desktop theme has it
    themed.setColor(QPalette::Inactive, QPalette::Window, Qt::gray);
    themed.setColor(QPalette::Active, QPalette::Window, Qt::white);
    QApplication::setPalette(themed);
    SelectionView view(std::make_unique<SelectionModel>(patterned({400, 300}), false, QList<TargetWindow>{}, true,
                                                        QSizeF(400, 300), 1));
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    view.installEventFilter(&count);
    view.show();
    for (int i = 0; i < 50 && count.paints == 0; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_GT(count.paints, 0) << "the first frame";
    const int first = count.paints;
    for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent event(type);
        QCoreApplication::sendEvent(&view, &event);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(count.paints, first);
    view.hide();
    QApplication::setPalette(before);
}

// The overlay window of a screen is kept from one capture to the next: the second capture shows
// its own frozen picture in the same window, with a fresh state; a screen of another size gets a
// window of its own.
TEST(SelectionOverlaysWindows, AreKeptAndShowTheNextCapturesPicture)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    const QSize size = qscreen->geometry().size();
    auto entry = [&](QColor fill, QRect geometry, QScreen* on) {
        auto info = std::make_shared<platform::ScreenInfo>();
        info->frame = QRectF(QPointF(0, 0), QSizeF(geometry.size()));
        info->backingScaleFactor = 1.0;
        info->qscreen = on;
        CapturedScreen screen;
        screen.screen = info;
        screen.image = QImage(geometry.size(), QImage::Format_RGB32);
        screen.image.fill(fill);
        return screen;
    };
    SelectionOverlays overlays;
    const QRect whole(QPoint(0, 0), size);
    ASSERT_TRUE(overlays.present({entry(QColor(10, 200, 30), whole, qscreen)}, foundation::CaptureMode::region));
    SelectionView* first = overlays.views().value(0);
    ASSERT_NE(first, nullptr);
    first->model().mouseDown({5, 5}, {}, 1);
    first->model().mouseDragged({50, 40}, {});
    ASSERT_TRUE(overlays.close());
    EXPECT_TRUE(first->isHidden());

    ASSERT_TRUE(overlays.present({entry(QColor(220, 40, 90), whole, qscreen)}, foundation::CaptureMode::region));
    SelectionView* second = overlays.views().value(0);
    EXPECT_EQ(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->model().isReset());
    EXPECT_FALSE(second->model().selectionRect().has_value()); // the old drag is gone
    // No time passes: the first frame already has the full shade, no fade leads in.
    const QImage image = render(*second);
    const QColor dimmed = image.pixelColor(size.width() / 2, size.height() - 5);
    EXPECT_NEAR(dimmed.red(), qRound(220 * 0.66), 2); // the new picture under the shade
    EXPECT_NEAR(dimmed.green(), qRound(40 * 0.66), 2);

    overlays.close();
    // Another screen, of another size: a window of its own.
    ASSERT_TRUE(overlays.present({entry(Qt::gray, QRect(0, 0, size.width() / 2, size.height() / 2), nullptr)},
                                 foundation::CaptureMode::region));
    EXPECT_NE(overlays.views().value(0), first);
}

// A kept window reports to each capture it serves once: its input is heard once however many
// captures it showed.
TEST(SelectionOverlaysWindows, AKeptWindowReportsOnceToEachCapture)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    CapturedScreen entry = wholeScreenEntry(qscreen, patterned(qscreen->geometry().size()));
    SelectionOverlays overlays;
    int cancels = 0;
    QObject::connect(&overlays, &SelectionOverlays::selected, [&](int, std::optional<QRectF> rect) {
        EXPECT_FALSE(rect.has_value());
        ++cancels;
    });
    SelectionView* kept = nullptr;
    for (int capture = 1; capture <= 3; ++capture) {
        ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
        SelectionView* view = overlays.views().value(0);
        ASSERT_NE(view, nullptr);
        if (kept) {
            EXPECT_EQ(view, kept) << "the window is the one kept";
        }
        kept = view;
        QWindow* window = view->windowHandle();
        ASSERT_NE(window, nullptr);
        // A right click cancels: one report per click.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 30), QPointF(40, 30), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);
        EXPECT_EQ(cancels, capture);
        overlays.close();
    }
}

// The first frame is in the window's pixel buffer, sent to the window, as soon as the overlay is
// presented, before any Expose comes through the event loop; the Expose's paint then draws nothing
// again, and a change is painted as usual, whether it comes before the Expose or after it.
TEST(SelectionOverlaysWindows, TheFirstFrameIsSentBeforeTheWindowsExpose)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    const QSize size = qscreen->geometry().size();
    SelectionOverlays overlays;
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    };
    for (const bool dragFirst : {true, false}) {
        ASSERT_TRUE(overlays.present({wholeScreenEntry(qscreen, patterned(size))}, foundation::CaptureMode::region));
        SelectionView* view = overlays.views().value(0);
        ASSERT_NE(view, nullptr);
        QPaintDevice* device = view->backingStore() ? view->backingStore()->paintDevice() : nullptr;
        ASSERT_TRUE(device && device->devType() == QInternal::Image);
        const auto buffer = [device] { return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32); };
        const auto looks = [view] { return render(*view).convertToFormat(QImage::Format_RGB32); };
        EXPECT_EQ(differingPixels(buffer(), looks()), 0) << "the first frame waited for the Expose";
        if (!dragFirst) {
            settle();
            EXPECT_EQ(differingPixels(buffer(), looks()), 0) << "the Expose's paint changed the first frame";
        }
        view->model().mouseDown({40, 30}, {}, 1);
        view->model().mouseDragged({240, 160}, {});
        settle();
        EXPECT_EQ(differingPixels(buffer(), looks()), 0)
            << "the drag " << (dragFirst ? "before" : "after") << " the Expose left the first frame in the window";
        overlays.close();
    }
}

// The windows made ahead at launch are the ones the first capture shows: mapped only then, one per
// display; after a display change the old display's window goes and the new one gets its own.
TEST(SelectionOverlaysWindows, PreparedAheadServeTheFirstCapture)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    auto screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Screens> screensGuard(screens);
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 640, 400)),
                         platform::FakeScreens::display(2, QRectF(640, 0, 320, 200))});
    const auto selectionWindows = [] {
        QList<SelectionView*> views;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<SelectionView*>(widget)) {
                views.append(view);
            }
        }
        return views;
    };
    const QList<SelectionView*> before = selectionWindows();

    SelectionOverlays overlays;
    overlays.prepareWindows();
    QList<SelectionView*> prepared;
    for (SelectionView* view : selectionWindows()) {
        if (!before.contains(view)) {
            prepared.append(view);
        }
    }
    ASSERT_EQ(prepared.size(), 2);
    for (SelectionView* view : prepared) {
        EXPECT_TRUE(view->testAttribute(Qt::WA_WState_Created)) << "the native window exists";
        EXPECT_TRUE(view->isHidden());
        ASSERT_NE(view->backingStore(), nullptr);
        EXPECT_EQ(view->backingStore()->size(), view->size()) << "its pixel buffer is in place before the first show";
    }
    overlays.prepareWindows(); // nothing more to make
    EXPECT_EQ(selectionWindows().size(), before.size() + 2);

    CapturedScreen entry;
    entry.screen = screens->screens().value(1);
    entry.image = QImage(320, 200, QImage::Format_RGB32);
    entry.image.fill(Qt::darkCyan);
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
    SelectionView* shown = overlays.views().value(0);
    EXPECT_TRUE(prepared.contains(shown));
    EXPECT_EQ(shown->geometry(), QRect(640, 0, 320, 200));
    EXPECT_FALSE(shown->isHidden());
    clock->advance(1.0);
    EXPECT_EQ(render(*shown).pixelColor(10, 190), QColor(qRound(0 * 0.66), qRound(128 * 0.66), qRound(128 * 0.66)))
        << "the capture's picture under the shade";
    overlays.close();

    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 800, 600))});
    overlays.prepareWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<SelectionView*> now;
    for (SelectionView* view : selectionWindows()) {
        if (!before.contains(view)) {
            now.append(view);
        }
    }
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now[0]->geometry(), QRect(0, 0, 800, 600));
}

// The overlay shows before the windows on the screen are listed. What acts on them (a click that
// picks a window, a drag that snaps to their edges) waits for them, with what follows it, however
// late they are: never replayed without them. The rest is handled at once, and Esc cancels at once.
TEST(SelectionOverlaysWindows, InputThatActsOnTheWindowsWaitsForThemAndNothingElseDoes)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    QImage grey(qscreen->geometry().size(), QImage::Format_RGB32);
    grey.fill(Qt::gray);
    CapturedScreen entry = wholeScreenEntry(qscreen, grey);
    entry.windowsFollow = true;
    TargetWindow target;
    target.windowID = 5;
    target.frame = QRectF(100, 100, 200, 150);

    SelectionOverlays overlays;
    QList<quint32> picked;
    QList<std::optional<QRectF>> selections;
    int measured = 0;
    QObject::connect(&overlays, &SelectionOverlays::windowSelected,
                     [&](int, const TargetWindow& window, bool) { picked.append(window.windowID); });
    QObject::connect(&overlays, &SelectionOverlays::selected,
                     [&](int, std::optional<QRectF> rect) { selections.append(rect); });
    QObject::connect(&overlays, &SelectionOverlays::measurementFinished,
                     [&](int, double, double, double, double) { ++measured; });
    const auto key = [&](int code) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier);
            QApplication::sendEvent(overlays.views().value(0), &event);
        }
    };
    const auto pointer = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(overlays.views().value(0)->windowHandle(), &event);
    };
    const auto click = [&](QPointF at) {
        pointer(QEvent::MouseMove, at, Qt::NoButton);
        pointer(QEvent::MouseButtonPress, at, Qt::LeftButton);
        pointer(QEvent::MouseButtonRelease, at, Qt::NoButton);
    };
    const auto drag = [&](QPointF from, QPointF to) {
        pointer(QEvent::MouseButtonPress, from, Qt::LeftButton);
        pointer(QEvent::MouseMove, to, Qt::LeftButton);
        pointer(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };

    // Space switches at once; the click on the window waits, also long past a second.
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
    key(Qt::Key_Space);
    EXPECT_TRUE(overlays.views().value(0)->model().windowCaptureMode()) << "Space needs no windows";
    click({150, 150});
    clock->advance(3.0);
    EXPECT_TRUE(picked.isEmpty()) << "a click replayed before the windows came picks nothing";
    overlays.setWindows({{target}});
    EXPECT_EQ(picked, QList<quint32>{5});
    overlays.close();

    // An area dragged before the windows is taken at once.
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
    drag({10, 20}, {110, 90});
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.last(), QRectF(10, 20, 100, 70));
    overlays.close();

    // The screen ruler snaps to the windows' edges: its drag waits for them.
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::screenRuler));
    drag({10, 20}, {110, 90});
    EXPECT_EQ(measured, 0);
    overlays.setWindows({{target}});
    EXPECT_EQ(measured, 1);
    overlays.close();

    // Esc cancels at once, before what waits, and the windows coming later replay nothing.
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
    key(Qt::Key_Space);
    click({150, 150});
    key(Qt::Key_Escape);
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.last(), std::nullopt);
    overlays.close();
    overlays.setWindows({{target}});
    EXPECT_EQ(picked, QList<quint32>{5});

    // Windows given with the picture: nothing waits.
    entry.windowsFollow = false;
    entry.windows = {target};
    ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
    key(Qt::Key_Space);
    click({150, 150});
    EXPECT_EQ(picked, (QList<quint32>{5, 5}));
    overlays.close();
}

// The area chooser of a recording shows the screen it will record: away from the area the
// picture dimmed by the shade (black at 0.34), inside the area the picture itself, with nothing
// anchored, over a window and around a dragged region (an opaque window would otherwise show
// black wherever the picture is left out).
TEST(SelectionViewDrawing, RecordingShowsTheScreenDimmedAroundTheArea)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    TargetWindow window;
    window.windowID = 7;
    window.appName = QStringLiteral("App");
    window.frame = QRectF(80, 60, 420, 300);
    const QImage picture = patterned({640, 420});
    auto model =
        std::make_unique<SelectionModel>(picture, false, QList<TargetWindow>{window}, true, QSizeF(640, 420), 1.0);
    model->setRecordingMode(true);
    SelectionView view(std::move(model));
    SelectionModel& m = view.model();
    const auto near = [](QRgb got, QRgb want, double factor) {
        return std::abs(qRed(got) - qRound(qRed(want) * factor)) <= 2
            && std::abs(qGreen(got) - qRound(qGreen(want) * factor)) <= 2
            && std::abs(qBlue(got) - qRound(qBlue(want) * factor)) <= 2;
    };
    const auto check = [&](const char* state, std::optional<QPoint> inside) {
        const QImage shown = render(view);
        for (const QPoint outside : {QPoint(600, 400), QPoint(20, 200), QPoint(560, 100)}) {
            EXPECT_TRUE(near(shown.pixel(outside), picture.pixel(outside), 0.66))
                << state << ": not the dimmed picture at " << outside.x() << "," << outside.y();
        }
        if (inside) {
            EXPECT_TRUE(near(shown.pixel(*inside), picture.pixel(*inside), 1.0))
                << state << ": not the picture inside the area";
        }
    };
    check("nothing anchored", std::nullopt);
    m.setWindowCaptureMode(true, QPointF(300, 200));
    check("over the window", QPoint(300, 250));
    m.setWindowCaptureMode(false, QPointF(300, 200));
    m.mouseDown({120, 100}, {}, 1);
    m.mouseDragged({360, 280}, {});
    m.mouseUp({360, 280}, {});
    check("a recording region with grips and pill", QPoint(200, 240));
}

// Ctrl+C in the screen ruler, as the keyboard's overlay gets it: with nothing measured anywhere
// it asks for a drag first; a measurement on the other display is copied, though the keyboard
// stays on the first; the keyboard's own measurement wins over the other's.
TEST(SelectionOverlaysRuler, CtrlCCopiesAMeasurementFromAnyDisplay)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    const QSize size = qscreen->geometry().size();
    auto entry = [](QRectF frame, QScreen* on) {
        auto info = std::make_shared<platform::ScreenInfo>();
        info->frame = frame;
        info->backingScaleFactor = 1.0;
        info->qscreen = on;
        CapturedScreen screen;
        screen.screen = info;
        screen.image = QImage(frame.size().toSize(), QImage::Format_RGB32);
        screen.image.fill(Qt::gray); // no edges for the drags to snap to
        return screen;
    };
    SelectionOverlays overlays;
    ASSERT_TRUE(overlays.present(
        {entry(QRectF(QPointF(0, 0), QSizeF(size)), qscreen), entry(QRectF(size.width(), 0, 640, 480), nullptr)},
        foundation::CaptureMode::screenRuler));
    const QList<SelectionView*> views = overlays.views();
    ASSERT_EQ(views.size(), 2);
    QStringList copied;
    for (SelectionView* view : views) {
        view->model().setTextCopier([&copied](const QString& text) {
            copied.append(text);
            return true;
        });
    }
    const auto ctrlC = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        QApplication::sendEvent(views[0], &press); // the first display has the keyboard
    };
    ctrlC();
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_EQ(views[0]->model().hintText(), QStringLiteral("请先拖动测量，再按 ⌘C 复制"));

    const OverlayModifiers bypass{true, false, false}; // Ctrl held: no snapping
    SelectionModel& other = views[1]->model();
    other.mouseDown({10, 10}, bypass, 1);
    other.mouseDragged({110, 60}, bypass);
    other.mouseUp({110, 60}, bypass);
    ctrlC();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied[0].contains(QStringLiteral(": 100 px"))) << copied[0].toStdString();

    SelectionModel& own = views[0]->model();
    own.mouseDown({10, 10}, bypass, 1);
    own.mouseDragged({40, 50}, bypass);
    own.mouseUp({40, 50}, bypass);
    ctrlC();
    ASSERT_EQ(copied.size(), 2);
    EXPECT_TRUE(copied[1].contains(QStringLiteral(": 30 px"))) << copied[1].toStdString();
}

// A drag between device pixels that are not on whole points (odd pixels at scale 2, most pixels at
// 1.25 and 1.5) delivers exactly the pixels the outline showed, from the pointer's place to the
// device pixel.
TEST(SelectionOverlaysPrecision, DeliversTheOutlinedDevicePixelsAtEveryScale)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> guard(clock);
    QScreen* qscreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qscreen, nullptr);
    const QSize points = qscreen->geometry().size();
    const QRect dragged(301, 251, 201, 101); // device pixels
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        auto info = std::make_shared<platform::ScreenInfo>();
        info->frame = QRectF(QPointF(0, 0), QSizeF(points));
        info->backingScaleFactor = scale;
        info->qscreen = qscreen;
        CapturedScreen entry;
        entry.screen = info;
        entry.image = patterned((QSizeF(points) * scale).toSize());
        SelectionOverlays overlays;
        std::optional<QRectF> chosen;
        QObject::connect(&overlays, &SelectionOverlays::selected,
                         [&](int, std::optional<QRectF> rect) { chosen = rect; });
        ASSERT_TRUE(overlays.present({entry}, foundation::CaptureMode::region));
        SelectionView* view = overlays.views().value(0);
        ASSERT_NE(view, nullptr);
        // The pointer as the X server reports it to the window: device pixels divided by the scale.
        QWindow* window = view->windowHandle();
        ASSERT_NE(window, nullptr);
        const auto send = [&](QEvent::Type type, QPoint pixel, Qt::MouseButtons buttons) {
            const QPointF at = QPointF(pixel) / scale;
            QMouseEvent event(type, at, at, Qt::LeftButton, buttons, Qt::NoModifier);
            QGuiApplication::sendEvent(window, &event);
        };
        send(QEvent::MouseButtonPress, dragged.topLeft(), Qt::LeftButton);
        send(QEvent::MouseMove, dragged.topLeft() + QPoint(60, 40), Qt::LeftButton);
        send(QEvent::MouseMove, dragged.topLeft() + QPoint(201, 101), Qt::LeftButton);
        const QRectF outlined = view->model().selectionRect().value_or(QRectF());
        send(QEvent::MouseButtonRelease, dragged.topLeft() + QPoint(201, 101), Qt::NoButton);
        ASSERT_TRUE(chosen) << scale;
        EXPECT_EQ(*chosen, outlined) << scale;
        const QRectF outlinedPixels(outlined.topLeft() * scale, outlined.size() * scale);
        EXPECT_EQ(outlinedPixels.toRect(), dragged) << scale;
        const QImage crop = AreaCapture::cropAtScale(entry.image, info->frame.size(), *chosen);
        EXPECT_EQ(crop.size(), dragged.size()) << scale;
        EXPECT_EQ(crop, entry.image.copy(dragged)) << scale;
    }
}

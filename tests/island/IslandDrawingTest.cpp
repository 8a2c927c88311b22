/*
 * Draws the island into transparent images or real widgets and checks the pixels, regions and
 * shapes that come out. A pixel test typically picks a sample by name, has it rendered for a
 * screen, look and scale, and then asks the returned model where the body, content and buttons
 * lie, so that its probes follow the layout. Expected colours of translucent parts are mixed from
 * a body pixel of the same frame. The widget tests instead watch window masks and paint events,
 * which need a running event loop. The fixture gives each test the same font and clears any
 * language override afterwards, as text widths depend on both.
 */
#include "foundation/Localized.h"
#include "island/IslandBodyDrawing.h"
#include "island/IslandPrimitives.h"
#include "island/IslandScrollingDrawing.h"
#include "island/IslandView.h"
#include "skin/Palette.h"

#include "IslandDrawingSupport.h"
#include "SkinTestSupport.h"

#include <QFontMetricsF>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <functional>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::island;
namespace it = vq::island::test;
using vq::island::test::IslandSample;
using vq::island::test::over;
using vq::island::test::pixelAt;
using vq::island::test::renderIsland;

namespace {

using B = IslandButtonID;

// Built on the first call and then shared by the tests, which use it to work out the same button,
// text and chip positions that the drawing used.
const IslandSizes& sizes()
{
    static const IslandSizes s;
    return s;
}

// Looks the name up in the samples with Chinese texts, the default set. An unknown name records a
// failure without stopping the test, which then goes on with a default sample in the hidden state,
// so later failures in that test may only follow from this one.
IslandSample sample(const QString& name)
{
    for (const IslandSample& s : it::islandSamples()) {
        if (s.name == name) {
            return s;
        }
    }
    ADD_FAILURE() << "no sample " << qPrintable(name);
    return {};
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // Each channel, alpha included, may be off by the tolerance on its own. With the default of 3,
    // an expected 247 accepts 244 to 250. The slack covers rounding from premultiplied storage and
    // blending.
    const bool ok = std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << qPrintable(describe(actual)) << " is not "
                                         << qPrintable(describe(expected));
}

// Runs the event loop until the condition holds (false after a generous limit).
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer limit;
    limit.start();
    // The condition is tested before any events run, so one that already holds returns at once. It
    // is tested again after each round of events, which is what lets posted paint events arrive
    // between checks.
    while (!condition()) {
        if (limit.elapsed() > 30000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Keeps the region of each paint event a widget receives.
class PaintRegions : public QObject {
public:
    // The filter sees only events sent after this point, so it has to be created before the widget
    // is shown if the first paint matters. Qt drops the filter by itself when this object is
    // destroyed.
    explicit PaintRegions(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        // False passes the event on, so the widget still paints as usual. True would swallow the
        // paint being observed.
        return false;
    }
};

class IslandDrawing : public ::testing::Test {
protected:
    void SetUp() override { vq::test::pinInterfaceFont(); }
    // Runs even after a failed assertion, so a language set by one test can't change the label
    // widths another one measures.
    void TearDown() override { foundation::overrideUILanguagesForTesting(std::nullopt); }
};

} // namespace

TEST_F(IslandDrawing, HiddenLeavesTheViewTransparentAndTheViewPaintsTheOtherStates)
{
    IslandView view;
    view.resize(320, 60);
    const auto paint = [&view] {
        QImage image(QSize(640, 120), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // A new QImage holds uninitialised memory. Without this fill, leftover bytes would count
        // as ink in the hidden state.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.drawFrame(painter);
        return image;
    };
    view.setState(HiddenState{});
    // With a threshold of 0 even the faintest pixel counts as ink, so a null rectangle means that
    // nothing at all was painted.
    EXPECT_TRUE(vq::test::inkBounds(paint(), 0).isNull());
    view.setState(ToastState{IslandToastKind{}, QStringLiteral("已保存"), std::nullopt});
    const QRect ink = vq::test::inkBounds(paint(), 0);
    // Stops the test here, since the edges of an empty rectangle would say nothing about the
    // margins checked next. Those are in pixels: 10 points at 2 pixels a point allow ink from 20
    // to 620 of the 640 columns.
    ASSERT_FALSE(ink.isNull());
    // The body starts 18 points in from the sides, its shadow a little further out.
    EXPECT_GE(ink.left(), 2 * 10);
    EXPECT_LE(ink.right(), 2 * (320 - 10));
}

// Every symbol the program gives the island's toasts is drawn, on an island used first, before
// any menu or the shelf has drawn (nothing in these tests draws one).
TEST_F(IslandDrawing, ToastsShowTheirSymbolsWhenTheIslandDrawsFirst)
{
    IslandView view;
    view.resize(320, 60);
    const auto paint = [&view](const QString& symbol) {
        view.setState(ToastState{IslandToastKind::symbolToast(symbol), QStringLiteral("已保存"), std::nullopt});
        QImage image(QSize(640, 120), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.drawFrame(painter);
        return image;
    };
    // The reference frame has the same text and size, with only the symbol's name changed. A
    // listed symbol whose frame equals this one has added nothing visible.
    const QImage none = paint(QStringLiteral("no.such"));
    for (const char* name :
         {"display", "eye", "wind", "trash", "folder.badge.plus", "record.circle", "doc.on.doc", "arrow.uturn.backward",
          "xmark.circle", "checkmark.circle", "exclamationmark.triangle", "externaldrive.badge.xmark"}) {
        EXPECT_NE(paint(QString::fromLatin1(name)), none) << name << " shows a gap";
    }
}

TEST_F(IslandDrawing, TheFillFollowsTheKindOfScreenAndTheLook)
{
    // The look changes the fill only on the floating screen. The notch appears with both looks to
    // show that it stays black either way.
    const struct {
        const char* name;
        IslandGeometry screen;
        bool dark;
        QColor fill;
    } cases[] = {
        {"floating light", it::floatingScreen(), false, hexColor(0xF7FBFF, 0.97)},
        {"floating dark", it::floatingScreen(), true, hexColor(0x2B2D32, 0.97)},
        {"notch, light look", it::notchScreen(), false, QColor(Qt::black)},
        {"notch", it::notchScreen(), true, QColor(Qt::black)},
        {"tall inset", it::tallInsetScreen(), false, QColor(Qt::black)},
        {"fallback tab", it::fallbackScreen(), false, QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = renderIsland(c.screen, sample("toast-plain"), c.dark, 2);
        const QRectF body = frame.inputs.model.bodyRect();
        // The probe sits 4 points inside the left edge at half height, past the rim, which is well
        // under a point wide. The same spot gives the body colour in other tests.
        EXPECT_TRUE(near(pixelAt(frame.image, QPointF(body.left() + 4, body.center().y())), c.fill));
    }
}

TEST_F(IslandDrawing, TheRimIsAThinInnerBandWiderOnlyForTheBeckon)
{
    // At 8 pixels a point the rim's 0.425 points cover about 3.4 pixels, the beckon's 0.65 about 5.2.
    const auto rimPixels = [](const char* name) {
        // Walks one pixel row through the first 2 points of the body, 16 pixels at this scale, and
        // counts those that differ from the fill further in. The scale is high because at 2 pixels
        // a point both rims would blur into one or two pixels.
        const auto frame = renderIsland(it::floatingScreen(), sample(name), true, 8);
        const QRectF body = frame.inputs.model.bodyRect();
        const int y = int(body.center().y() * 8);
        const QColor fill = pixelAt(frame.image, QPointF(body.left() + 4, body.center().y()));
        int count = 0;
        for (int x = int(body.left() * 8); x < int((body.left() + 2) * 8); ++x) {
            if (!near(frame.image.pixelColor(x, y), fill)) {
                ++count;
            }
        }
        return count;
    };
    // The accepted ranges, 3 to 4 and 5 to 6, don't overlap, so the test also fails if both states
    // get the same rim.
    const int plain = rimPixels("toast-plain");
    const int beckon = rimPixels("beckon");
    EXPECT_GE(plain, 3);
    EXPECT_LE(plain, 4);
    EXPECT_GE(beckon, 5);
    EXPECT_LE(beckon, 6);
}

TEST_F(IslandDrawing, TheBodyIsRoundedAndTheTabFlaresIntoTheTopEdge)
{
    const auto pill = renderIsland(it::floatingScreen(), sample("toast-plain"), true, 2);
    const QRectF body = pill.inputs.model.bodyRect();
    // One point in from the corner of the bounding rectangle is still outside the rounded shape,
    // so at most a faint shadow may show there.
    EXPECT_LT(pixelAt(pill.image, body.topLeft() + QPointF(1, 1)).alpha(), 40);
    EXPECT_LT(pixelAt(pill.image, body.bottomRight() - QPointF(1.5, 1.5)).alpha(), 40);
    // The fill's opacity of 0.97 gives 0.97 * 255 = 247.35, stored as 247. A higher value would
    // mean that something else was painted over the middle.
    EXPECT_EQ(pixelAt(pill.image, body.center()).alpha(), 247);

    const auto tab = renderIsland(it::fallbackScreen(), sample("toast-plain"), true, 8);
    const QRectF tabBody = tab.inputs.model.bodyRect();
    EXPECT_EQ(tabBody.top(), 0);
    // The shoulders reach out past the body's sides along the top edge...
    EXPECT_EQ(pixelAt(tab.image, QPointF(tabBody.left() - 3, 0.2)).alpha(), 255);
    // ...the bottom corners are round...
    EXPECT_LT(pixelAt(tab.image, tabBody.bottomLeft() + QPointF(1, -1)).alpha(), 60); // only the shadow
    // ...and where the tab meets the screen's edge it has no rim: the top 7 points are plain black.
    for (int x = 0; x < tab.image.width(); ++x) {
        // Row 24 is 3 points down, inside the stretch without a rim. Only fully opaque pixels are
        // judged, which leaves out the shadow and the softened edges beside the tab.
        const QColor c = tab.image.pixelColor(x, 3 * 8);
        if (c.alpha() == 255) {
            ASSERT_LE(c.red(), 1) << x;
        }
    }
    // Just 0.1 points inside the left side and 14 points above the bottom, the probe falls on the
    // rim. The fill is black, so red above 8 has to come from the rim's lighter colour.
    const QColor rim = pixelAt(tab.image, QPointF(tabBody.left() + 0.1, tabBody.bottom() - 14));
    EXPECT_GT(rim.red(), 8);
}

TEST_F(IslandDrawing, WithoutACompositorTheBodyIsOpaqueAndCastsNoShadow)
{
    const IslandSample toast = sample("toast-plain");
    // The translucent frame is the control: it shows that the point 2.5 points below the body does
    // catch the shadow, so an alpha of 0 there in the opaque frame means something.
    const auto translucent = renderIsland(it::floatingScreen(), toast, true, 2);
    const auto opaque =
        renderIsland(it::floatingScreen(), toast, true, 2, [](IslandDrawInputs& in) { in.translucent = false; });
    const QRectF body = opaque.inputs.model.bodyRect();
    const QPointF below(body.center().x(), body.bottom() + 2.5);
    EXPECT_GT(pixelAt(translucent.image, below).alpha(), 0);
    EXPECT_EQ(pixelAt(opaque.image, below).alpha(), 0);
    EXPECT_EQ(pixelAt(opaque.image, QPointF(body.left() + 4, body.center().y())), hexColor(0x2B2D32));
    // No black corners: outside the body shape nothing is drawn at all, and every pixel the
    // shaped window keeps is opaque (a soft edge there would show black).
    const QPainterPath shape = islandBodyPath(opaque.inputs.model);
    // The region is made of whole points while the image has 2 pixels a point, hence the halving
    // of x and y below. Pixel 41, for example, belongs to point 20 and has its centre at 20.75.
    const QRegion kept = islandBodyRegion(opaque.inputs.model);
    for (int y = 0; y < opaque.image.height(); ++y) {
        for (int x = 0; x < opaque.image.width(); ++x) {
            const QPointF p((x + 0.5) / 2, (y + 0.5) / 2);
            // Pixels fall into three groups: those in the kept region must be opaque, those more
            // than a point away from the outline must be empty, and the thin band between them is
            // left unchecked because the outline may pass through it.
            if (kept.contains(QPoint(x / 2, y / 2))) {
                ASSERT_EQ(opaque.image.pixelColor(x, y).alpha(), 255) << x << "," << y;
            } else if (!shape.intersects(QRectF(p - QPointF(1, 1), QSizeF(2, 2)))) {
                ASSERT_EQ(opaque.image.pixelColor(x, y).alpha(), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(IslandDrawing, WithoutTranslucencyTheWindowTakesTheBodysShape)
{
    QWidget panel;
    panel.resize(320, 60);
    auto* view = new IslandView(&panel);
    view->setGeometry(0, 0, 320, 60);
    view->setState(ToastState{IslandToastKind{}, QStringLiteral("已保存"), std::nullopt});
    panel.show(); // a hidden widget gets its resize events only when shown
    // A view is translucent until told otherwise, and then the window keeps its full rectangle.
    // The mask is set on the parent panel, not on the view.
    EXPECT_TRUE(panel.mask().isEmpty());

    view->setTranslucent(false);
    // Reads the model again on each call, so after a resize it compares the mask with the new
    // body. QRect::right() is left + width - 1, which is why 1 is added before comparing with the
    // body's true right edge, and likewise at the bottom.
    const auto expectShape = [&] {
        const QRectF body = view->model().bodyRect();
        const QRect shape = panel.mask().boundingRect();
        EXPECT_NEAR(shape.left(), body.left(), 1);
        EXPECT_NEAR(shape.right() + 1, body.right(), 1);
        EXPECT_NEAR(shape.top(), body.top(), 1);
        EXPECT_NEAR(shape.bottom() + 1, body.bottom(), 1);
        EXPECT_FALSE(panel.mask().contains(body.topLeft().toPoint())); // the corners are round
        EXPECT_TRUE(panel.mask().contains(body.center().toPoint()));
    };
    expectShape();
    // Only the view shrinks while the panel stays at 320 by 60, so a mask still fitting the old
    // body would fail the next check. The view sits at the panel's origin, so the two share
    // coordinates.
    view->resize(260, 50);
    expectShape();
    view->setTranslucent(true);
    EXPECT_TRUE(panel.mask().isEmpty());
}

TEST_F(IslandDrawing, RecordingDotAndStopButtonColours)
{
    // Returns the colour at the dot's centre, 12 + 3.8 points into the content, together with the
    // body colour. Callers need the second to work out what a translucent dot should look like
    // over it.
    const auto dotColour = [](const IslandSample& s, double phase) {
        const auto frame =
            renderIsland(it::floatingScreen(), s, true, 4, [phase](IslandDrawInputs& in) { in.pulsePhase = phase; });
        const QRectF content = frame.inputs.model.contentRect();
        const QRectF body = frame.inputs.model.bodyRect();
        return std::pair{pixelAt(frame.image, QPointF(content.left() + 12 + 3.8, content.center().y())),
                         pixelAt(frame.image, QPointF(body.left() + 4, body.center().y()))};
    };
    {
        SCOPED_TRACE("recording, at the pulse's peak");
        const auto [dot, body] = dotColour(sample("recording"), 1);
        EXPECT_TRUE(near(dot, skin::paletteAlertRed()));
    }
    {
        SCOPED_TRACE("paused: amber and still");
        // The phase is 1 here too, the value at which the recording dot shows the full alert red.
        // Finding an opacity of 0.92 instead shows that this state ignores the pulse.
        const auto [dot, body] = dotColour(sample("recording-paused"), 1);
        EXPECT_TRUE(near(dot, over(hexColor(0xF5A623, 0.92), body)));
    }
    {
        SCOPED_TRACE("saving: blue and still");
        const auto [dot, body] = dotColour(sample("recording-saving"), 1);
        EXPECT_TRUE(near(dot, over(foundation::withAlpha(skin::paletteAccentBlue(), 0.92), body)));
    }

    // The three opacities are far enough apart for the tolerance of 3. Over the dark body, whose
    // red is 43, the button's red of 214 comes out near 194 at rest, 207 when hovered and 214 when
    // pressed. Pressed also sets hovered and must win over it.
    const struct {
        const char* name;
        std::optional<B> hovered, pressed;
        double alpha;
    } stops[] = {
        {"resting", std::nullopt, std::nullopt, 0.88},
        {"hovered", B::plain(B::recordingStop), std::nullopt, 0.96},
        {"pressed", B::plain(B::recordingStop), B::plain(B::recordingStop), 1.0},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.name);
        IslandSample rec = sample("recording");
        rec.hoveredButton = s.hovered;
        rec.pressedButton = s.pressed;
        const auto frame = renderIsland(it::floatingScreen(), rec, true, 4);
        const auto stop = frame.inputs.model.buttonRect(B::plain(B::recordingStop), sizes());
        // The rectangle is optional and is dereferenced below, so a layout without the stop button
        // has to end the test here.
        ASSERT_TRUE(stop);
        const QRectF body = frame.inputs.model.bodyRect();
        const QColor under = pixelAt(frame.image, QPointF(body.left() + 4, body.center().y()));
        EXPECT_TRUE(near(pixelAt(frame.image, QPointF(stop->left() + 5, stop->center().y())),
                         over(hexColor(0xD63A3E, s.alpha), under)));
    }
}

TEST_F(IslandDrawing, UnderReducedMotionAnimatedStatesStandStill)
{
    for (const char* name : {"recording", "recording-setup", "recording-expanded"}) {
        SCOPED_TRACE(name);
        const IslandGeometry screen =
            std::string(name) == "recording-expanded" ? it::notchScreen() : it::floatingScreen();
        const auto at = [&](bool reduced, double phase, double wave) {
            return renderIsland(screen, sample(name), true, 2,
                                [=](IslandDrawInputs& in) {
                                    in.reducedMotion = reduced;
                                    in.pulsePhase = phase;
                                    in.waveTime = wave;
                                })
                .image;
        };
        // Shows first that these values do change the picture when motion is allowed. Without
        // that, the equality under reduced motion would also hold for a state with nothing that
        // moves.
        EXPECT_NE(at(false, 0, 0), at(false, 1, 2.3));
        EXPECT_EQ(at(true, 0, 0), at(true, 1, 2.3));
    }
}

// While only the live values move, a frame is the kept still layer with the moving parts drawn
// over it: such a frame must equal one drawn afresh, and any other change must make a new layer.
TEST_F(IslandDrawing, FramesOverTheKeptStillLayerEqualFreshOnes)
{
    // The cache passed in decides what is tested: one used before may supply its still layer,
    // while a new one forces everything to be drawn again. Size and scale stay the same, so the
    // images can be compared pixel by pixel.
    const auto draw = [](const IslandDrawInputs& in, IslandDrawCache& cache) {
        QImage image((in.model.bounds.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        IslandDrawContext context(painter, sizes(), in, cache);
        drawIsland(context);
        return image;
    };
    const std::pair<const char*, IslandGeometry> cases[] = {
        {"recording", it::floatingScreen()},       {"recording-expanded", it::notchScreen()},
        {"recording-setup", it::floatingScreen()}, {"scrolling", it::floatingScreen()},
        {"beckon", it::fallbackScreen()},          {"countdown", it::floatingScreen()},
    };
    for (const auto& [name, screen] : cases) {
        SCOPED_TRACE(name);
        IslandDrawInputs first = renderIsland(screen, sample(name), true, 2).inputs;
        first.pulsePhase = 0.1, first.waveTime = 0.2, first.sweepAngle = 10;
        first.systemAudioLevel = 0.9, first.microphoneLevel = 0.05;
        // A copy that differs from the first only in the pulse, the wave, the sweep and the two
        // sound levels. A change to anything else here would make the cache build a new layer and
        // the test would no longer cover reuse.
        IslandDrawInputs later = first;
        later.pulsePhase = 0.9, later.waveTime = 1.7, later.sweepAngle = 200;
        later.systemAudioLevel = 0.2, later.microphoneLevel = 0.8;

        IslandDrawCache kept;
        // This draw fills the kept cache, so it must come before the later frame is drawn with it.
        const QImage made = draw(first, kept);
        IslandDrawCache fresh;
        const QImage moved = draw(later, kept);
        EXPECT_EQ(moved, draw(later, fresh));
        if (std::string(name) != "countdown") {
            EXPECT_NE(moved, made); // the moving parts moved
        }
        // The view repaints only the live area when the live values alone change: every pixel
        // they changed must lie in it, or a repaint would leave a stale one behind.
        const IslandStillLayer* layer = kept.stillLayer(later, 2);
        ASSERT_NE(layer, nullptr);
        // The live area is in points, so it is scaled by 2 to match the pixel coordinates of the
        // images.
        const QRegion area = QTransform::fromScale(2, 2).map(layer->liveArea());
        int outside = 0;
        for (int y = 0; y < made.height(); ++y) {
            for (int x = 0; x < made.width(); ++x) {
                outside += made.pixel(x, y) != moved.pixel(x, y) && !area.contains(QPoint(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0);

        // The hover and the look both belong to the still part, so the kept layer may not be used
        // for this frame. The look changes as well because a layout without buttons yields only a
        // default ID here.
        IslandDrawInputs hovering = later;
        hovering.hoveredButton = later.model.buttonLayout(sizes()).value(0).first;
        hovering.darkAppearance = false;
        IslandDrawCache freshAgain;
        EXPECT_EQ(draw(hovering, kept), draw(hovering, freshAgain));
    }
}

TEST_F(IslandDrawing, ANewPulseRepaintsOnlyTheMovingPartsOfTheView)
{
    const IslandSample recording = sample("recording");
    IslandView view;
    view.setMetrics(it::floatingScreen());
    view.setState(recording.state);
    // Takes the preferred size from a rendered frame, so the view shows the island as the samples
    // do and the share of repainted area is realistic.
    view.resize(renderIsland(it::floatingScreen(), recording, true, 1).inputs.model.bounds.size().toSize());
    PaintRegions paints(view);
    view.show();
    // The first paint covers the view as it appears and has to be over before the list is cleared.
    // Otherwise it would be taken for the repaint caused by the pulse.
    ASSERT_TRUE(waitUntil([&] { return !paints.regions.empty(); }));
    paints.regions.clear();

    IslandView::Animation pulse = view.animation();
    // Picks a value at least 0.4 away from the current phase, whatever that is, so the view can't
    // skip the update as unchanged.
    pulse.pulsePhase = pulse.pulsePhase > 0.5 ? 0.1 : 0.9;
    view.setAnimation(pulse);
    ASSERT_TRUE(waitUntil([&] { return !paints.regions.empty(); }));
    // The floating recording island moves only its dot and its two level meters.
    qint64 repainted = 0;
    // The rectangles of a QRegion don't overlap, so their areas add up to the repainted area. The
    // bounding rectangle would be wrong here, as it would include the still space between the dot
    // and the meters.
    for (const QRect& r : paints.regions.front()) {
        repainted += qint64(r.width()) * r.height();
    }
    EXPECT_GT(repainted, 0);
    // Less than an eighth of the view may be repainted. For a view of 320 by 60 that would be
    // under 2400 of 19200 square points.
    EXPECT_LT(repainted, qint64(view.width()) * view.height() / 8);

    paints.regions.clear();
    // A copy of the same recording state with only its time text replaced. That text is in the
    // still layer, so the whole view has to be repainted.
    RecordingState later = std::get<RecordingState>(recording.state);
    later.elapsedText = QStringLiteral("00:08");
    view.setState(later);
    ASSERT_TRUE(waitUntil([&] { return !paints.regions.empty(); }));
    EXPECT_EQ(paints.regions.front().boundingRect(), view.rect()) << "a new time is a new frame";
}

TEST_F(IslandDrawing, LevelBarsKeepTheirBoundsAndTheStillHeights)
{
    const double base[4] = {0.58, 1.0, 0.82, 0.54};
    // Silence must leave low but visible bars at any wave time, between 2.6 and 0.26 * 11 = 2.86
    // points high. A negative level has to act like silence and not shrink them further.
    for (const double level : {0.0, -1.0}) {
        for (const double wave : {0.0, 0.4, 3.1}) {
            for (const QRectF& bar : liveLevelBars(level, 0, wave, false, 10, 20)) {
                EXPECT_GE(bar.height(), 2.6);
                EXPECT_LE(bar.height(), 0.26 * 11 + 1e-9);
            }
        }
    }
    // The wave time of 5 has no part in the expected heights, because the bars are still. They are
    // 11 * base * 0.8656, so about 5.52, 9.52, 7.81 and 5.14 points, with left edges at 10, 13.6,
    // 17.2 and 20.8.
    const auto still = liveLevelBars(1, 0.7, 5, true, 10, 20);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(still[size_t(i)].height(), 11 * std::min(1.0, base[i] * 0.8656), 1e-9) << i;
        EXPECT_EQ(still[size_t(i)].left(), 10 + 3.6 * i);
        // Tops sit on half points.
        EXPECT_EQ(std::fmod(still[size_t(i)].top() * 2, 1.0), 0.0);
    }
}

TEST_F(IslandDrawing, TheSelectedSpeedChipAloneCarriesTheGradient)
{
    const auto frame = renderIsland(it::floatingScreen(), sample("scrolling"), true, 4);
    const IslandViewModel& m = frame.inputs.model;
    // Works out the chip positions separately from the drawing, so the frame count and the flag
    // must agree with the sample's state for the probes to land on the chips.
    const auto layout = sizes().scrollingLayout(42, true, m.contentRect());
    const QColor body = pixelAt(frame.image, QPointF(m.bodyRect().left() + 4, m.bodyRect().center().y()));
    for (const auto& [speed, rect] : layout.speedChips) {
        SCOPED_TRACE(qPrintable(scrollSpeedLabel(speed)));
        const QColor left = pixelAt(frame.image, QPointF(rect.left() + 3, rect.center().y()));
        const QColor right = pixelAt(frame.image, QPointF(rect.right() - 3, rect.center().y()));
        if (speed == ScrollAutoSpeed::twice) {
            // Takes the largest difference in any one channel between the chip's two ends, so the
            // test depends on there being a gradient and not on its exact colours.
            const int spread = std::max({std::abs(left.red() - right.red()), std::abs(left.green() - right.green()),
                                         std::abs(left.blue() - right.blue())});
            EXPECT_GT(spread, 30);
        } else if (speed == ScrollAutoSpeed::fourTimes) {
            EXPECT_TRUE(near(left, over(foundation::withAlpha(Qt::white, 0.13), body))); // hovered: a tint only
        } else {
            EXPECT_TRUE(near(left, body));
        }
    }
}

TEST_F(IslandDrawing, TheActivityBarGrowsWithTheCapture)
{
    const struct {
        int frames, height;
        double fraction;
    } fractions[] = {{1, 400, 0.1}, {60, 0, 0.5}, {10, 16000, 0.5}, {120, 0, 1}, {900, 0, 1}, {0, 64000, 1}};
    for (const auto& f : fractions) {
        EXPECT_DOUBLE_EQ(scrollingActivityFraction(f.frames, f.height), f.fraction) << f.frames << " " << f.height;
    }
    // Drawn: one frame fills a 4.5-point round end (a tenth of 26 is less), sixty frames half the bar.
    for (const auto& [frames, filled] : {std::pair{1, 4.5}, std::pair{60, 13.0}}) {
        SCOPED_TRACE(frames);
        IslandSample s = sample("scrolling-paused");
        std::get<ScrollingState>(s.state).frames = frames;
        const auto frame = renderIsland(it::floatingScreen(), s, true, 4);
        // Uses the same frame count as the changed sample, so the bar is looked for where this
        // frame has it.
        const QRectF bar = sizes().scrollingLayout(frames, false, frame.inputs.model.contentRect()).activityBarRect;
        int coloured = 0;
        for (int x = int(bar.left() * 4); x < int(bar.right() * 4); ++x) {
            const QColor c = frame.image.pixelColor(x, int(bar.center().y() * 4));
            // Saturation tells the coloured fill from the greyish track. At 4 pixels a point, the
            // expected 4.5 and 13 points are about 18 and 52 coloured pixels.
            coloured += c.hsvSaturation() > 90 ? 1 : 0;
        }
        EXPECT_NEAR(coloured / 4.0, filled, 1.0);
    }
}

TEST_F(IslandDrawing, CountdownTextSitsCentredOnTheContent)
{
    const IslandSample s = sample("countdown");
    const auto frame = renderIsland(it::floatingScreen(), s, true, 4);
    const IslandViewModel& m = frame.inputs.model;
    const CountdownState& cd = std::get<CountdownState>(s.state);
    // Rebuilds the drawn text from the state. Its wording and font must match those of the
    // drawing, or the width t and the start worked out from it would be off.
    const QString text = foundation::localized(QStringLiteral("{0} 秒后{1}"), {cd.remaining, cd.actionText});
    const double t = sizes().textWidth(text, IslandFont::monoDigits(12, QFont::DemiBold));
    const double w1 = m.buttonRect(B::plain(B::countdownCaptureNow), sizes())->width();
    const double w2 = m.buttonRect(B::plain(B::countdownCancel), sizes())->width();
    const QRectF content = m.contentRect();
    // Centres the row of a 27-point lead, the text, a gap of 12, the first button, a gap of 6 and
    // the second, but starts it no less than 12 points into the content. For content from 0 to 300
    // and widths of 79, 60 and 40, the row is 224 wide, so x0 is 38 and the text starts at 65.
    const double x0 = std::max(content.left() + 12, roundPoint(content.center().x() - (27 + t + 12 + w1 + 6 + w2) / 2));
    // The digit's own columns: its ink is centred on the content's middle.
    const double digit =
        QFontMetricsF(IslandFont::monoDigits(12, QFont::DemiBold).font()).horizontalAdvance(QStringLiteral("3"));
    int top = frame.image.height();
    int bottom = -1;
    int left = frame.image.width();
    // Starts one point early to catch ink reaching left of the text's origin, and ends after one
    // digit, so the taller characters that follow can't shift the measured middle.
    for (int x = int((x0 + 26) * 4); x < int((x0 + 27 + digit) * 4); ++x) {
        for (int y = 0; y < frame.image.height(); ++y) {
            if (frame.image.pixelColor(x, y).red() > 170) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
        }
    }
    // If no bright pixel was found, bottom is still -1 and top is the image height, so this stops
    // the test before it measures nothing.
    ASSERT_GE(bottom, top);
    // Half of top + bottom + 1 is the middle in pixels, and a further division by 4 gives points,
    // hence 8. Rows 60 to 91 would give 152 / 8 = 19.
    EXPECT_NEAR((top + bottom + 1) / 8.0, content.center().y(), 0.75);
    EXPECT_NEAR(left / 4.0, x0 + 27, 1.5);
}

TEST_F(IslandDrawing, TextsFitTheirIslandInBothLanguages)
{
    const struct {
        const char* name;
        IslandGeometry screen;
    } screens[] = {{"floating", it::floatingScreen()},
                   {"notch", it::notchScreen()},
                   {"fallback", it::fallbackScreen()},
                   {"tall inset", it::tallInsetScreen()}};
    for (const bool english : {false, true}) {
        // The override selects the island's own labels, while the argument to islandSamples
        // selects the callers' texts. Both follow the same flag, so a frame never mixes the two
        // languages.
        foundation::overrideUILanguagesForTesting(english ? QStringList{QStringLiteral("en")}
                                                          : QStringList{QStringLiteral("zh-Hans")});
        for (const auto& screen : screens) {
            for (const IslandSample& s : it::islandSamples(english)) {
                for (const bool dark : {false, true}) {
                    SCOPED_TRACE(
                        QStringLiteral("%1 on %2, %3, %4")
                            .arg(s.name, QLatin1String(screen.name), dark ? "dark" : "light", english ? "en" : "zh")
                            .toStdString());
                    const auto frame = renderIsland(screen.screen, s, dark, 1);
                    // Samples meant to be too long must really be cut on every screen, or they
                    // would no longer exercise the shortening. Clipped lines are allowed for no
                    // sample.
                    if (s.truncates) {
                        EXPECT_GT(frame.truncatedLines, 0);
                    } else {
                        EXPECT_EQ(frame.truncatedLines, 0);
                    }
                    EXPECT_EQ(frame.clippedLines, 0);
                }
            }
        }
    }
}

TEST_F(IslandDrawing, SilhouetteShouldersGiveWayToTheCorners)
{
    // In the second case 30 + 15 doesn't fit a height of 20, so the corner drops to 4 and the
    // shoulder takes the other 16, which puts the left end at 18 - 16 = 2. In the first, 10 + 15
    // fits in 40 and both keep their size.
    const struct {
        double height, shoulder, corner;
        double left, cornerReach;
    } cases[] = {
        {40, 10, 15, 18 - 10, 15}, // room for both
        {20, 30, 15, 18 - 16, 4}, // shoulder wider than the height allows: corner 4, shoulder the rest
    };
    for (const auto& c : cases) {
        const QRectF rect(18, 0, 100, c.height);
        const QPainterPath path = islandSilhouettePath(rect, c.shoulder, c.corner);
        EXPECT_DOUBLE_EQ(path.boundingRect().left(), c.left);
        EXPECT_DOUBLE_EQ(path.boundingRect().top(), 0);
        // The bottom corner is cut by its radius: the corner point itself is outside.
        EXPECT_FALSE(path.contains(QPointF(rect.left() + c.cornerReach * 0.2, rect.bottom() - c.cornerReach * 0.2)));
        // Together with the check before it, this brackets the radius. For 15, the point 3 in and
        // 3 up is about 17 from the arc's centre and so outside, while x = 18 + 15 + 1 is past the
        // curve and must be inside.
        EXPECT_TRUE(path.contains(QPointF(rect.left() + c.cornerReach + 1, rect.bottom() - 1)));
    }
}

// The rulers and the loupe drawn into images: what a person sees, checked on pixels. The images
// are kept for a person to look at (support/KeptPictures.h says where).
#include "inspection/ColorLoupe.h"
#include "inspection/PixelSampler.h"
#include "inspection/PrecisionRulerOverlay.h"
#include "inspection/RulerDrawing.h"
#include "inspection/RulerOverlay.h"
#include "support/KeptPictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

using namespace vq;
using namespace vq::inspection;

namespace {

// A grey desktop with a white card, as the frozen screen under a ruler.
QImage desktop(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 96, 110));
    QPainter p(&image);
    p.fillRect(QRect(200, 150, 300, 200), Qt::white);
    return image;
}

void keep(const QImage& image, const QString& name)
{
    test::keepRendered(image, QStringLiteral("inspection/") + name + QStringLiteral(".png"));
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of image are within tolerance of colour.
int countNear(const QImage& image, QColor colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return n;
}

TEST(InspectionRendering, TheLoupeMagnifiesTheSampledPixelAndShowsItsValues)
{
    QImage still(20, 20, QImage::Format_ARGB32);
    still.fill(QColor(40, 40, 40));
    still.setPixelColor(10, 10, QColor(255, 128, 0));
    const PixelSampler sampler = PixelSampler::fromImage(still);
    QImage out(int(ColorLoupe::kDesignWidth), int(ColorLoupe::kDesignHeight), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(200, 210, 220));
    {
        QPainter p(&out);
        ColorLoupe::draw(p, sampler.color(10, 10), sampler.grid(10, 10));
    }
    keep(out, QStringLiteral("loupe"));
    const double cell = 92.0 / 7.0;
    // The centre cell is the sampled orange, its neighbours the dark grey; the swatch is orange.
    EXPECT_TRUE(near(out.pixelColor(int(28 + 3.5 * cell), int(8 + 3.5 * cell)), QColor(255, 128, 0)));
    EXPECT_TRUE(near(out.pixelColor(int(28 + 2.5 * cell), int(8 + 3.5 * cell)), QColor(40, 40, 40)));
    EXPECT_TRUE(near(out.pixelColor(19, 125), QColor(255, 128, 0)));
    // No sample: nothing drawn.
    QImage empty(out.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    {
        QPainter p(&empty);
        ColorLoupe::draw(p, std::nullopt, sampler.grid(10, 10));
    }
    EXPECT_EQ(empty.pixelColor(74, 50).alpha(), 0);
}

TEST(InspectionRendering, TheScreenRulerCrosshairDragAndSnappedBox)
{
    const QSize size(800, 500);
    PrecisionRulerOverlay pointer;
    pointer.scale = 2;
    pointer.pointer = QPointF(300, 200);
    pointer.snapGuideX = 200;
    QImage crosshair = desktop(size);
    {
        QPainter p(&crosshair);
        pointer.draw(p, QSizeF(size));
    }
    keep(crosshair, QStringLiteral("screen-ruler-pointer"));
    // The snap guide's cyan runs the full height at x = 200.
    EXPECT_TRUE(near(crosshair.pixelColor(200, 480), QColor(56, 216, 255), 60));

    PrecisionRulerOverlay drag;
    drag.scale = 1;
    drag.dragStart = QPointF(200, 150);
    drag.dragEnd = QPointF(500, 350);
    QImage dragged = desktop(size);
    {
        QPainter p(&dragged);
        drag.draw(p, QSizeF(size));
    }
    keep(dragged, QStringLiteral("screen-ruler-drag"));
    // The width and height labels are filled with the ruler blue.
    EXPECT_GT(countNear(dragged, rulerBlue()), 800);
    EXPECT_EQ(countNear(desktop(size), rulerBlue()), 0);

    PrecisionRulerOverlay snapped;
    snapped.scale = 2;
    snapped.snapMode = true;
    snapped.snapRect = QRectF(200, 150, 300, 200);
    snapped.pointer = QPointF(10, 10);
    QImage box = desktop(size);
    {
        QPainter p(&box);
        snapped.draw(p, QSizeF(size));
    }
    keep(box, QStringLiteral("screen-ruler-snapped"));
    EXPECT_GT(countNear(box, rulerPink()), 800);
    // No crosshair in snap mode: the pointer's lines are not drawn far from the box.
    EXPECT_EQ(box.pixelColor(10, 480), desktop(size).pixelColor(10, 480));
}

TEST(InspectionRendering, TheEditorRulerShowsItsSummaryOnlyWithAMeasurement)
{
    RulerOverlay overlay;
    overlay.resize(600, 400);
    overlay.a = QPointF(100, 100);
    overlay.b = QPointF(400, 250);
    QImage none(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    overlay.render(&none, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(none.pixelColor(250, 100).alpha(), 0);
    overlay.measurement = RulerMeasurement{300, 150, 335.4};
    QImage drawn(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(QColor(250, 250, 250));
    overlay.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    keep(drawn, QStringLiteral("editor-ruler"));
    EXPECT_GT(countNear(drawn, rulerBlue()), 800);
    // The summary pill sits 20 points under the box, dark.
    EXPECT_LT(drawn.pixelColor(250, 270).lightness(), 80);
}

} // namespace

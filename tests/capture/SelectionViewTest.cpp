#include "capture/selection/SelectionView.h"

#include "platform/FakeClock.h"
#include "platform/Services.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vq;

namespace {

QImage render(SelectionView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view.render(&painter);
    return image;
}

} // namespace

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

    EXPECT_EQ(image.pixelColor(300, 250), QColor(200, 200, 200));  // inside the hole
    const QColor dimmed = image.pixelColor(100, 450);
    EXPECT_NEAR(dimmed.red(), qRound(200 * 0.66), 2);  // black at 0.34 over the picture
    EXPECT_GE(image.pixelColor(200, 250).red(), 235);  // the white outline on the left edge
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


/*
 * Checks what a screen reader finds inside an IslandView through Qt's accessibility interfaces.
 * The view holds a colour and a measurement, and its list of accessible children is compared
 * before, during and after hovering. Pressing a child goes through its action interface and must
 * come back as the view's controlActivated signal, which the test counts.
 */
#include "island/IslandView.h"

#include "IslandDrawingSupport.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace vq::island;

// The inspector's close buttons are drawn as bare crosses: screen readers get them as buttons
// with a name, which press like a click.
TEST(IslandAccessible, InspectorCloseButtonsAreNamedButtonsThatPress)
{
    IslandInspectorData data;
    data.insertColor(vq::inspection::SampleColor::fromRGBA(0x34, 0x78, 0xF6));
    data.measurement = IslandMeasurement{320, 200, 377, 2};
    IslandView view;
    view.setMetrics(vq::island::test::floatingScreen());
    view.setState(data);
    // Sized for the hovered layout from the start, since nothing resizes a bare view here: the
    // close buttons' rectangles must fall inside it below.
    view.resize(view.sizes().preferredSize(view.metrics(), data, true, false).toSize());
    int clearedColours = 0, clearedMeasurements = 0;
    QObject::connect(&view, &IslandView::controlActivated, [&](const IslandButtonID& id) {
        // Counted by kind, so two presses that reached the same control would fail.
        clearedColours += id.kind == IslandButtonID::inspectorClearColor ? 1 : 0;
        clearedMeasurements += id.kind == IslandButtonID::inspectorClearMeasurement ? 1 : 0;
    });

    QAccessibleInterface* island = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->childCount(), 0); // the compact read-out has no controls

    view.setHovered(true);
    ASSERT_EQ(island->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* close = island->child(i);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->role(), QAccessible::Button);
        EXPECT_EQ(close->text(QAccessible::Name), QStringLiteral("关闭常驻数据"));
        EXPECT_EQ(island->indexOfChild(close), i);
        EXPECT_EQ(close->parent(), island);
        EXPECT_TRUE(QRect(view.mapToGlobal(QPoint(0, 0)), view.size()).contains(close->rect()));
        ASSERT_NE(close->actionInterface(), nullptr);
        close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(clearedColours, 1);
    EXPECT_EQ(clearedMeasurements, 1);

    // Fetched while the button exists: a client may still hold the interface once the control has
    // gone.
    QAccessibleInterface* gone = island->child(0);
    view.setHovered(false);
    EXPECT_EQ(island->childCount(), 0);
    EXPECT_FALSE(gone->isValid());
}

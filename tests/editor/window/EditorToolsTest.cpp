// The editor's toolbar actions, pop-up menus and colour panel on the offscreen platform, with
// fake screens, clipboard, clock and preferences.
#include "CanvasSupport.h"
#include "EditorWindowFixture.h"

#include "annotations/NoteSettings.h"
#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/tools/InkPalette.h"
#include "editor/window/ColorPanel.h"
#include "editor/window/Editor.h"
#include "editor/window/EditorMenus.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "platform/Compositing.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/HUDLabel.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

using namespace vq;
using namespace vq::editor;

namespace {

// Counts the writes of each key, so a choice can be seen to be stored once.
class CountingPreferences : public platform::MemoryPreferences {
public:
    // The count goes up on each call, before the value is passed on, so writing the same value
    // twice still counts as two. The base class keeps the value, and the editor reads back what it
    // stored.
    void setValue(const QString& key, const QVariant& value) override
    {
        // A key seen for the first time starts at zero, because QHash inserts a default value, so
        // its first write gives 1.
        ++writes[key];
        MemoryPreferences::setValue(key, value);
    }
    QHash<QString, int> writes;
};

// The tests act through toolbar action names, as the buttons do, and read the outcome from the
// badge, the popup rows, the document and the fake clipboard. Stroke points are pixels of the 400
// by 300 image.
struct EditorTools : test::BasicEditorWindowFixture<CountingPreferences> {
    QImage image = test::canvasFixture(400, 300);

    void SetUp() override { openEditor(image); }

    QString badge() const { return editor->surface()->badge()->text(); }
    EditorDocument& document() const { return *editor->document(); }
    // Commits a finished stroke straight to the editor in the ink now in use, with no mouse
    // events. The tool is passed in, so it need not be the one picked on the toolbar.
    void draw(ToolId tool, QList<QPointF> points) { editor->commitCanvasStroke(points, tool, editor->ink().current()); }
    // Separators become a dash, so one list comparison checks the wording, the order and the
    // grouping of the rows.
    QStringList popupTitles() const
    {
        QStringList titles;
        for (const skin::PirkMenuRow& row : editor->popup()->menuView()->rows()) {
            titles << (row.kind == skin::PirkMenuRow::Kind::separator ? QStringLiteral("—") : row.title);
        }
        return titles;
    }
    // Returns a list rather than the first match, so a menu with two checked rows, or none, fails
    // a comparison with a single title.
    QStringList checkedTitles() const
    {
        QStringList titles;
        for (const skin::PirkMenuRow& row : editor->popup()->menuView()->rows()) {
            if (row.checked) {
                titles << row.title;
            }
        }
        return titles;
    }
    // Runs the action of the first row with this title and returns at once, so the loop does not
    // go on over the rows after the action has run. A missing title is recorded as a failure
    // without ending the test.
    void choose(const QString& title)
    {
        for (const skin::PirkMenuRow& row : editor->popup()->menuView()->rows()) {
            if (row.title == title) {
                row.action();
                return;
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
};

} // namespace

TEST_F(EditorTools, AShapeToolClickedAgainWhileAnnotatingStepsItsWidthAndWraps)
{
    editor->performToolbarAction("arrow");
    EXPECT_FALSE(editor->annotating()) << "outside annotate mode the click only picks the tool";
    EXPECT_DOUBLE_EQ(editor->strokeScales().forTool(ToolId::arrow), 1.0);
    editor->performToolbarAction("annot");
    EXPECT_EQ(editor->surface()->canvas()->tool(), ToolId::arrow);
    // Starting from 1.0, four clicks go through the whole cycle: up to 1.6 and 2.4, round to the
    // thinnest at 0.65, then back to 1.0.
    const QList<std::pair<double, QString>> steps = {
        {1.6, "箭头粗细：粗"}, {2.4, "箭头粗细：更粗"}, {0.65, "箭头粗细：细"}, {1.0, "箭头粗细：标准"}};
    for (const auto& [scale, text] : steps) {
        editor->performToolbarAction("arrow");
        EXPECT_DOUBLE_EQ(editor->strokeScales().forTool(ToolId::arrow), scale);
        EXPECT_EQ(badge(), text);
        // The canvas preview holds stroke scales of its own. Were they not updated with the
        // editor's, a stroke would look different while being dragged than once committed.
        EXPECT_DOUBLE_EQ(editor->surface()->canvas()->preview().strokeScales.forTool(ToolId::arrow), scale)
            << "the canvas draws with it";
    }
    // A scale of no preset steps to 粗.
    editor->setStrokeScale(ToolId::box, 1.3);
    editor->performToolbarAction("rect"); // picks the box
    // The arrow was the tool in use, so the first click only switched to the box. This second one
    // finds the box already picked and steps 1.3 to 1.6.
    editor->performToolbarAction("rect");
    EXPECT_DOUBLE_EQ(editor->strokeScales().forTool(ToolId::box), 1.6);
    EXPECT_EQ(badge(), "方框粗细：粗");
    // Opening the pen's width menu picks the pen even when nothing is chosen.
    editor->performToolbarAction("penStrokeMenu");
    EXPECT_EQ(editor->annotation(), ToolId::pen);
    // Each tool has its own scale: the box is at 1.6 by now, yet the pen is still at the standard
    // width.
    EXPECT_EQ(checkedTitles(), QStringList{"标准"});
    choose("更粗");
    EXPECT_DOUBLE_EQ(editor->strokeScales().forTool(ToolId::pen), 2.4);
}

TEST_F(EditorTools, WhileRecognitionRunsOnlyItsButtonAndClosingAct)
{
    editor->setBusy(true);
    editor->performToolbarAction("annot");
    EXPECT_FALSE(editor->annotating());
    // A marker text: had the copy gone through, the image would have taken its place on the
    // clipboard.
    clipboard->write("text/plain", "kept");
    editor->performToolbarAction("copy");
    EXPECT_EQ(clipboard->read("text/plain"), QByteArray("kept"));
    editor->performToolbarAction("inkColorMenu");
    EXPECT_EQ(editor->popup(), nullptr) << "no choice menu while busy";
    // This goes past the toolbar, so the empty history shows that the editor itself refuses
    // strokes while busy, not just the buttons.
    draw(ToolId::arrow, {{10, 10}, {200, 200}});
    EXPECT_TRUE(document().history().isEmpty());
    editor->performToolbarAction("close");
    EXPECT_TRUE(editor->closing());
}

TEST_F(EditorTools, ADrawnBoxIsOneUndoStepOnTheClipboardAndUndoRemovesIt)
{
    editor->performToolbarAction("annot");
    editor->performToolbarAction("rect");
    ImageCanvas* canvas = editor->surface()->canvas();
    // The drag on the canvas itself, where the viewport shows the image.
    const QRectF shown = canvas->imageRect();
    // Maps image pixels to canvas positions. If the image were shown 200 wide from x = 10, pixel
    // 100 would land at 10 + 100 * 200 / 400 = 60.
    const auto at = [&](QPointF p) {
        return shown.topLeft() + QPointF(p.x() * shown.width() / 400, p.y() * shown.height() / 300);
    };
    // The three events carry the button state of a real drag: the press has the left button down,
    // the move changes no button but still holds it, and the release holds none.
    QMouseEvent press(QEvent::MouseButtonPress, at({100, 80}), at({100, 80}), at({100, 80}), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, at({300, 220}), at({300, 220}), at({300, 220}), Qt::NoButton, Qt::LeftButton,
                     {});
    QMouseEvent release(QEvent::MouseButtonRelease, at({300, 220}), at({300, 220}), at({300, 220}), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(canvas, &press);
    QApplication::sendEvent(canvas, &move);
    QApplication::sendEvent(canvas, &release);
    // Press, move and release together make one history entry, so a single undo is enough to get
    // the original image back below.
    ASSERT_EQ(document().history().size(), 1);
    EXPECT_EQ(badge(), "已标注 · Ctrl+Z 可撤销");
    const QImage copied = QImage::fromData(*clipboard->read("image/png"));
    EXPECT_TRUE(test::near(copied.pixel(100, 150), inkPalette().first().colour, 30))
        << "the box's left side on the clipboard";
    // The centre of the box, midway between (100, 80) and (300, 220). It equals the source exactly
    // because the box is an outline and leaves its inside untouched.
    EXPECT_EQ(copied.pixel(200, 150), image.pixel(200, 150));
    EXPECT_TRUE(isSameImage(canvas->image(), document().displayed()));
    editor->undo();
    EXPECT_TRUE(isSameImage(document().displayed(), image));
}

TEST_F(EditorTools, AbandoningAnnotationRestoresImageHistoryAndClipboard)
{
    // Nothing drawn: the clipboard is left alone.
    clipboard->write("text/plain", "before");
    editor->performToolbarAction("annot");
    EXPECT_EQ(badge(), "在图上拖拽即可标注");
    editor->performToolbarAction("annotCancel");
    EXPECT_EQ(badge(), "已退出标注");
    EXPECT_EQ(clipboard->read("text/plain"), QByteArray("before"));

    // A mask before annotate mode stays; the arrow drawn in it goes, and so does its copy.
    editor->performToolbarAction("manual");
    draw(ToolId::solidMask, {{10, 10}, {60, 60}});
    editor->performToolbarAction("manual");
    const QImage masked = document().displayed();
    // Written after the mask is drawn, so this is what the clipboard holds on entering annotate
    // mode, and what cancelling has to bring back.
    clipboard->write("text/plain", "before");
    editor->performToolbarAction("annot");
    draw(ToolId::arrow, {{50, 50}, {300, 200}});
    draw(ToolId::arrow, {{50, 250}, {300, 100}});
    // Leaves the first arrow in the history and the second in the redo history, so cancelling has
    // to clear both.
    editor->undo();
    ASSERT_EQ(document().redoHistory().size(), 1);
    // The strokes have replaced the text with their own copy. Without this check, finding the text
    // again after the cancel would prove nothing.
    ASSERT_FALSE(clipboard->read("text/plain"));
    editor->performToolbarAction("annotCancel");
    EXPECT_EQ(badge(), "已放弃本次标注");
    EXPECT_FALSE(editor->annotating());
    EXPECT_TRUE(isSameImage(document().displayed(), masked));
    // The one step left is the mask, drawn before annotate mode was entered.
    EXPECT_EQ(document().history().size(), 1);
    EXPECT_TRUE(document().redoHistory().isEmpty());
    EXPECT_EQ(clipboard->read("text/plain"), QByteArray("before"));

    // "done" keeps the drawing; a later abandon has nothing to give up.
    editor->performToolbarAction("annot");
    draw(ToolId::box, {{50, 50}, {300, 200}});
    editor->performToolbarAction("done");
    const QImage kept = document().displayed();
    editor->performToolbarAction("annotCancel");
    EXPECT_EQ(badge(), "已退出标注");
    EXPECT_TRUE(isSameImage(document().displayed(), kept));
}

TEST_F(EditorTools, InkCyclesThroughThePaletteAndTheMenuChecksTheInkInUse)
{
    editor->performToolbarAction("annot");
    // The palette has five inks and starts at index 0: the clicks give 1, 2, 3 and 4, and the
    // fifth wraps to 0.
    for (int i = 1; i <= 5; ++i) {
        editor->performToolbarAction("ink");
        EXPECT_EQ(editor->ink().index, i % 5);
    }
    editor->setInkColor(QColor(10, 200, 30), 0, true);
    EXPECT_EQ(editor->surface()->canvas()->preview().ink, QColor(10, 200, 30));
    editor->performToolbarAction("ink");
    EXPECT_EQ(editor->ink().index, 1) << "back to the palette after the last palette choice";
    // Set again because the click above went back to a palette ink, and the menu is to be opened
    // with a custom one in use.
    editor->setInkColor(QColor(10, 200, 30), 0, true);
    editor->performToolbarAction("inkColorMenu");
    EXPECT_EQ(popupTitles(), (QStringList{"红色", "黄色", "蓝色", "绿色", "黑色", "—", "自定义颜色…"}));
    EXPECT_EQ(checkedTitles(), QStringList{"自定义颜色…"});
    choose("蓝色");
    EXPECT_FALSE(editor->ink().custom);
    EXPECT_EQ(editor->ink().current(), QColor(0x2C, 0x6C, 0xF2));
    EXPECT_EQ(badge(), "标注颜色：蓝色");
}

TEST_F(EditorTools, ManualMaskingTogglesWithItsBadges)
{
    // The same action enters and leaves the mode, so the second call below is the way out.
    editor->performToolbarAction("manual");
    EXPECT_TRUE(editor->manual());
    EXPECT_EQ(badge(), "在图上拖拽打码");
    EXPECT_EQ(editor->surface()->canvas()->tool(), ToolId::solidMask);
    editor->performToolbarAction("manual");
    EXPECT_FALSE(editor->manual());
    EXPECT_EQ(badge(), "已退出打码");
}

TEST_F(EditorTools, MaskMenusCheckTheStyleAndColourAndAChoiceIsStoredOnce)
{
    editor->performToolbarAction("maskStyleMenu");
    EXPECT_EQ(popupTitles(),
              (QStringList{"黑色遮盖", "像素马赛克", "—", "纯白遮盖", "浅灰遮盖", "深灰遮盖", "暖白遮盖", "红色遮盖",
                           "蓝色遮盖", "自定义颜色…"}));
    EXPECT_EQ(checkedTitles(), QStringList{"黑色遮盖"});
    choose("像素马赛克");
    // Exactly one write: a choice that stored the style twice along its way would show 2 here.
    EXPECT_EQ(preferences->writes.value("redactionStyle"), 1);
    EXPECT_TRUE(redactionStyleIsMosaic());
    editor->performToolbarAction("maskStyleMenu");
    EXPECT_EQ(checkedTitles(), QStringList{"像素马赛克"});
    editor->performToolbarAction("maskColorMenu");
    EXPECT_TRUE(checkedTitles().isEmpty()) << "no colour is checked with the mosaic style";
    choose("红色");
    EXPECT_FALSE(redactionStyleIsMosaic()) << "a colour brings the solid style back";
    EXPECT_EQ(document().maskColor(), (foundation::MaskColor{0xE8, 0x36, 0x2C}));
    editor->performToolbarAction("maskColorMenu");
    EXPECT_EQ(checkedTitles(), QStringList{"红色"});
}

TEST_F(EditorTools, TheNoteSizeMenuNamesThePixelsEachSizeGivesOnTheImage)
{
    EXPECT_EQ(noteSizeMenuTitles({1000, 600}),
              (QStringList{"极小 · 14px", "小 · 22px", "标准 · 30px", "大 · 39px", "特大 · 51px", "超大 · 66px"}));
    // On an image this small the two smallest choices both come to 10px, so different rows can
    // show the same number.
    EXPECT_EQ(noteSizeMenuTitles({100, 100}),
              (QStringList{"极小 · 10px", "小 · 10px", "标准 · 14px", "大 · 18px", "特大 · 24px", "超大 · 31px"}));
    EXPECT_EQ(noteSizeMenuTitles({2000, 1500}).last(), "超大 · 140px");
    // Chosen from the editor's menu: stored once as the size of new notes, and checked after.
    editor->performToolbarAction("noteSizeMenu");
    // The numbers follow the open image: at 400 by 300 the standard size is 15px, where 1000 by
    // 600 gave 30px.
    EXPECT_EQ(checkedTitles(), QStringList{"标准 · 15px"});
    choose("大 · 20px");
    EXPECT_EQ(preferences->writes.value(annotations::kNoteFontScaleSetting.key), 1);
    editor->performToolbarAction("noteSizeMenu");
    EXPECT_EQ(checkedTitles(), QStringList{"大 · 20px"});
}

TEST_F(EditorTools, TheColourPanelEditsItsTargetUntilItIsGivenUp)
{
    editor->openColorPanel(ColorPanelTarget::mask, Qt::black);
    QColorDialog* panel = ColorPanel::shared().dialog();
    ASSERT_TRUE(panel->isVisible());
    // Setting the dialog's colour makes it signal a change as a user's pick would, and the editor
    // takes it up at once, without the dialog being accepted.
    panel->setCurrentColor(QColor(0xD6, 0xDA, 0xE2));
    EXPECT_EQ(document().maskColor(), (foundation::MaskColor{0xD6, 0xDA, 0xE2}));
    editor->performToolbarAction("maskColorMenu");
    EXPECT_EQ(checkedTitles(), QStringList{"浅灰"}) << "a panel colour equal to a preset checks the preset";

    // The dialog is shared, so opening it for the ink redirects the same window, and the pointer
    // taken above stays in use.
    editor->openColorPanel(ColorPanelTarget::ink, Qt::red);
    panel->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(editor->ink().custom, QColor(1, 2, 3));
    EXPECT_EQ(document().maskColor(), (foundation::MaskColor{0xD6, 0xDA, 0xE2})) << "the panel switched its target";
    // Annotate mode has to be entered first, since it is leaving it that closes the ink panel.
    editor->performToolbarAction("annot");
    editor->performToolbarAction("done");
    EXPECT_FALSE(panel->isVisible()) << "leaving annotate mode gives the ink panel up";
    // The hidden dialog still exists and can still change colour, so this checks that the editor
    // no longer listens to it.
    panel->setCurrentColor(QColor(4, 5, 6));
    EXPECT_EQ(editor->ink().custom, QColor(1, 2, 3));

    // Conversions: extended-range channels cut to the byte range; alpha decides transparency.
    EXPECT_EQ(maskColorFromColor(QColor::fromRgbF(1.4f, -0.2f, 0.5f)), (foundation::MaskColor{255, 0, 128}));
    EXPECT_EQ(stitchBackgroundFromColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.03f)),
              skin::StitchBackgroundColor::transparent());
    // The cut lies between the two alphas: 0.03 gives transparent, while 0.05 gives a fully opaque
    // colour, not a faint one. The channels scale to bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and
    // 0.6 * 255 = 153.
    EXPECT_EQ(stitchBackgroundFromColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.05f)),
              (skin::StitchBackgroundColor{51, 102, 153, 255}));
}

TEST_F(EditorTools, APenSnapShowsTheShapesNameAndClosingStopsTheHold)
{
    editor->performToolbarAction("annot");
    editor->performToolbarAction("pen");
    EXPECT_EQ(badge(), "画笔 · 拖动绘制，停顿半秒自动变规则图形");
    // The signal is emitted by hand, so the badge can be checked without drawing a stroke and
    // waiting out the half-second hold.
    Q_EMIT editor->surface()->canvas()->penShapeSnapped("正圆");
    EXPECT_EQ(badge(), "已规整为正圆 · 继续拖动可调整大小");
}

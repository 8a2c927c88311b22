/*
 * Drives the inline shortcut editor inside a real menu view. The constructor starts a manager,
 * builds the editing host on it and hands the host to the view, which makes fields for the rows.
 * The test then records a combination as a user would, by clicking a field's button and giving the
 * host a key event. It reads the outcome back from the host's binding text and from the view's
 * hint.
 */
#include "ShortcutFixture.h"
#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/InlineShortcutField.h"
#include "app/shortcuts/MenuShortcutEditing.h"
#include "skin/menu/PirkMenuView.h"

#include <QApplication>
#include <QKeyEvent>

using namespace vq;
using namespace vq::app;
using namespace vq::app::test;

// The status menu's shortcut rows: a menu view hosts the real inline editor over the manager.
class MenuShortcutEditingTest : public ShortcutFixture {
protected:
    MenuShortcutEditingTest()
    {
        makeManager().start();
        auto host = std::make_unique<MenuShortcutEditing>(*manager);
        // Taken before the move below gives the host to the view, so this pointer is valid only
        // while the view lives.
        editing = host.get();
        // Feedback events raised while recording end in this empty function, so the test plays
        // nothing.
        editing->editor().setFeedbackPlayer([](foundation::FeedbackEvent) {});
        skin::PirkMenuRows rows;
        for (int i = 0; i < 2; ++i) {
            rows.append(skin::PirkMenuRow::shortcutRow(QStringLiteral("动作 %1").arg(i), i, QString(), [] {}));
        }
        // 42 lies past the last binding place, 8, so the view has to show a row for which the host
        // has no binding.
        rows.append(skin::PirkMenuRow::shortcutRow(QStringLiteral("超出范围"), 42, QStringLiteral("?"), [] {}));
        view = std::make_unique<skin::PirkMenuView>(rows, true, false, std::move(host));
        view->show();
    }
    // Ends the host, which works on the manager, before the base class destroys that manager.
    ~MenuShortcutEditingTest() override { view.reset(); }

    MenuShortcutEditing* editing = nullptr;
    std::unique_ptr<skin::PirkMenuView> view;
};

TEST_F(MenuShortcutEditingTest, RowsGetFieldsShowingTheBindingsAndARecordedComboReachesTheMenu)
{
    ASSERT_NE(view->shortcutField(0), nullptr);
    ASSERT_NE(view->shortcutField(1), nullptr);
    EXPECT_EQ(view->shortcutField(42), nullptr); // outside the manager's bindings: a plain row
    EXPECT_EQ(editing->bindingCount(), kShortcutActionCount);
    EXPECT_EQ(editing->bindingText(0), std::optional<QString>("Ctrl+Alt+S"));
    EXPECT_EQ(editing->bindingText(99), std::nullopt);

    bool bindingsChanged = false;
    QObject::connect(editing, &skin::MenuShortcutHost::bindingsChanged, [&] { bindingsChanged = true; });
    auto* field = qobject_cast<InlineShortcutField*>(view->shortcutField(1));
    ASSERT_NE(field, nullptr);
    field->button()->click();
    ASSERT_TRUE(editing->isRecording());

    // Row 1 starts on Ctrl+Alt+L. Ctrl+Alt+K belongs to none of the nine defaults, so the save
    // meets no duplicate.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(editing->handleKeyDown(press));
    EXPECT_FALSE(editing->isRecording());
    EXPECT_TRUE(bindingsChanged);
    EXPECT_EQ(editing->bindingText(1), std::optional<QString>("Ctrl+Alt+K"));
    EXPECT_FALSE(view->shortcutHint().isEmpty()); // the saved combination is announced in the menu
    EXPECT_FALSE(view->shortcutHintError());
}

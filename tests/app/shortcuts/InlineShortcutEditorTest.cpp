/*
 * Drives the inline shortcut editor with clicks and key events and checks what follows in the
 * manager, the fields, the hint line and the sounds. A click on a field starts recording and
 * pauses the hot keys; a typed key then saves, clears, cancels or is refused, and a refusal keeps
 * the recording open. Once recording ends, the hot keys are registered again. Two tests at the end
 * need no editor: one reads the button's colours from a rendered image, the other measures the
 * clash message in each language.
 */
#include "ShortcutFixture.h"

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/InlineShortcutEditor.h"
#include "app/shortcuts/InlineShortcutField.h"
#include "app/shortcuts/ShortcutResetButton.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/menu/MenuLayout.h"

#include <QAction>
#include <QFontMetricsF>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace vq;
using namespace vq::app;
using namespace vq::app::test;

namespace {
// The Qt form of Ctrl+Alt, for the events that are typed. Saved bindings and the fake hot keys use
// kCtrlAlt instead, so the two cannot be exchanged.
constexpr Qt::KeyboardModifiers kCtrlAltQt = Qt::ControlModifier | Qt::AltModifier;
} // namespace

// A menu stand-in with the nine fields, an editor on a started manager, and what the editor
// reported: the hint line and the sounds.
class InlineShortcutEditorTest : public ShortcutFixture {
protected:
    InlineShortcutEditorTest()
    {
        // The manager is started before the editor is made, so the default hot keys are already
        // registered when a test begins to record.
        makeManager().start();
        editor = std::make_unique<InlineShortcutEditor>(*manager);
        editor->setFeedbackPlayer([this](foundation::FeedbackEvent f) { sounds.append(f); });
        // The connection has no receiver object, so it lasts as long as the editor and writes into
        // this fixture until then.
        QObject::connect(editor.get(), &InlineShortcutEditor::statusChanged, [this](const QString& text, bool error) {
            status = text;
            statusIsError = error;
        });
        for (int i = 0; i < kShortcutActionCount; ++i) {
            auto* field = editor->createField(*shortcutActionAt(i), true, false, &menu);
            // Fields stand 30 apart, the ninth at 10 + 30 * 8 = 250, which is inside the menu's
            // height of 300.
            field->move(10, 10 + 30 * i);
            fields.append(field);
        }
        menu.resize(200, 300);
        menu.show();
        // Without an active window focusWidget() would be null, and typed keys would go to the
        // menu instead of the recording field.
        QApplication::setActiveWindow(&menu);
    }
    // The editor goes first. Left to the order of the members, it would outlive status and sounds,
    // which its callbacks write to.
    ~InlineShortcutEditorTest() override { editor.reset(); }

    InlineShortcutButton* button(int i) { return fields[i]->button(); }
    // Sends a key press to the focused widget, as the keyboard would.
    bool type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        // Falls back to the menu when nothing has the focus, as after a recording that gave it up.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &menu;
        // Qt offers a key as ShortcutOverride before the actual press, so that a widget can claim
        // it ahead of a shortcut. Both events are sent in that order.
        QKeyEvent shortcutOverride(QEvent::ShortcutOverride, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &shortcutOverride);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
        // Tells whether the press was taken, which lets a test see that a key was swallowed even
        // when nothing else changed.
        return press.isAccepted();
    }
    void release(int key)
    {
        // Has no fallback like the one for presses, so some widget must hold the focus when this
        // is called.
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }

    QWidget menu;
    std::unique_ptr<InlineShortcutEditor> editor;
    QList<InlineShortcutField*> fields;
    QString status;
    bool statusIsError = false;
    QList<foundation::FeedbackEvent> sounds;
};

TEST_F(InlineShortcutEditorTest, ClickingStartsRecordingAndClickingAgainCancels)
{
    button(2)->click();
    EXPECT_TRUE(button(2)->isRecording());
    EXPECT_EQ(button(2)->text(), foundation::localized("按组合…"));
    EXPECT_TRUE(manager->isPaused());
    // Pausing gives up every registration, so a combination pressed while recording cannot set off
    // its own action.
    EXPECT_TRUE(hotKeys.registrations().isEmpty());
    EXPECT_EQ(status, foundation::localized("按组合 · Esc取消 · Delete清除"));
    EXPECT_FALSE(statusIsError);

    // Another field takes over; the hot keys stay paused.
    button(4)->click();
    EXPECT_FALSE(button(2)->isRecording());
    EXPECT_TRUE(button(4)->isRecording());
    EXPECT_TRUE(manager->isPaused());

    button(4)->click();
    EXPECT_FALSE(editor->isRecording());
    EXPECT_FALSE(manager->isPaused());
    EXPECT_EQ(hotKeys.registrations().size(), kShortcutActionCount);
    EXPECT_EQ(status, QString());
    // One tap for each field that starts recording and toggleOff for the cancel. Moving from field
    // 2 to field 4 adds no cancel sound for field 2.
    EXPECT_EQ(sounds,
              (QList<foundation::FeedbackEvent>{foundation::FeedbackEvent::tap, foundation::FeedbackEvent::tap,
                                                foundation::FeedbackEvent::toggleOff}));
    EXPECT_EQ(button(4)->text(), "Ctrl+Alt+R");
}

TEST_F(InlineShortcutEditorTest, ATypedCombinationIsSavedGrabbedAndGuarded)
{
    button(0)->click();
    EXPECT_TRUE(type(Qt::Key_Control, Qt::ControlModifier)); // a modifier alone waits for the key
    EXPECT_TRUE(editor->isRecording());
    // Marks key 40, which is K, as physically down, so that saving it leaves the manager with a
    // key to wait for.
    hotKeys.setKeyDown(40, true);
    EXPECT_TRUE(type(Qt::Key_K, kCtrlAltQt));

    EXPECT_FALSE(editor->isRecording());
    EXPECT_EQ(manager->bindings()[0], ShortcutBinding({40, kCtrlAlt}));
    EXPECT_EQ(button(0)->text(), "Ctrl+Alt+K");
    EXPECT_EQ(status, foundation::localized("已保存：{0}", {"Ctrl+Alt+K"}));
    EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::toggleOn);
    EXPECT_FALSE(manager->isPaused());
    EXPECT_TRUE(stored().has_value());
    // Only the changed field offers a reset. isVisibleTo asks about visibility within the menu,
    // whether or not the menu itself is on screen.
    EXPECT_TRUE(fields[0]->resetButton()->isVisibleTo(&menu));
    EXPECT_FALSE(fields[1]->resetButton()->isVisibleTo(&menu));

    // The keys are still down: hot keys wait until K comes up.
    EXPECT_EQ(manager->capturedKey(), std::optional<quint16>(40));
    release(Qt::Key_K);
    EXPECT_FALSE(manager->ignoresHotKeys());
}

TEST_F(InlineShortcutEditorTest, EscCancelsDeleteClearsAndModifiedOnesAreCombinations)
{
    button(1)->click();
    type(Qt::Key_Escape);
    EXPECT_FALSE(editor->isRecording());
    EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::toggleOff);

    // The second pass starts from a field that is already empty and has to give the same result as
    // the first.
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        button(1)->click();
        type(key);
        EXPECT_FALSE(editor->isRecording());
        EXPECT_FALSE(manager->bindings()[1].has_value());
        EXPECT_EQ(button(1)->text(), foundation::localized("设置"));
        EXPECT_EQ(status, foundation::localized("快捷键已清除"));
        EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::discard);
        // Clearing saves no combination, so there is no key whose release the hot keys would have
        // to wait for.
        EXPECT_FALSE(manager->capturedKey().has_value());
    }

    // Ctrl+Backspace is a combination to save, not a clear.
    button(1)->click();
    type(Qt::Key_Backspace, Qt::ControlModifier);
    // Backspace is key code 51, the same key that cleared the field when pressed without a
    // modifier.
    EXPECT_EQ(manager->bindings()[1], ShortcutBinding({51, platform::keymod::control}));

    // Shift+Esc is not a cancel: refused with the modifier message, recording goes on.
    button(1)->click();
    type(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(editor->isRecording());
    EXPECT_TRUE(statusIsError);
    EXPECT_EQ(status, foundation::localized("组合不可用，请换一个"));
    EXPECT_EQ(button(1)->toolTip(), foundation::localized("请至少同时按住 Ctrl、Alt 或 Super；不能只用字母或 Shift。"));
    EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::failure);
}

TEST_F(InlineShortcutEditorTest, CtrlQWhileRecordingReachesTheFieldNotTheProgram)
{
    int quits = 0;
    QAction quit(&menu);
    quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit.setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(&quit, &QAction::triggered, [&] { ++quits; });
    menu.addAction(&quit);

    button(3)->click();
    type(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 0);
    // Ctrl+Q is refused as a common application command, and the field goes on waiting for another
    // combination.
    EXPECT_TRUE(editor->isRecording());
    EXPECT_EQ(button(3)->toolTip(), foundation::localized("{0} 是常用应用操作，请选择其他组合。", {"Ctrl+Q"}));
    // A repeat of a held key is swallowed without a verdict.
    sounds.clear();
    // The last argument marks the event as a repeat. It is accepted, and the emptied list shows
    // that the refusal sound is not played again for as long as the key is held.
    EXPECT_TRUE(type(Qt::Key_Q, Qt::ControlModifier, true));
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(InlineShortcutEditorTest, ACombinationThatCannotBeUsedKeepsRecordingAndTheOldSet)
{
    hotKeys.holdElsewhere(40, kCtrlAlt);
    button(0)->click();
    // Recording takes the keyboard: the other program's Ctrl+Alt+K does not fire, the key
    // reaches the field and the refused grab is reported.
    ASSERT_EQ(hotKeys.interceptingWindow(), menu.windowHandle());
    hotKeys.press(40, kCtrlAlt);
    EXPECT_EQ(hotKeys.pressesTakenElsewhere(), 0);
    type(Qt::Key_K, kCtrlAltQt);
    EXPECT_TRUE(editor->isRecording());
    EXPECT_EQ(hotKeys.interceptingWindow(), menu.windowHandle());
    EXPECT_TRUE(manager->isPaused());
    // The failed attempt to register Ctrl+Alt+K leaves nothing behind: recording continues, so the
    // hot keys stay paused.
    EXPECT_TRUE(hotKeys.registrations().isEmpty());
    EXPECT_EQ(status, foundation::localized("组合被占用，请换一个"));
    EXPECT_TRUE(statusIsError);
    EXPECT_TRUE(button(0)->toolTip().startsWith(
        foundation::localized("{0}的快捷键无法注册，可能被系统或其他应用占用。\n", {shortcutActionTitles()[0]})));
    EXPECT_EQ(manager->bindings(), defaultShortcutBindings());

    type(Qt::Key_L, kCtrlAltQt); // scrolling capture's combination
    EXPECT_EQ(
        status,
        foundation::localized("已用于「{0}」，请换一个", {shortcutActionTitles()[1]})); // names the action holding it
    EXPECT_TRUE(editor->isRecording());
    // Neither refused combination was written to the preferences, so a restart would still find
    // the defaults.
    EXPECT_FALSE(stored().has_value());

    type(Qt::Key_Escape);
    EXPECT_EQ(hotKeys.interceptingWindow(), nullptr); // the keyboard is given back
    // With recording over, the same press goes to the other program again and is counted there: 0
    // before, 1 now.
    hotKeys.press(40, kCtrlAlt);
    EXPECT_EQ(hotKeys.pressesTakenElsewhere(), 1);
}

TEST_F(InlineShortcutEditorTest, RecordingWorksWhenTheKeyboardCannotBeTaken)
{
    // Taking the keyboard is a help and not a condition. The typed events still reach the focused
    // field, so the combination is saved as usual.
    hotKeys.setKeyboardTakenElsewhere(true);
    button(0)->click();
    EXPECT_EQ(hotKeys.interceptingWindow(), nullptr);
    type(Qt::Key_K, kCtrlAltQt);
    EXPECT_EQ(status, foundation::localized("已保存：{0}", {"Ctrl+Alt+K"}));
}

TEST_F(InlineShortcutEditorTest, HidingTheMenuStopsRecordingSilently)
{
    button(5)->click();
    // Drops the sound of the click, so an empty list afterwards means that hiding the menu made
    // none.
    sounds.clear();
    menu.hide();
    EXPECT_FALSE(editor->isRecording());
    EXPECT_FALSE(manager->isPaused());
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(status, QString());
}

TEST_F(InlineShortcutEditorTest, ResetPutsTheDefaultBackOrKeepsTheSetWhenItCannot)
{
    button(0)->click();
    type(Qt::Key_K, kCtrlAltQt);
    fields[0]->resetButton()->click();
    EXPECT_EQ(manager->bindings(), defaultShortcutBindings());
    EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::undo);
    EXPECT_EQ(status, foundation::localized("已恢复：{0}", {"Ctrl+Alt+S"}));
    EXPECT_FALSE(fields[0]->resetButton()->isVisibleTo(&menu));

    // Area capture moved to Ctrl+Alt+K, and its default now used by timed capture.
    button(0)->click();
    type(Qt::Key_K, kCtrlAltQt);
    // K is released so that the hold on the saved key ends before the next field is recorded.
    release(Qt::Key_K);
    button(7)->click();
    // Ctrl+Alt+S is free at this point, since area capture has moved to K; that is what blocks the
    // reset below.
    type(Qt::Key_S, kCtrlAltQt);
    const ShortcutBindings before = manager->bindings();
    // Called directly instead of through the reset button. The default is taken by action 7, so
    // the whole set stays as it was and all nine hot keys are registered again.
    editor->restoreDefault(ShortcutAction::areaCapture);
    EXPECT_EQ(manager->bindings(), before);
    EXPECT_FALSE(manager->isPaused());
    EXPECT_EQ(hotKeys.registrations().size(), kShortcutActionCount);
    EXPECT_EQ(status, foundation::localized("默认组合被占用，设置未变"));
    EXPECT_TRUE(statusIsError);
    EXPECT_EQ(sounds.last(), foundation::FeedbackEvent::failure);
}

TEST_F(InlineShortcutEditorTest, ButtonsShowConflictsAndTheirAccessibleTexts)
{
    hotKeys.holdElsewhere(8, kCtrlAlt);
    // The combination was occupied after the manager had registered its keys. Pausing and resuming
    // registers them anew, which is when the conflict comes to light.
    manager->pause();
    manager->resume();
    EXPECT_TRUE(button(3)->isConflicted());
    EXPECT_EQ(button(3)->text(), "Ctrl+Alt+C");
    EXPECT_EQ(button(3)->accessibleDescription(), foundation::localized("快捷键冲突"));
    EXPECT_EQ(button(3)->toolTip(), foundation::localized("此快捷键被系统或其他应用占用，请点击重新设置。"));
    EXPECT_EQ(button(2)->accessibleDescription(), "Ctrl+Alt+F");
    EXPECT_EQ(button(2)->accessibleName(), foundation::localized("修改{0}快捷键", {shortcutActionTitles()[2]}));
    EXPECT_EQ(button(2)->objectName(), "vorquell-inline-shortcut-2");
    // While recording, the description gives the state in place of the combination.
    button(2)->click();
    EXPECT_EQ(button(2)->accessibleDescription(), foundation::localized("正在录入"));
}

TEST(InlineShortcutButtonLook, RecordingIsTintedBlueAndAConflictRed)
{
    // Renders a single button on white and returns one pixel of its fill, halfway down its height
    // of 24. No editor or manager takes part.
    auto tint = [](bool recording, bool conflicted) {
        InlineShortcutButton button(ShortcutAction::areaCapture, ShortcutBinding{1, kCtrlAlt}, true);
        button.resize(86, 24);
        button.setRecording(recording);
        button.setConflicted(conflicted);
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        button.render(&image);
        return image.pixelColor(4, 12); // inside the shape, clear of the right-aligned title
    };
    const QColor normal = tint(false, false), recording = tint(true, false), conflicted = tint(false, true);
    // The comparisons use the distance between channels and not exact colours, so the shades may
    // change as long as the tint stays clear and the normal fill nearly grey.
    EXPECT_GT(recording.blue() - recording.red(), 20);
    EXPECT_GT(conflicted.red() - conflicted.blue(), 20);
    EXPECT_LT(std::abs(normal.red() - normal.blue()), 4);
    EXPECT_LT(normal.value(), 255); // the light fill still shows on white
}

// The clash message names the action holding the combination and is read whole in the menu's
// header, in every language, whichever action it names.
TEST(ShortcutClashMessage, FitsTheMenuHeaderInEveryLanguage)
{
    // The width of one header line in a menu 304 wide; the text below has to wrap within it.
    const double width = skin::menuHeaderLineWidth(304, true, std::nullopt);
    for (const char* language : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        for (const char* title : {"框选截图", "滚动长截图", "全屏截图", "屏幕吸色", "选区录屏", "屏幕像素标尺",
                                  "静默展示架", "定时截图", "全屏录屏"}) {
            // The title is translated first and then put into the translated sentence, so both
            // parts are in the language under test.
            const QString text = foundation::localized(QStringLiteral("已用于「{0}」，请换一个"),
                                                       {foundation::localized(QString::fromUtf8(title))});
            EXPECT_TRUE(text.contains(foundation::localized(QString::fromUtf8(title)))) << language;
            // The point size is chosen for this text, width and height of 42, so a long message
            // may come out smaller.
            const double points = skin::menuHintPoints(text, width, 42);
            // The rectangle is 1000 high, far more than needed, so the result is the full height
            // of the wrapped text and not one limited by the box.
            const QRectF needed = QFontMetricsF(skin::interfaceFont(points))
                                      .boundingRect(QRectF(0, 0, width, 1000), Qt::AlignLeft | Qt::TextWordWrap, text);
            EXPECT_LE(needed.height(), 42) << language << ": " << text.toStdString();
        }
    }
    // No fixture lifts the override for this test, so it is done here before other tests run.
    foundation::overrideUILanguagesForTesting(std::nullopt);
}

/*
 * Checks the value side of shortcuts without a manager: how a key code and modifier mask become
 * text, which combinations are accepted and with what message, and how a Qt key event becomes a
 * binding. Most tests are tables of cases run through one loop. Expected texts go through the same
 * localization call as the code under test, so those cases hold in any interface language. The
 * language test replaces the language for the whole process and has to put it back.
 */
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutBinding.h"
#include "app/shortcuts/ShortcutKeyNames.h"
#include "app/shortcuts/ShortcutValidation.h"
#include "foundation/Localized.h"
#include "platform/KeyCodes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;
namespace keymod = vq::platform::keymod;

namespace {
// The constants keep the names option and command, while the display text shows them as Alt and
// Super.
constexpr quint32 ctrl = keymod::control, alt = keymod::option, shift = keymod::shift, super = keymod::command;

} // namespace

TEST(ShortcutActions, DefaultsAreCtrlAltWithTheActionLetters)
{
    // Joining the texts checks the order of the actions as well as their letters: place 0 is S and
    // place 8 is V.
    QStringList shown;
    for (const auto& b : defaultShortcutBindings()) {
        ASSERT_TRUE(b.has_value());
        EXPECT_TRUE(b->validationMessage().isEmpty()) << b->displayText().toStdString();
        shown << b->displayText();
    }
    EXPECT_EQ(shown.join(' '),
              "Ctrl+Alt+S Ctrl+Alt+L Ctrl+Alt+F Ctrl+Alt+C Ctrl+Alt+R Ctrl+Alt+M Ctrl+Alt+P Ctrl+Alt+T Ctrl+Alt+V");
    EXPECT_EQ(shortcutActionTitles().size(), kShortcutActionCount);
    EXPECT_EQ(shortcutActionTitles()[0], foundation::localized("框选截图"));
    EXPECT_EQ(shortcutActionTitles()[8], foundation::localized("全屏录屏"));
}

TEST(ShortcutBinding, DisplayTextNamesModifiersInFixedOrderThenTheKey)
{
    // Modifiers are shown as Ctrl, Alt, Shift, Super whatever order the mask was written in. The
    // keypad digits can't be computed from the code: 82 is 0 and 89 is 7, but 8 is 91, because 90
    // is skipped. A code without a name, such as 64, is shown by its number.
    const struct {
        ShortcutBinding binding;
        QString text;
    } cases[] = {
        {{1, ctrl | alt}, "Ctrl+Alt+S"},
        {{12, super | shift | alt | ctrl}, "Ctrl+Alt+Shift+Super+Q"},
        {{96, 0}, "F5"},
        {{116, shift}, "Shift+Page Up"},
        {{123, ctrl | alt}, QString("Ctrl+Alt+") + QChar(0x2190)},
        {{27, ctrl}, QString("Ctrl+") + QChar(0x2212)},
        {{49, ctrl | alt}, "Ctrl+Alt+" + foundation::localized("空格")},
        {{82, ctrl}, "Ctrl+" + foundation::localized("数字{0}", {0})},
        {{89, ctrl}, "Ctrl+" + foundation::localized("数字{0}", {7})},
        {{91, ctrl}, "Ctrl+" + foundation::localized("数字{0}", {8})},
        {{92, ctrl}, "Ctrl+" + foundation::localized("数字{0}", {9})},
        {{51, super}, "Super+Backspace"},
        {{64, ctrl}, "Ctrl+" + foundation::localized("按键{0}", {"64"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding.displayText(), c.text) << c.text.toStdString();
    }
}

TEST(ShortcutKeyNames, EveryNameableKeyCanBeGrabbedAndMatchesTheListedSet)
{
    // A named key without a keysym could be recorded but not registered, so the name table may
    // hold no such key.
    for (auto it = shortcutKeyNames().cbegin(); it != shortcutKeyNames().cend(); ++it) {
        EXPECT_TRUE(platform::keysymForKeyCode(it.key()).has_value()) << it.key();
    }
    // These codes must stay out of the table; validation refuses a key without a name, as the case
    // of 64 further down shows.
    for (quint16 absent : {10, 52, 54, 55, 56, 58, 59, 64, 79, 80, 90, 114}) {
        EXPECT_FALSE(shortcutKeyNames().contains(absent)) << absent;
    }
    // The keys that need no modifier are named, and pass the check alone as no letter does.
    for (quint16 key : modifierFreeShortcutKeys()) {
        EXPECT_TRUE(shortcutKeyNames().contains(key)) << key;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument in two.
        EXPECT_TRUE((ShortcutBinding{key, 0}.validationMessage().isEmpty())) << key;
    }
    // Key 1 is the letter S; alone it would take a plain letter away from typing.
    EXPECT_FALSE((ShortcutBinding{1, 0}.validationMessage().isEmpty()));
}

TEST(ShortcutKeyNames, FollowTheInterfaceLanguageWhenItChanges)
{
    // One binding is used across both switches, so its text has to be looked up on each call and
    // can't be fixed when the binding is made.
    const ShortcutBinding space{49, platform::keymod::option};
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("zh-Hans")});
    EXPECT_EQ(space.displayText(), QStringLiteral("Alt+空格"));
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});
    EXPECT_EQ(space.displayText(), QStringLiteral("Alt+Space"));
    // Removes the override, which would otherwise stay in force for later tests in the same
    // process.
    foundation::overrideUILanguagesForTesting(std::nullopt);
}

TEST(ShortcutBinding, ValidationAppliesTheRulesInOrder)
{
    // The three fixed messages, in the order in which their rules are applied: key, modifier bits,
    // then the need for a modifier.
    const QString unknownKey = foundation::localized("请使用字母、数字、方向键或功能键。");
    const QString badModifiers = foundation::localized("不支持这组修饰键。");
    const QString needsModifier = foundation::localized("请至少同时按住 Ctrl、Alt 或 Super；不能只用字母或 Shift。");
    // These two messages name the combination itself, so the expected text is built from the
    // binding of each case.
    auto system = [](const ShortcutBinding& b) {
        return foundation::localized("{0} 是常用系统操作，请选择其他组合。", {b.displayText()});
    };
    auto application = [](const ShortcutBinding& b) {
        return foundation::localized("{0} 是常用应用操作，请选择其他组合。", {b.displayText()});
    };
    // A case that breaks two rules shows which comes first: 64 with 0x10000 gets the key message.
    // Key code 0 is the letter A, not an absent key. Reserved combinations match on the exact
    // modifiers: Ctrl+Super+Q is refused as a system operation, yet Ctrl+Alt+Super+Q passes, and
    // Ctrl+Alt+F1 is refused while the same with Shift passes.
    const struct {
        ShortcutBinding binding;
        QString message;
    } cases[] = {
        {{64, ctrl | alt}, unknownKey}, // F17 is not in the table, modifiers or not
        {{64, 0x10000}, unknownKey}, // the key rule comes before the modifier rule
        {{1, ctrl | 0x20000}, badModifiers}, // caps lock or another flag left in the mask
        {{0, shift}, needsModifier}, // Shift+A
        {{0, 0}, needsModifier},
        {{96, 0}, {}}, // F5 alone
        {{96, shift}, {}}, // Shift+F5
        {{12, ctrl}, application({12, ctrl})}, // Ctrl+Q: the editing shortcuts are Ctrl ones
        {{9, ctrl}, application({9, ctrl})},
        {{46, ctrl}, application({46, ctrl})},
        {{1, super}, {}}, // Super+S is not an application shortcut here
        {{12, ctrl | alt}, {}},
        {{12, shift | super}, system({12, shift | super})},
        {{12, ctrl | alt | super}, {}},
        {{12, ctrl | super}, system({12, ctrl | super})},
        {{48, super}, system({48, super})},
        {{49, ctrl}, system({49, ctrl})},
        {{49, ctrl | alt}, system({49, ctrl | alt})},
        {{53, alt | super}, system({53, alt | super})},
        {{123, ctrl}, system({123, ctrl})},
        {{126, ctrl}, system({126, ctrl})},
        {{123, ctrl | alt}, {}},
        {{51, super}, {}},
        {{51, ctrl}, {}},
        // Linux's own: console switching and ending the X session.
        {{122, ctrl | alt}, system({122, ctrl | alt})}, // Ctrl+Alt+F1
        {{111, ctrl | alt}, system({111, ctrl | alt})}, // Ctrl+Alt+F12
        {{105, ctrl | alt}, {}}, // F13 switches nothing
        {{122, ctrl | alt | shift}, {}},
        {{51, ctrl | alt}, system({51, ctrl | alt})}, // Ctrl+Alt+Backspace
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding.validationMessage(), c.message) << c.binding.displayText().toStdString();
    }
}

TEST(ShortcutSetValidation, NamesTheActionOfTheFirstProblem)
{
    ShortcutBindings set = defaultShortcutBindings();
    EXPECT_EQ(shortcutSetValidationMessage(set), QString());

    // Eight entries are too few and ten, just below, are too many; the set must hold exactly one
    // entry for each action.
    EXPECT_EQ(shortcutSetValidationMessage(set.mid(0, 8)), foundation::localized("快捷键配置不完整。"));
    EXPECT_EQ(shortcutSetValidationMessage(set + ShortcutBindings{std::nullopt}),
              foundation::localized("快捷键配置不完整。"));

    // Nine empty entries are valid: an action may have no shortcut, and empty entries don't count
    // as duplicates of each other.
    ShortcutBindings allEmpty(kShortcutActionCount);
    EXPECT_EQ(shortcutSetValidationMessage(allEmpty), QString());

    // A problem within one entry is reported as the action's title, a full-width colon and the
    // entry's own message.
    ShortcutBindings extraBit = set;
    extraBit[0] = ShortcutBinding{1, ctrl | alt | 0x4000};
    EXPECT_EQ(shortcutSetValidationMessage(extraBit),
              shortcutActionTitles()[0] + QChar(0xFF1A) + foundation::localized("不支持这组修饰键。"));

    ShortcutBindings duplicate = set;
    // The message names the later place first: the clash is found at place 5, which repeats place
    // 2.
    duplicate[5] = duplicate[2]; // both full-screen capture and the ruler on Ctrl+Alt+F
    EXPECT_EQ(shortcutSetValidationMessage(duplicate),
              foundation::localized("{0}与{1}重复使用 {2}。",
                                    {shortcutActionTitles()[5], shortcutActionTitles()[2], "Ctrl+Alt+F"}));
}

TEST(ShortcutBinding, FromKeyEventKeepsThePhysicalKeyAndFourModifiers)
{
    // The keypad flag picks the key and is then dropped: Key_1 gives 83 with it and 18 without.
    // Backtab becomes the Tab key, 48, with Shift kept. F20 has no code here, so the unknown code
    // is returned, but its modifiers survive.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        ShortcutBinding expected;
    } cases[] = {
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, {1, ctrl | alt}},
        {Qt::Key_Q, Qt::MetaModifier | Qt::ShiftModifier, {12, super | shift}},
        {Qt::Key_F5, Qt::NoModifier, {96, 0}},
        {Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier, {48, shift | ctrl}},
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, {83, ctrl}}, // keypad flag dropped
        {Qt::Key_1, Qt::ControlModifier, {18, ctrl}},
        {Qt::Key_Enter, Qt::KeypadModifier, {76, 0}},
        {Qt::Key_Delete, Qt::NoModifier, {117, 0}},
        {Qt::Key_Backspace, Qt::NoModifier, {51, 0}},
        {Qt::Key_F20, Qt::ControlModifier, {platform::kUnknownKeyCode, ctrl}},
    };
    for (const auto& c : cases) {
        // Built without native key codes, so the mapping has just the Qt key and modifiers to go
        // by.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        const ShortcutBinding b = ShortcutBinding::fromKeyEvent(event);
        EXPECT_EQ(b.keyCode, c.expected.keyCode) << c.key;
        EXPECT_EQ(b.modifiers, c.expected.modifiers) << c.key;
    }
}

/*
 * Exercises a floating panel in two ways: by reading the flags and attributes it carries before
 * and after switching, and by sending key clicks through a real, active window. For the key tests
 * a fixture puts a plain control and a text field inside the panel and hangs recording hooks on
 * it. A hook's return value says whether the key is swallowed, so comparing the hook's lists with
 * what the control or field received shows who was asked first. The recorded lists grow through a
 * test unless it clears them.
 */
#include "skin/FloatingWindow.h"

#include "SkinTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vq::skin;

namespace {

// A focusable control that takes the keys it is told to take and lets the others through.
class Control : public QWidget {
public:
    explicit Control(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> seen;
    // Keys to accept. A key not listed is recorded in `seen` and then ignored, which makes Qt pass
    // the event on to the parent widget.
    QList<int> takes;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Control) {
            return; // the modifier's own press, sent before a combination
        }
        seen.append(event->key());
        // Decides where the event goes next: with `takes` holding only A, a press of B is recorded
        // here, left unaccepted and delivered again to the window.
        event->setAccepted(takes.contains(event->key()));
    }
};

class FloatingWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        auto* layout = new QVBoxLayout(&window);
        // Control and field belong to the window through their parent, so the fixture holds plain
        // pointers and must not delete them.
        control = new Control(&window);
        field = new QLineEdit(&window);
        layout->addWidget(control);
        layout->addWidget(field);
        window.onKey = [this](QKeyEvent* e) {
            // Ctrl+Z arrives as a press of Ctrl followed by Z. Without this the modifier would
            // land in `keys` and break the checks that expect the list to be empty.
            if (e->key() == Qt::Key_Control) {
                return false;
            }
            keys.append(e->key());
            // True swallows the key. It is recorded either way, so `keys` counts offers and not
            // only the keys that were taken.
            return consume.contains(e->key());
        };
        window.onKeyUp = [this](QKeyEvent* e) {
            ups.append(e->key());
            return consume.contains(e->key());
        };
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. If activation fails, the fatal assertion leaves
        // SetUp and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control->setFocus();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The click goes to the native window and not to a widget, so Qt picks the receiver from
        // the current focus, as it does for real typing. Each click is a press and a release.
        QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
    }

    FloatingWindow window;
    Control* control = nullptr;
    QLineEdit* field = nullptr;
    // Keys offered to onKey, keys offered to onKeyUp, and the keys both hooks answer with true.
    QList<int> keys, ups, consume;
};

} // namespace

TEST(FloatingWindow, SwitchingClickThroughAndNonActivatingKeepsAShownPanelInPlace)
{
    FloatingWindow window;
    window.setGeometry(120, 80, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* native = window.windowHandle();
    const QRect frame = window.geometry();
    // The two switches are driven in opposite directions. The first pass only turns click-through
    // on, as the panel starts out activating; each later pass flips both at once.
    for (const bool on : {true, false, true, false}) {
        window.setClickThrough(on);
        window.setNonActivating(!on);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowHandle(), native); // the same native window, still shown
        EXPECT_TRUE(native->isVisible());
        EXPECT_EQ(window.geometry(), frame);
        // The state lives in the native window, in the widget's own flags and in a widget
        // attribute; all three have to agree after a switch.
        EXPECT_EQ(native->flags().testFlag(Qt::WindowTransparentForInput), on);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowTransparentForInput), on);
        EXPECT_EQ(window.testAttribute(Qt::WA_TransparentForMouseEvents), on);
        EXPECT_EQ(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus), !on);
        EXPECT_EQ(window.testAttribute(Qt::WA_ShowWithoutActivating), !on);
        // Qt::Tool is made of several bits and testFlag wants them all, so this catches a switch
        // that damages the window type while changing another flag.
        EXPECT_TRUE(native->flags().testFlag(Qt::Tool));
    }

    // Switched before the panel is first shown: its native window is made that way.
    FloatingWindow later;
    later.setClickThrough(true);
    later.setNonActivating(true);
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    EXPECT_TRUE(later.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(later.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(FloatingWindow, IsAFramelessToolPanelThatNeverQuitsTheProgram)
{
    FloatingWindow window;
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt leaves a window without this attribute out of account when it decides whether the last
    // window has closed.
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(FloatingWindow::canBecomeKeyWindow());
    EXPECT_FALSE(FloatingWindow::canBecomeMainWindow());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    window.setNonActivating(true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    window.setClickThrough(true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
}

TEST_F(FloatingWindowKeys, OnKeySeesKeysBeforeTheFocusedControl)
{
    consume = {Qt::Key_Escape};
    press(Qt::Key_Escape);
    EXPECT_EQ(keys, QList<int>{Qt::Key_Escape});
    EXPECT_TRUE(control->seen.isEmpty()); // swallowed
    // The release is reported separately through onKeyUp, even though the press was swallowed.
    EXPECT_EQ(ups, QList<int>{Qt::Key_Escape});

    // Declined and taken by the control: offered once.
    keys.clear();
    control->takes = {Qt::Key_A};
    press(Qt::Key_A);
    EXPECT_EQ(keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(control->seen, QList<int>{Qt::Key_A});

    // Declined and left by the control: offered a second time at the window.
    keys.clear();
    press(Qt::Key_B);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_B, Qt::Key_B}));
    // `seen` was not cleared, so it still starts with the A from the step before.
    EXPECT_EQ(control->seen, (QList<int>{Qt::Key_A, Qt::Key_B}));
}

TEST_F(FloatingWindowKeys, ATextFieldGetsTypedKeysFirst)
{
    field->setFocus();
    // A is on the swallow list on purpose: onKey would take it if asked, so an empty `keys` proves
    // the field came first.
    consume = {Qt::Key_A, Qt::Key_Escape};
    press(Qt::Key_A);
    EXPECT_EQ(field->text(), "a");
    EXPECT_TRUE(keys.isEmpty());
    // Keys the field leaves alone still reach onKey when they fall through to the window.
    press(Qt::Key_Escape);
    EXPECT_EQ(keys, QList<int>{Qt::Key_Escape});
    field->setReadOnly(true); // a read-only field takes no typing
    keys.clear();
    press(Qt::Key_A);
    EXPECT_EQ(keys, QList<int>{Qt::Key_A});
    // Still the one "a" typed earlier: the second press was swallowed by onKey.
    EXPECT_EQ(field->text(), "a");
}

TEST_F(FloatingWindowKeys, KeyEquivalentsComeBeforeShortcutsAndCanSwallowThem)
{
    int undo = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &window);
    // With this context the shortcut does not depend on which widget has the focus.
    shortcut.setContext(Qt::ApplicationShortcut);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++undo; });
    QList<int> equivalents;
    // Captured by reference, so changing it later changes the answer of the hook already
    // installed.
    bool take = true;
    window.onKeyEquivalent = [&](QKeyEvent* e) {
        equivalents.append(e->key());
        return take;
    };

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(equivalents, QList<int>{Qt::Key_Z});
    EXPECT_EQ(undo, 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(control->seen.isEmpty());

    take = false;
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(equivalents.size(), 2);
    // Once the hook declines, the same combination goes on to the shortcut, which fires for the
    // first time.
    EXPECT_EQ(undo, 1);

    // Plain keys are not key equivalents.
    press(Qt::Key_Z);
    EXPECT_EQ(equivalents.size(), 2);
    // Just one Z, from the plain press: the first Ctrl+Z was swallowed by the hook and the second
    // used up by the shortcut.
    EXPECT_EQ(control->seen, QList<int>{Qt::Key_Z});
}

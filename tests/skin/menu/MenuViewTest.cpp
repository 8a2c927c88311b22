/*
 * Drives a PirkMenuView directly, with no popup around it, and checks what clicks, menu keys and
 * header content lead to. Tests build rows, pass them to makeView() and act on the resulting
 * buttons, switches or shortcut fields. The effects are then read from separate records: log for
 * the order of closing and actions, the fixture for sounds, and a fake host for shortcut activity.
 * The header tests also count or capture calls that the view makes back into the row's provider.
 */
#include "menu/MenuTestSupport.h"
#include "skin/menu/MenuRecentButton.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuToggleSwitch.h"
#include "skin/menu/PirkMenuView.h"

#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vq;
using namespace vq::skin;

namespace {

// The shortcut side as the menu sees it: nine actions, fields that are plain buttons.
class FakeShortcutHost : public MenuShortcutHost {
public:
    int bindingCount() const override { return 9; }
    // Ownership goes to parent. The index is noted once at creation and again at each click, so
    // created shows which rows got a field and begun which fields were activated.
    QWidget* createField(int index, bool, bool besideSwitch, QWidget* parent) override
    {
        auto* field = new QPushButton(parent);
        field->setFixedSize(besideSwitch ? 96 : 110, 24);
        field->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(field, &QPushButton::clicked, [this, index] { begun.append(index); });
        created.append(index);
        return field;
    }
    std::optional<QString> bindingText(int index) const override
    {
        return index == 0 ? std::optional<QString>("Ctrl+Alt+S") : std::nullopt;
    }
    bool isRecording() const override { return recording; }
    // Claims every key while recording is set and none otherwise.
    bool handleKeyDown(const QKeyEvent&) override { return recording; }
    void handleKeyUp(const QKeyEvent&) override {}
    // One entry is added per call, so a test can check both how often the view cancels and whether
    // it asked for a sound.
    void cancel(bool playSound) override
    {
        cancels.append(playSound);
        recording = false;
    }
    void refreshFields() override { ++refreshes; }

    bool recording = false;
    QList<int> created;
    QList<int> begun;
    QList<bool> cancels;
    int refreshes = 0;
};

// What a host saw, kept where a menu that releases the host cannot take it along.
struct HostTrace {
    QList<int> created;
    bool released = false;
};

class TracedShortcutHost : public FakeShortcutHost {
public:
    explicit TracedShortcutHost(std::shared_ptr<HostTrace> trace) : m_trace(std::move(trace)) {}
    // A derived destructor body runs before the base's members are destroyed, so created is still
    // intact when it is copied out.
    ~TracedShortcutHost() override
    {
        m_trace->created = created;
        m_trace->released = true;
    }

private:
    std::shared_ptr<HostTrace> m_trace;
};

struct Recorder {
    QStringList events;
    // The closure holds a copy of the text but only a pointer to this recorder, so the recorder
    // must outlive each row and callback that uses it.
    std::function<void()> note(QString what)
    {
        return [this, what] { events.append(what); };
    }
};

class MenuViewTest : public ::testing::Test {
protected:
    // Outlives the views, which are locals of the test bodies, so the fake services are still
    // installed while a view is being destroyed.
    test::MenuFixture fixture;
    Recorder log;

    // Leaving modern unset gives the modern look in a menu that is not compact, as the header
    // tests show; passing false selects the classic one.
    std::unique_ptr<PirkMenuView> makeView(PirkMenuRows rows, bool compact = false, std::optional<bool> modern = {},
                                           std::unique_ptr<MenuShortcutHost> host = {})
    {
        auto view = std::make_unique<PirkMenuView>(std::move(rows), true, compact, std::move(host), modern);
        // Closing only writes to the log, so the view stays usable after a chosen command and one
        // test can click several rows in turn.
        view->closeMenu = log.note("close");
        return view;
    }
    // Matches the current title, so a toggle renamed by its refresh is no longer found under the
    // old one. With duplicates the first wins; callers use the result unchecked, so the title has
    // to be present.
    MenuRowButton* buttonTitled(PirkMenuView& view, const QString& title)
    {
        for (MenuRowButton* button : view.buttons()) {
            if (button->row().title == title) {
                return button;
            }
        }
        return nullptr;
    }
};

} // namespace

// The "copy" action raises the request count through playOther() and no tap follows, while
// "silent" leaves the count alone and gets one. That makes the count, not the presence of an
// action, the thing that decides about the tap.
TEST_F(MenuViewTest, ChoosingACommandClosesFirstAndTapsOnlyWithoutOtherFeedback)
{
    auto view = makeView({
        PirkMenuRow::command("silent", log.note("silent")),
        PirkMenuRow::command("copy",
                             [this] {
                                 log.events.append("copy");
                                 fixture.playOther();
                             }),
        PirkMenuRow::command("bare", {}),
    });
    buttonTitled(*view, "silent")->click();
    EXPECT_EQ(log.events, (QStringList{"close", "silent"}));
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});

    // Only the sounds are cleared. The log keeps growing to close, silent, close, copy, close,
    // which is why the check for "bare" looks at its last entry.
    fixture.clearSounds();
    buttonTitled(*view, "copy")->click();
    EXPECT_TRUE(fixture.sounds().isEmpty());

    buttonTitled(*view, "bare")->click(); // no action: still closes and taps
    EXPECT_EQ(log.events.last(), "close");
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});
}

// Here closeMenu tears the view down in the middle of the click, since closing comes before the
// action and the tap. The rest of the click must therefore not depend on anything teardown() gives
// up.
TEST_F(MenuViewTest, ARowWhoseActionTearsTheMenuDownStillTaps)
{
    std::unique_ptr<PirkMenuView> view;
    view = makeView({PirkMenuRow::command("quit", [] {})});
    view->closeMenu = [&view] { view->teardown(); };
    view->buttons().first()->click();
    EXPECT_TRUE(view->isTornDown());
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});
}

// The provider returns no rows, yet the signal is still emitted: whether there is anything to open
// is left to the receiver. The empty log shows that closeMenu was not called.
TEST_F(MenuViewTest, SubmenuRowTapsAndAsksWithoutClosing)
{
    auto view = makeView({PirkMenuRow::submenuRow("more", [] { return PirkMenuRows{}; })});
    MenuRowButton* asked = nullptr;
    QObject::connect(view.get(), &PirkMenuView::submenuRequested, [&](MenuRowButton* b) { asked = b; });
    view->buttons().first()->click();
    EXPECT_EQ(asked, view->buttons().first());
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::tap});
}

// Three outcomes of a flip are compared. The refresh of "refused" keeps answering false, so its
// switch falls back without a sound; "free" has no refresh and keeps what the click set; "renamed"
// reports the new value together with new texts.
TEST_F(MenuViewTest, ToggleRowsFollowTheirRefreshAndSoundOnlyOnChange)
{
    bool setting = false;
    PirkMenuRow refused = PirkMenuRow::switchRow(
        "refused", "h", false, [] {},
        [] {
            return PirkMenuRow::ToggleState{false, "refused", "h"};
        });
    PirkMenuRow free = PirkMenuRow::switchRow("free", "h", false, [&] { setting = !setting; });
    PirkMenuRow renamed = PirkMenuRow::switchRow(
        "renamed", "h", false, [&] { setting = !setting; },
        [&] {
            return PirkMenuRow::ToggleState{setting, "now on", "new help"};
        });
    renamed.symbolForState = [](bool on) { return on ? QString("camera") : QString("trash"); };
    int headerCalls = 0;
    auto view = makeView({PirkMenuRow::header([&] {
                              ++headerCalls;
                              return MenuHeaderContent{};
                          }),
                          refused, free, renamed});
    // The header's provider runs once while the view is built, and again after a flip, even one
    // that was refused.
    EXPECT_EQ(headerCalls, 1);

    MenuRowButton* refusedButton = buttonTitled(*view, "refused");
    refusedButton->click(); // a click on the row flips the switch first
    EXPECT_FALSE(view->switchOf(refusedButton)->isOn());
    EXPECT_TRUE(fixture.sounds().isEmpty());
    EXPECT_EQ(headerCalls, 2);

    MenuRowButton* freeButton = buttonTitled(*view, "free");
    // The switch and its row are two ways to the same flip: this click turns it on, the later
    // click on the row turns it off.
    view->switchOf(freeButton)->click();
    EXPECT_TRUE(view->switchOf(freeButton)->isOn());
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::toggleOn});
    freeButton->click();
    EXPECT_EQ(fixture.sounds().last(), MenuSound::toggleOff);

    // Both rows share setting. The two clicks on "free" took it from false to true and back, so
    // this click makes it true and symbolForState picks "camera".
    MenuRowButton* renamedButton = buttonTitled(*view, "renamed");
    renamedButton->click();
    EXPECT_EQ(renamedButton->row().title, "now on");
    EXPECT_EQ(renamedButton->toolTip(), "new help");
    EXPECT_EQ(renamedButton->row().symbol, "camera");
    EXPECT_EQ(view->switchOf(renamedButton)->accessibleName(), "now on");
    EXPECT_TRUE(log.events.isEmpty()); // switches keep the menu open
}

// Both ways in are tried, the switch itself and the row around it, so the row's disabled flag has
// to hold for each of them.
TEST_F(MenuViewTest, ADisabledToggleRowsSwitchDoesNotAct)
{
    int runs = 0;
    PirkMenuRow row = PirkMenuRow::switchRow("off", "h", false, [&] { ++runs; });
    row.disabled = true;
    auto view = makeView({row});
    MenuToggleSwitch* toggle = view->switchOf(view->buttons().first());
    EXPECT_FALSE(toggle->isEnabled());
    toggle->click();
    view->buttons().first()->click();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(fixture.sounds().isEmpty());
}

// With "b" disabled the highlight can rest only on "a" and "c". It goes to "c" by Up, wraps to "a"
// by Down, passes over "b" to "c" by Down, and returns to "a" by Up, where choose runs the
// command.
TEST_F(MenuViewTest, KeyboardWrapsSkipsDisabledRowsAndOpensSubmenus)
{
    PirkMenuRow disabled = PirkMenuRow::command("b", log.note("b"));
    disabled.disabled = true;
    auto view = makeView({PirkMenuRow::command("a", log.note("a")), disabled,
                          PirkMenuRow::submenuRow("c", [] { return PirkMenuRows{PirkMenuRow::command("x", {})}; })});
    MenuRowButton* asked = nullptr;
    QObject::connect(view.get(), &PirkMenuView::submenuRequested, [&](MenuRowButton* b) { asked = b; });

    EXPECT_FALSE(view->handleKeyDown(MenuKey::choose)); // nothing highlighted: passed on
    EXPECT_TRUE(view->handleKeyDown(MenuKey::up)); // none highlighted: the last
    EXPECT_EQ(view->highlighted()->row().title, "c");
    EXPECT_TRUE(view->handleKeyDown(MenuKey::right));
    EXPECT_EQ(asked, view->highlighted());
    view->handleKeyDown(MenuKey::down); // wraps to the first
    EXPECT_EQ(view->highlighted()->row().title, "a");
    // Cleared so that the next check cannot be met by the request already made for "c".
    asked = nullptr;
    EXPECT_TRUE(view->handleKeyDown(MenuKey::right)); // no submenu: consumed, nothing opens
    EXPECT_EQ(asked, nullptr);
    view->handleKeyDown(MenuKey::down); // skips the disabled row
    EXPECT_EQ(view->highlighted()->row().title, "c");
    view->handleKeyDown(MenuKey::up);
    EXPECT_TRUE(view->handleKeyDown(MenuKey::choose));
    EXPECT_EQ(log.events, (QStringList{"close", "a"}));
    EXPECT_FALSE(view->handleKeyDown(MenuKey::other));
    EXPECT_FALSE(view->buttons()[1]->isHot());
}

TEST_F(MenuViewTest, ShortcutFieldsOnlyInNonCompactMenusWithAHostAndAValidIndex)
{
    // The fake reports nine bindings, so valid indices run from 0 to 8 and 9 is the first one
    // beyond them.
    const PirkMenuRows rows{PirkMenuRow::shortcutRow("area", 0, "Ctrl+Alt+S", {}),
                            PirkMenuRow::shortcutRow("beyond", 9, "Ctrl+Alt+Q", {})};
    auto host = std::make_unique<FakeShortcutHost>();
    // The view takes the host over, so this pointer is good only while the view keeps it. It is
    // read once more after teardown(), which therefore has to cancel the host without destroying
    // it.
    FakeShortcutHost* fake = host.get();
    auto view = makeView(rows, false, {}, std::move(host));
    EXPECT_EQ(fake->created, QList<int>{0});
    MenuRowButton* area = view->buttons()[0];
    EXPECT_TRUE(area->hasEditableShortcut());
    EXPECT_FALSE(view->buttons()[1]->hasEditableShortcut());
    EXPECT_EQ(area->accessibleName(), QStringLiteral("area， Ctrl+Alt+S"));
    // The field (reset button and combination) ends where the combination field ends.
    const QRect field = view->shortcutField(0)->geometry();
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the true edge, 18
    // points short of the view's.
    EXPECT_EQ(field.right() + 1, view->width() - 18);
    EXPECT_EQ(field.top(), area->geometry().top() + 4);

    // Return on a focused field starts recording; while recording every key is the editor's.
    view->show();
    view->shortcutField(0)->setFocus();
    EXPECT_TRUE(view->handleKeyDown(MenuKey::choose));
    EXPECT_EQ(fake->begun, QList<int>{0});
    // Set by hand, because a click on the fake's field only notes the index and starts no
    // recording.
    fake->recording = true;
    // The same key is refused when nothing records, as the keyboard test shows.
    EXPECT_TRUE(view->handleKeyDown(MenuKey::other));

    // A compact menu makes no fields and lets the host go at once.
    auto trace = std::make_shared<HostTrace>();
    auto compact = makeView(rows, true, {}, std::make_unique<TracedShortcutHost>(trace));
    EXPECT_TRUE(trace->released);
    EXPECT_TRUE(trace->created.isEmpty());
    EXPECT_EQ(compact->shortcutHost(), nullptr);

    view->teardown();
    // One cancel, with playSound false: tearing the menu down asks the host for no sound.
    EXPECT_EQ(fake->cancels, QList<bool>{false});
}

// The fake never disables the button it hands back, so the disabled state has to come from the
// view.
TEST_F(MenuViewTest, ADisabledShortcutRowHasADisabledField)
{
    PirkMenuRow row = PirkMenuRow::shortcutRow("area", 0, "Ctrl+Alt+S", {});
    row.disabled = true;
    auto view = makeView({row}, false, {}, std::make_unique<FakeShortcutHost>());
    EXPECT_FALSE(view->shortcutField(0)->isEnabled());
}

TEST_F(MenuViewTest, ModernHeaderShowsStatusAndRecentButton)
{
    // The negative size cannot come from a real button, so a later 72 by 48 proves that openRecent
    // was given a frame.
    QRectF opened(-1, -1, -1, -1);
    MenuHeaderContent content;
    content.statusText = "3 on the shelf";
    content.recentThumbnail = QImage(40, 30, QImage::Format_ARGB32_Premultiplied);
    content.openRecent = [&](QRectF frame) {
        log.events.append("open");
        opened = frame;
    };
    auto view = makeView({PirkMenuRow::header([&] { return content; }), PirkMenuRow::command("a", {})}, false, {},
                         std::make_unique<FakeShortcutHost>());
    ASSERT_NE(view->headerRecentButton(), nullptr);
    // In a view 304 points wide the button starts at 304 - 72 - 16 = 216 and ends at 288, 16 short
    // of the right edge.
    EXPECT_EQ(view->headerRecentButton()->geometry(), QRect(304 - 72 - 16, 12, 72, 48));
    EXPECT_EQ(view->headerStatusView()->accessibleName(), "3 on the shelf");
    EXPECT_EQ(view->headerSecondLine(), "3 on the shelf");

    // A hint replaces the status line and hides the button; an empty hint brings it back.
    view->show();
    // The test emits the signal itself, as the fake host never does. The second argument is what
    // shortcutHintError() then returns.
    Q_EMIT view->shortcutHost()->statusChanged("按组合", true);
    EXPECT_TRUE(view->headerRecentButton()->isHidden());
    EXPECT_EQ(view->headerSecondLine(), "按组合");
    EXPECT_TRUE(view->shortcutHintError());
    Q_EMIT view->shortcutHost()->statusChanged("", false);
    EXPECT_FALSE(view->headerRecentButton()->isHidden());

    // Return on the focused recent button opens the capture, not the highlighted row.
    view->handleKeyDown(MenuKey::down);
    // The Down before this highlighted "a", so choose has two candidates and focus must win. Had
    // the row been chosen, the log would hold "close" alone and the sound would be a tap.
    view->headerRecentButton()->setFocus();
    view->handleKeyDown(MenuKey::choose);
    EXPECT_EQ(log.events, (QStringList{"close", "open"}));
    EXPECT_EQ(fixture.sounds(), QList<MenuSound>{MenuSound::toolSelect});
    // Only the size is compared, since the position depends on where the window system placed the
    // view.
    EXPECT_EQ(opened.size(), QSizeF(72, 48)); // the button's frame on the screen
}

// Counting the provider's calls shows that the classic and compact menus do not even ask for the
// content, rather than asking and dropping it.
TEST_F(MenuViewTest, HeaderContentIsModernOnlyAndNeedsBothThumbnailAndOpener)
{
    int calls = 0;
    auto content = [&] {
        ++calls;
        MenuHeaderContent c;
        c.statusText = "";
        // The pixels are never filled in; the image only has to be non-null to count as a
        // thumbnail.
        c.recentThumbnail = QImage(4, 4, QImage::Format_ARGB32);
        return c;
    };
    auto classic = makeView({PirkMenuRow::header(content)}, false, false);
    auto compact = makeView({PirkMenuRow::header(content)}, true);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(classic->headerSecondLine(), QStringLiteral("截图，随手挂起"));

    auto modern = makeView({PirkMenuRow::header(content)});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(modern->headerRecentButton(), nullptr); // a thumbnail without an opener
    EXPECT_EQ(modern->headerSecondLine(), ""); // the content's empty status, not the slogan

    // A header without a provider falls back to the slogan, unlike the one above, whose provider
    // answered with an empty status.
    auto bare = makeView({PirkMenuRow::header()});
    EXPECT_EQ(bare->headerStatusView(), nullptr);
    EXPECT_EQ(bare->headerSecondLine(), QStringLiteral("截图，随手挂起"));
}

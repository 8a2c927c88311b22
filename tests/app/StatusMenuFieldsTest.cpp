// The status menu as a user meets it: every combination readable in its field, no control
// holding the keyboard when the menu opens. Writes pictures of the menu for a person to look at
// (build/tests/app/screenshots).
#include "app/PirkApp.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuContent.h"
#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "app/shortcuts/ShortcutResetButton.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "foundation/Localized.h"
#include "platform/KeyCodes.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuSymbols.h"
#include "skin/menu/MenuToggleSwitch.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"

#include "ShellFakes.h"
#include "support/KeptPictures.h"
#include "ShellAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

using test::shell;

namespace keymod = platform::keymod;

// The inherited fakes supply the clock, preferences and hot keys that these tests steer. A test
// sets the language and any preferences or held keys before it constructs a PirkApp, so the menu
// is built from them. openMenu then brings the app to an open popup, and the static helpers
// measure what that popup shows.
class StatusMenuFieldsTest : public ::testing::Test, protected test::ShellFakes {
protected:
    // The language override outlives a single test, so it is lifted here; otherwise the last
    // language of a loop would carry over into the next test.
    ~StatusMenuFieldsTest() override { foundation::overrideUILanguagesForTesting(std::nullopt); }

    // Launches the program and opens its menu from the tray (which tells no geometry offscreen).
    skin::PirkPopup* openMenu(PirkApp& app)
    {
        // The test moves the clock by hand: 0.05 * 41 is 2.05 seconds after the launch, and 0.05 *
        // 13 a further 0.65 seconds after the toggle. The popup is read only then, and callers
        // check it for null before using it.
        app.launch();
        clock->advance(0.05 * 41); // the launch presentation gives up
        shell(app).menu().toggleMenu(false);
        clock->advance(0.05 * 13);
        return shell(app).menu().popup();
    }
    static QList<InlineShortcutButton*> fields(skin::PirkPopup& popup)
    {
        // The search covers the whole widget tree below the view, because each field sits inside a
        // parent it shares with its reset button. Callers pick a field by its action(), not by its
        // place in the list.
        return popup.menuView()->findChildren<InlineShortcutButton*>();
    }
    static void saveScreenshot(skin::PirkPopup& popup, const QString& name)
    {
        vq::test::keepRendered(popup.panel()->grab().toImage(), QStringLiteral("status-menu/%1.png").arg(name));
    }
    // The title of every shortcut row ends left of its field (reset button included).
    static void expectTitlesBesideFields(skin::PirkPopup& popup)
    {
        skin::PirkMenuView& view = *popup.menuView();
        for (skin::MenuRowButton* row : view.buttons()) {
            // A row without a shortcutAction, or whose action has no field in the view, gives null
            // here and is skipped.
            QWidget* field = row->row().shortcutAction ? view.shortcutField(*row->row().shortcutAction) : nullptr;
            if (!field) {
                continue;
            }
            // The layout is worked out again from the row's actual size and its fieldGrowth, so
            // the check follows the room this row really has.
            const skin::MenuRowLayout layout = skin::menuRowLayout(row->row(), view.style(), true, QSizeF(row->size()),
                                                                   skin::menuTextWidth, row->look().fieldGrowth);
            // The title rectangle is measured from the row's own left edge, hence the added
            // row->x(). With a row at x 6 and a title ending at 150, the field has to start at 156
            // or further right.
            EXPECT_LE(row->x() + layout.title.right(), field->x()) << row->row().title.toStdString();
        }
    }
    static bool titleIsWhole(skin::PirkPopup& popup, const skin::MenuRowButton& row)
    {
        // Compares the width the title needs at the style's title size with the width the layout
        // grants it. There is no tolerance: a title even slightly too wide counts as cut.
        const skin::MenuStyle style = popup.menuView()->style();
        const skin::MenuRowLayout layout = skin::menuRowLayout(row.row(), style, true, QSizeF(row.size()),
                                                               skin::menuTextWidth, row.look().fieldGrowth);
        return skin::menuTextWidth(row.row().title, skin::menuMetrics(style).titlePoints) <= layout.title.width();
    }
    static void press(int key)
    {
        // The event goes straight to the focused widget, with no release after it. A failed ASSERT
        // leaves only this helper, so the calling test still runs on, marked as failed.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(StatusMenuFieldsTest, LongCombinationsShowWholeInEveryLanguageAndLook)
{
    // The longest combination the editor accepts, and ones that used to show only modifiers.
    ShortcutBindings bindings = defaultShortcutBindings();
    // The index is the position of the action. The five combinations have to stay distinct: 0 and
    // 6 share key 121 but differ in modifiers, 6 and 8 share the modifiers but differ in key.
    // Index 3 keeps its default, which the title check further down relies on.
    bindings[0] = ShortcutBinding{121, keymod::control | keymod::option}; // Ctrl+Alt+Page Down
    bindings[1] = ShortcutBinding{51, keymod::control | keymod::command}; // Ctrl+Super+Backspace
    bindings[2] = ShortcutBinding{49, keymod::option | keymod::command}; // Alt+Super+Space
    bindings[6] = ShortcutBinding{121, keymod::all}; // beside the shelf switch
    bindings[8] = ShortcutBinding{116, keymod::all}; // Ctrl+Alt+Shift+Super+Page Up
    // Written before the loop constructs any PirkApp, so each app of the loop starts with these
    // combinations.
    preferences->setValue(kShortcutsPreferenceKey, encodeShortcutBindings(bindings));
    hotKeys->holdElsewhere(8, keymod::control | keymod::option); // colour picking's Ctrl+Alt+C: a conflict

    const struct {
        const char* language;
        bool dark;
    } looks[] = {{"zh-Hans", false}, {"zh-Hans", true}, {"en", false}, {"en", true}};
    for (const auto& look : looks) {
        SCOPED_TRACE(std::string(look.language) + (look.dark ? " dark" : " light"));
        // Language and theme are set before the app exists. A new app is made for each look, and
        // the popup and its fields are not used beyond that app's turn of the loop.
        foundation::overrideUILanguagesForTesting(QStringList{look.language});
        preferences->setValue("vorQuell.darkShelfCord", look.dark);
        PirkApp app;
        skin::PirkPopup* popup = openMenu(app);
        ASSERT_NE(popup, nullptr);
        const QList<InlineShortcutButton*> shown = fields(*popup);
        ASSERT_EQ(shown.size(), kShortcutActionCount);
        const QRect menu = popup->menuView()->rect();
        for (InlineShortcutButton* field : shown) {
            SCOPED_TRACE(field->text().toStdString());
            EXPECT_LE(InlineShortcutButton::widthFor(field->text()), field->width()) << "elided";
            // The field is at least 86 wide, or 86 - 12 = 74 for silenceShelf, whose row also has
            // to hold the shelf switch.
            EXPECT_GE(field->width(), 86 - (field->action() == ShortcutAction::silenceShelf ? 12 : 0));
            // The field's own position is relative to its direct parent, so it is mapped to the
            // menu view before being compared with the view's rectangle.
            const QRect frame(field->mapTo(popup->menuView(), QPoint(0, 0)), field->size());
            EXPECT_TRUE(menu.contains(frame));
            // The reset button stands clear of the field.
            auto* reset = field->parentWidget()->findChild<ShortcutResetButton*>();
            ASSERT_NE(reset, nullptr);
            // QRect::right() is the last column inside the rectangle, so the strict comparison
            // forbids overlap but allows touching: a reset button at 0 with width 20 ends at 19,
            // and a field starting at 20 passes.
            EXPECT_LT(reset->geometry().right(), field->geometry().left());
        }
        // Each title has the room its own field leaves: whole beside a short combination, never
        // under the field.
        expectTitlesBesideFields(*popup);
        for (skin::MenuRowButton* row : popup->menuView()->buttons()) {
            if (row->hasEditableShortcut() && row->row().shortcutAction == 3) { // Ctrl+Alt+C, the default
                EXPECT_TRUE(titleIsWhole(*popup, *row)) << row->row().title.toStdString();
            }
        }
        const QString name = QStringLiteral("status-menu-%1-%2").arg(look.language, look.dark ? "dark" : "light");
        saveScreenshot(*popup, name);

        // Recording shows the hint line; the field keeps its room.
        InlineShortcutButton* area = nullptr;
        for (InlineShortcutButton* field : shown) {
            // Keeps the match once found and passes over the other fields, so the order of the
            // list does not matter.
            area = field->action() == ShortcutAction::areaCapture ? field : area;
        }
        // The click replaces the combination with the recording prompt, so the width is checked
        // again for the new text.
        area->click();
        EXPECT_FALSE(popup->menuView()->shortcutHint().isEmpty());
        EXPECT_LE(InlineShortcutButton::widthFor(area->text()), area->width());
        expectTitlesBesideFields(*popup);
        // The suffix keeps this picture from overwriting the one taken before recording.
        saveScreenshot(*popup, name + "-recording");
    }
}

TEST_F(StatusMenuFieldsTest, WithTheDefaultCombinationsEveryShortcutTitleReadsWhole)
{
    // Each row reserves the room of the combination it shows, not of the longest one possible:
    // "Capture an area" was cut beside a field wide enough for "Ctrl+Alt+Shift+Super+Page Down".
    // German titles are the longest the program ships.
    for (const char* language : {"zh-Hans", "en", "zh-Hant", "ja", "de", "ko"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            // No shortcuts are stored in this test, so the app comes up with the default
            // combinations.
            foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
            preferences->setValue("vorQuell.darkShelfCord", dark);
            PirkApp app;
            skin::PirkPopup* popup = openMenu(app);
            ASSERT_NE(popup, nullptr);
            int rows = 0;
            for (skin::MenuRowButton* row : popup->menuView()->buttons()) {
                if (row->hasEditableShortcut()) {
                    ++rows;
                    EXPECT_TRUE(titleIsWhole(*popup, *row)) << row->row().title.toStdString();
                }
            }
            // Without the count, a menu that showed no editable rows at all would pass the loop
            // above unnoticed.
            EXPECT_EQ(rows, kShortcutActionCount);
            saveScreenshot(*popup, QStringLiteral("status-menu-defaults-%1-%2").arg(language, dark ? "dark" : "light"));
        }
    }
}

// Every row of the menu and of each submenu (the capture and recording settings among them), in
// every shipped language: the title and the detail get the room of the menu's own width.
TEST_F(StatusMenuFieldsTest, EveryRowReadsWholeInEveryLanguage)
{
    const skin::MenuStyle style = skin::MenuStyle::modern;
    const auto check = [style](const skin::PirkMenuRows& rows, const QString& menu) {
        // The width follows from the rows themselves, as for a menu holding just these rows.
        // Nothing is opened or drawn here, so submenus can be checked without a popup.
        const double width = skin::menuWidth(rows, style, skin::menuMeasuresRows(style));
        for (const skin::PirkMenuRow& row : rows) {
            if (row.kind != skin::PirkMenuRow::Kind::item) {
                continue;
            }
            const QSizeF size(width, skin::menuRowHeight(row.kind, style));
            // The third argument says whether room for a shortcut field has to be set aside, which
            // only rows with a shortcutAction need.
            const skin::MenuRowLayout layout = skin::menuRowLayout(row, style, row.shortcutAction.has_value(), size);
            // Half a unit of slack keeps fractional text widths from failing a title that fits.
            EXPECT_LE(skin::menuTextWidth(row.title, skin::menuMetrics(style).titlePoints), layout.title.width() + 0.5)
                << menu.toStdString() << ": " << row.title.toStdString();
            // A detail that is just "›" is a mark and not text to read, so its width is not
            // checked.
            if (!row.detail.isEmpty() && row.detail != QStringLiteral("›")) {
                EXPECT_LE(skin::menuTextWidth(row.detail, skin::kMenuDetailPoints), layout.detail.width() + 0.5)
                    << menu.toStdString() << ": " << row.title.toStdString() << " / " << row.detail.toStdString();
            }
        }
    };
    for (const char* language : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
        SCOPED_TRACE(language);
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        PirkApp app;
        // The rows are asked for directly; the app is neither launched nor its menu opened.
        const skin::PirkMenuRows rows = shell(app).menuContent().statusMenuRows();
        check(rows, QStringLiteral("menu"));
        for (const skin::PirkMenuRow& row : rows) {
            if (row.hasSubmenu()) {
                // The submenu is a function that yields its rows, so the result is kept: it is
                // first checked as a menu and then searched for a further level. The walk goes two
                // levels below the main menu.
                const skin::PirkMenuRows inner = row.submenu();
                check(inner, row.title);
                for (const skin::PirkMenuRow& nested : inner) {
                    if (nested.hasSubmenu()) {
                        // The label gives the path to the nested menu, so a failure names the
                        // place as well as the row.
                        check(nested.submenu(), row.title + QStringLiteral(" › ") + nested.title);
                    }
                }
            }
        }
    }
}

TEST_F(StatusMenuFieldsTest, SpaceOrReturnRightAfterOpeningTouchesNoControl)
{
    PirkApp app;
    skin::PirkPopup* popup = openMenu(app);
    ASSERT_NE(popup, nullptr);
    // focusWidget() reports the focus of the active window, so the panel has to be active before
    // the question means anything.
    QApplication::setActiveWindow(popup->panel());
    QWidget* focus = QApplication::focusWidget();
    // The message is evaluated only when the check fails, and then focus cannot be null.
    EXPECT_TRUE(focus == nullptr || focus == popup->panel()) << focus->metaObject()->className();

    const QByteArray before = preferences->dataValue(kShortcutsPreferenceKey).value_or(QByteArray());
    QList<bool> switches;
    for (auto* toggle : popup->menuView()->findChildren<skin::MenuToggleSwitch*>()) {
        switches.append(toggle->isOn());
    }
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    ASSERT_EQ(shell(app).menu().popup(), popup); // still open: nothing was chosen
    // A shortcut field that took Space or Return as a click would now be recording, and recording
    // pauses the hot keys. Both are checked, along with the switches below.
    EXPECT_FALSE(popup->menuView()->shortcutHost()->isRecording());
    EXPECT_FALSE(shell(app).shortcuts().isPaused());
    QList<bool> after;
    for (auto* toggle : popup->menuView()->findChildren<skin::MenuToggleSwitch*>()) {
        after.append(toggle->isOn());
    }
    // Both lists come from the same search over the same open menu, so equal positions stand for
    // the same switch.
    EXPECT_EQ(after, switches);
}

TEST_F(StatusMenuFieldsTest, EveryRowOfTheMenuAndItsSubmenusHasItsSymbol)
{
    PirkApp app;
    skin::PirkMenuRows rows = shell(app).menuContent().statusMenuRows();
    // A second list is walked because rows grows inside the loop; appending to the list being
    // iterated could invalidate the iteration.
    for (const skin::PirkMenuRow& row : shell(app).menuContent().statusMenuRows()) {
        if (row.submenu) {
            rows += row.submenu();
        }
    }
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (const skin::PirkMenuRow& row : rows) {
        QStringList names{row.symbol};
        // A row whose symbol depends on its state contributes both versions, whichever one it
        // would show now.
        if (row.symbolForState) {
            names << row.symbolForState(true) << row.symbolForState(false);
        }
        for (const QString& name : names) {
            if (name.isEmpty()) {
                continue;
            }
            // The canvas is shared by all symbols, so it is cleared first; leftover ink would let
            // an empty symbol pass.
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            EXPECT_TRUE(skin::drawMenuSymbol(painter, name, QRectF(0, 0, 16, 16), Qt::black)) << name.toStdString();
            // The painter is ended before the pixels are read and before the next one opens on the
            // same image.
            painter.end();
            int inked = 0;
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    inked += qAlpha(canvas.pixel(x, y)) > 0;
                }
            }
            // drawMenuSymbol could report success and leave next to nothing visible, so more than
            // 8 of the 256 pixels must have some opacity.
            EXPECT_GT(inked, 8) << name.toStdString();
        }
    }
}

} // namespace
} // namespace vq::app

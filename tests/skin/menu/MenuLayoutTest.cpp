#include "skin/menu/MenuKeyboard.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vq::skin;

namespace {

// Half a point per character per point of font size: "abcd" at 12 points is 24 wide.
double fakeMeasure(const QString& text, double points)
{
    return text.size() * points / 2;
}

PirkMenuRow item(QString title)
{
    return PirkMenuRow::command(std::move(title), {});
}

} // namespace

TEST(MenuLayout, HeightIsMarginsPlusRowHeightsByStyle)
{
    const PirkMenuRows rows{PirkMenuRow::header(), item("a"), item("b"), item("c"), PirkMenuRow::separator()};
    EXPECT_EQ(menuHeight(rows, MenuStyle::modern), 2 * 12 + 50 + 3 * 32 + 12);
    EXPECT_EQ(menuHeight(rows, MenuStyle::classic), 2 * 8 + 54 + 3 * 30 + 11);
    EXPECT_EQ(menuHeight(rows, MenuStyle::compact), 2 * 6 + 54 + 3 * 27 + 7);
    const PirkMenuRows captioned{PirkMenuRow::caption("c"), item("a")};
    EXPECT_EQ(menuHeight(captioned, MenuStyle::modern), 24 + 26 + 32);
    EXPECT_EQ(menuRowTops(captioned, MenuStyle::classic), (QList<double>{8, 32}));
}

// A menu taller than the free area lowers its item and caption rows until it fits, as far as
// they may go; beyond that it keeps the lowest rows and scrolls.
TEST(MenuLayout, ATallMenuLowersItsRowsToFitBeforeItScrolls)
{
    PirkMenuRows rows{PirkMenuRow::header(), PirkMenuRow::caption("c")};
    for (int i = 0; i < 20; ++i) {
        rows.append(item("a"));
    }
    rows.append(PirkMenuRow::separator());
    const double full = menuHeight(rows, MenuStyle::modern); // 12 + 50 + 26 + 20 x 32 + 12 + 12
    ASSERT_EQ(full, 752);
    struct Case {
        const char* name;
        double available;
        bool lowered;
        bool fits;
    };
    const Case cases[] = {
        {"room enough", 800, false, true}, {"just enough", 752, false, true}, {"a little short", 700, true, true},
        {"at the floor", 638, true, true}, // 12 + 50 + 21 + 20 x 26 + 12 + 12 = 627
        {"too short", 500, true, false},
    };
    for (const Case& k : cases) {
        const double scale = menuRowScaleToFit(rows, MenuStyle::modern, k.available);
        const double height = std::ceil(menuHeight(rows, MenuStyle::modern, scale));
        EXPECT_EQ(scale < 1, k.lowered) << k.name;
        EXPECT_GE(scale, kMenuMinRowScale) << k.name;
        EXPECT_EQ(height <= k.available, k.fits) << k.name << ": " << height;
        // Rows stay whole points, and the header and separators keep their height.
        const QList<double> tops = menuRowTops(rows, MenuStyle::modern, scale);
        for (qsizetype i = 1; i < tops.size(); ++i) {
            EXPECT_EQ(tops[i], std::round(tops[i])) << k.name;
        }
        EXPECT_EQ(tops[1] - tops[0], 50) << k.name;
    }
}

TEST(MenuLayout, StyleFollowsCompactAndModernFlags)
{
    EXPECT_EQ(menuStyleFor(true, true), MenuStyle::compact);
    EXPECT_EQ(menuStyleFor(false, std::nullopt), MenuStyle::modern);
    EXPECT_EQ(menuStyleFor(false, false), MenuStyle::classic);
}

TEST(MenuLayout, RowNeedCountsTitleAccessoryAndInsets)
{
    struct Case {
        const char* name;
        PirkMenuRow row;
        MenuStyle style;
        double need;
    };
    PirkMenuRow checked = item("abcd");
    checked.checked = true;
    PirkMenuRow shortDetail = item("abcd");
    shortDetail.detail = "ab"; // 12 wide: counts as 36
    PirkMenuRow longDetail = item("abcd");
    longDetail.detail = QString(40, 'x'); // 240 wide: capped at 168
    PirkMenuRow midDetail = item("abcd");
    midDetail.detail = QString(10, 'x'); // 60 wide
    PirkMenuRow shortcut = PirkMenuRow::shortcutRow("abcd", 0, "Ctrl+Alt+S", {});
    PirkMenuRow shortcutSwitch = shortcut;
    shortcutSwitch.toggle = true;
    PirkMenuRow symbol = item("abcd");
    symbol.symbol = "trash";
    const Case cases[] = {
        // modern title 13 pt: "abcd" = 26
        {"plain", item("abcd"), MenuStyle::modern, 26 + 70},
        {"checked", checked, MenuStyle::modern, 26 + 24 + 70},
        {"submenu", PirkMenuRow::submenuRow("abcd", {}), MenuStyle::modern, 26 + 28 + 70},
        {"short detail", shortDetail, MenuStyle::modern, 26 + 58 + 70},
        {"mid detail", midDetail, MenuStyle::modern, 26 + 60 + 22 + 70},
        {"long detail", longDetail, MenuStyle::modern, 26 + 168 + 22 + 70},
        {"switch", PirkMenuRow::switchRow("abcd", "", true, {}), MenuStyle::modern, 26 + 60 + 70},
        {"shortcut", shortcut, MenuStyle::modern, 26 + 122 + 70},
        {"shortcut with switch", shortcutSwitch, MenuStyle::modern, 26 + 168 + 70},
        // compact title 12 pt: "abcd" = 24
        {"compact plain", item("abcd"), MenuStyle::compact, 24 + 28},
        {"compact symbol", symbol, MenuStyle::compact, 24 + 48},
        // classic 13.5 pt: 27
        {"classic plain", item("abcd"), MenuStyle::classic, 27 + 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuRowWidthNeed(c.row, c.style, fakeMeasure), c.need) << c.name;
    }
}

TEST(MenuLayout, WidthKeepsBaseInChineseAndGrowsToTheCapElsewhere)
{
    const PirkMenuRows shortRows{item("ab")};
    const PirkMenuRows longRows{item(QString(30, 'x'))}; // modern: 195 + 70 = 265 < 304
    const PirkMenuRows longerRows{item(QString(60, 'x'))}; // 390 + 70 = 460 > 440
    EXPECT_EQ(menuWidth(longerRows, MenuStyle::modern, false, fakeMeasure), 304);
    EXPECT_EQ(menuWidth(longerRows, MenuStyle::classic, false, fakeMeasure), 288);
    EXPECT_EQ(menuWidth(longRows, MenuStyle::modern, true, fakeMeasure), 304);
    EXPECT_EQ(menuWidth(longerRows, MenuStyle::modern, true, fakeMeasure), 440);
    EXPECT_EQ(menuWidth(shortRows, MenuStyle::compact, true, fakeMeasure), 164);
    EXPECT_EQ(menuWidth({item(QString(20, 'x'))}, MenuStyle::compact, true, fakeMeasure),
              164); // 120 + 28 is under the base
    EXPECT_EQ(menuWidth({item(QString(30, 'x'))}, MenuStyle::compact, true, fakeMeasure), 180 + 28);
    // In the source language only compact menus measure.
    EXPECT_TRUE(menuMeasuresRows(MenuStyle::compact));
    EXPECT_FALSE(menuMeasuresRows(MenuStyle::modern));
}

TEST(MenuLayout, EachShortcutRowReservesWhatItsOwnFieldTakes)
{
    PirkMenuRow area = PirkMenuRow::shortcutRow("abcd", 0, "Ctrl+Alt+S", {});
    PirkMenuRow shelf = PirkMenuRow::shortcutRow("abcd", 6, "Ctrl+Alt+P", {});
    shelf.toggle = true;
    PirkMenuRow plain = PirkMenuRow::shortcutRow("abcd", 2, "Ctrl+Alt+F", {});
    EXPECT_EQ(menuFieldGrowth(area, 186), 100);
    EXPECT_EQ(menuFieldGrowth(shelf, 180), 106);
    EXPECT_EQ(menuFieldGrowth(area, 60), 0); // never narrower than the narrowest

    // Only the rows whose combination needs it are wider; the others keep the narrowest field.
    const MenuFieldGrowths growths{{0, 100}, {6, 106}};
    // Unmeasured (Chinese): the base width plus the widest growth, titles keep their room.
    EXPECT_EQ(menuWidth({item("ab"), area, plain}, MenuStyle::modern, false, fakeMeasure, growths), 304 + 100);
    EXPECT_EQ(menuWidth({area, shelf}, MenuStyle::modern, false, fakeMeasure, growths), 304 + 106);
    EXPECT_EQ(menuWidth({item("ab"), plain}, MenuStyle::modern, false, fakeMeasure, growths), 304);
    // Measured: a row's need counts its own field (title 26 + 122 + growth + 70).
    EXPECT_EQ(menuRowWidthNeed(area, MenuStyle::modern, fakeMeasure, 100), 26 + 122 + 100 + 70);
    EXPECT_EQ(menuWidth({area}, MenuStyle::modern, true, fakeMeasure, growths), 318);
    EXPECT_EQ(menuWidth({plain}, MenuStyle::modern, true, fakeMeasure, growths), 304);

    // The field keeps its right edge; title and reset button move left with its growth.
    const MenuShortcutFrames frames = menuShortcutFrames(QRectF(0, 40, 404, 32), false, 100);
    EXPECT_EQ(frames.field, QRectF(404 - 18 - 186, 44, 186, 24));
    EXPECT_EQ(frames.reset.right(), frames.field.left() - 4);
    EXPECT_EQ(menuShortcutFrames(QRectF(0, 40, 410, 32), true, 106).field, QRectF(410 - 64 - 180, 44, 180, 24));
    const double narrowTitle =
        menuRowLayout(area, MenuStyle::modern, true, QSizeF(404, 32), fakeMeasure, 0).title.width();
    EXPECT_EQ(narrowTitle, 404 - 18 - 48 - 110 - 12);
    EXPECT_EQ(menuRowLayout(area, MenuStyle::modern, true, QSizeF(404, 32), fakeMeasure, 100).title.width(),
              narrowTitle - 100);
}

TEST(MenuLayout, RowLayoutReservesRoomForCheckmarkDetailSwitchAndField)
{
    const QSizeF size(304, 32);
    PirkMenuRow detail = item("t");
    detail.detail = "ab"; // 12 wide: at least 36
    MenuRowLayout plain = menuRowLayout(detail, MenuStyle::modern, false, size, fakeMeasure);
    EXPECT_EQ(plain.title, QRectF(48, 7, 304 - 18 - 48 - 36 - 12, 18));
    EXPECT_EQ(plain.detail, QRectF(304 - 18 - 36, 7, 36, 18));

    detail.checked = true; // the checkmark takes 36 at the right edge
    EXPECT_EQ(menuRowLayout(detail, MenuStyle::modern, false, size, fakeMeasure).detail.right(), 304 - 36);
    EXPECT_EQ(menuRowLayout(detail, MenuStyle::compact, false, QSizeF(164, 27), fakeMeasure).detail.right(), 164 - 28);

    PirkMenuRow toggle = PirkMenuRow::switchRow("t", "", true, {});
    const MenuRowLayout withSwitch = menuRowLayout(toggle, MenuStyle::modern, false, size, fakeMeasure);
    EXPECT_EQ(withSwitch.title.width(), 304 - 18 - 48 - 48 - 12);
    EXPECT_EQ(withSwitch.detail.width(), 2);

    PirkMenuRow shortcut = PirkMenuRow::shortcutRow("t", 0, "Ctrl+Alt+S", {});
    EXPECT_EQ(menuRowLayout(shortcut, MenuStyle::modern, true, size, fakeMeasure).title.width(),
              304 - 18 - 48 - 110 - 12);
    PirkMenuRow symbol = item("t");
    symbol.symbol = "camera";
    EXPECT_EQ(menuRowLayout(symbol, MenuStyle::compact, false, QSizeF(164, 27), fakeMeasure).title.left(), 32);
    EXPECT_EQ(menuRowLayout(item("t"), MenuStyle::compact, false, QSizeF(164, 27), fakeMeasure).title.left(), 12);
    // A title never collapses below one point.
    EXPECT_EQ(menuRowLayout(detail, MenuStyle::modern, false, QSizeF(40, 32), fakeMeasure).title.width(), 1);
}

TEST(MenuLayout, ModernCardsCoverEachRunOfItems)
{
    const PirkMenuRows rows{PirkMenuRow::header(), item("a"), item("b"), PirkMenuRow::separator(), item("c")};
    EXPECT_EQ(menuItemGroupRects(rows, 304),
              (QList<QRectF>{QRectF(10, 62 - 1, 284, 64 + 2), QRectF(10, 138 - 1, 284, 32 + 2)}));
    EXPECT_TRUE(menuItemGroupRects({PirkMenuRow::caption("x")}, 304).isEmpty());
}

TEST(MenuLayout, ControlFramesInARow)
{
    EXPECT_EQ(menuSwitchFrame(304, 100, MenuStyle::modern), QRectF(248, 105, 38, 22));
    EXPECT_EQ(menuSwitchFrame(288, 100, MenuStyle::classic).top(), 104);
    EXPECT_EQ(menuSwitchFrame(164, 100, MenuStyle::compact).top(), 102.5);
    const MenuShortcutFrames plain = menuShortcutFrames(QRectF(0, 40, 304, 32), false);
    EXPECT_EQ(plain.field, QRectF(200, 44, 86, 24));
    EXPECT_EQ(plain.reset, QRectF(176, 44, 20, 24));
    const MenuShortcutFrames beside = menuShortcutFrames(QRectF(0, 40, 304, 32), true);
    EXPECT_EQ(beside.field, QRectF(166, 44, 74, 24));
    EXPECT_EQ(beside.reset, QRectF(144, 44, 20, 24));
}

TEST(MenuLayout, HeaderLineWidths)
{
    EXPECT_EQ(menuHeaderLineWidth(304, false, std::nullopt), 304 - 96); // ends 24 before the edge
    EXPECT_EQ(menuHeaderLineWidth(304, false, 216.0), 136); // ends 8 before the button
    EXPECT_EQ(menuHeaderLineWidth(304, true, 216.0), 304 - 90);
    EXPECT_EQ(menuRecentButtonFrame(304, 12, 72), QRectF(216, 12, 72, 48));
    EXPECT_EQ(menuHeaderStatusFrame(12, 216), QRectF(72, 41, 136, 16));
    EXPECT_EQ(menuHeaderStatusFrame(12, 400).width(), 320);
}

TEST(MenuPlacement, RootHangsBelowTheAnchorInsideTheArea)
{
    const QRectF screen(0, 0, 1920, 1080);
    const QRectF area = menuUsableArea(screen);
    EXPECT_EQ(area, QRectF(6, 6, 1908, 1068));
    EXPECT_EQ(menuUsableArea(std::nullopt), QRectF(6, 6, 1268, 788));

    // Centred under the anchor, 6 points below it (y up: the frame's y is its bottom).
    EXPECT_EQ(placeMenuPanel({500, 1000}, {304, 200}, area).frame, QRectF(348, 794, 304, 200));
    // 10 points from the right edge: the right edge stands 6 inside the screen.
    EXPECT_EQ(placeMenuPanel({1910, 1000}, {304, 200}, area).frame.right(), 1914);
    // Near the left edge and near the bottom.
    EXPECT_EQ(placeMenuPanel({20, 100}, {304, 200}, area).frame.topLeft(), QPointF(6, 6));
    // Taller than the screen: scrolls inside a panel as high as the area.
    const MenuPanelPlacement tall = placeMenuPanel({500, 1000}, {304, 3000}, area);
    EXPECT_TRUE(tall.scrolls);
    EXPECT_EQ(tall.frame, QRectF(348, 6, 304, 1068));
    EXPECT_FALSE(placeMenuPanel({500, 1000}, {304, 200}, area).scrolls);

    // Hung from a tray icon inside the visible frame (a panel the frame does not leave out): the
    // menu stays below the icon and scrolls rather than covering it.
    const QRectF below = menuAreaBelowAnchor(area, {500, 1050});
    EXPECT_EQ(below, QRectF(6, 6, 1908, 1038));
    const MenuPanelPlacement hung = placeMenuPanel({500, 1050}, {304, 1060}, below);
    EXPECT_TRUE(hung.scrolls);
    EXPECT_EQ(hung.frame, QRectF(348, 6, 304, 1038));
    // An anchor above the area changes nothing, and so does a tray at the bottom of the screen,
    // below which no menu fits.
    EXPECT_EQ(menuAreaBelowAnchor(area, {500, 1200}), area);
    EXPECT_EQ(menuAreaBelowAnchor(area, {500, 30}), area);
}

TEST(MenuPlacement, SubmenuBesideItsParent)
{
    const QRectF area(6, 6, 1908, 1068);
    const QRectF parent(100, 500, 304, 400);
    const QRectF row(100, 700, 304, 32); // top at 732
    EXPECT_EQ(placeSubmenuPanel(parent, row, {288, 200}, area), QRectF(407, 540, 288, 200));
    // No room on the right: 3 points left of the parent.
    const QRectF rightParent(1600, 500, 304, 400);
    EXPECT_EQ(placeSubmenuPanel(rightParent, QRectF(1600, 700, 304, 32), {288, 200}, area).right(), 1597);
    // Near the bottom the submenu is pushed up into the area.
    EXPECT_EQ(placeSubmenuPanel(parent, QRectF(100, 10, 304, 32), {288, 200}, area).y(), 6);
}

TEST(MenuKeyboard, StepsWrapAndStartAtTheEnds)
{
    EXPECT_EQ(menuStep(3, -1, true), 0);
    EXPECT_EQ(menuStep(3, -1, false), 2);
    EXPECT_EQ(menuStep(3, 2, true), 0);
    EXPECT_EQ(menuStep(3, 0, false), 2);
    EXPECT_EQ(menuStep(3, 1, true), 2);
    EXPECT_EQ(menuStep(0, -1, true), -1);
}

/*
 * Checks how bindings are written to the preferences and read back. The encoding is compared byte
 * for byte; reading goes mostly through a new manager, which loads at construction. Data that
 * can't be used gives the whole default set and is left in place, while a valid but shorter list
 * keeps its entries and is filled up with defaults that don't clash.
 */
#include "ShortcutFixture.h"

using namespace vq;
using namespace vq::app;
using namespace vq::app::test;

namespace {
// The nine defaults in the order of the actions; 6144 is the Ctrl+Alt mask, 4096 for Ctrl plus
// 2048 for Alt.
const QByteArray kDefaultsJson =
    R"([{"keyCode":1,"modifiers":6144},{"keyCode":37,"modifiers":6144},{"keyCode":3,"modifiers":6144},)"
    R"({"keyCode":8,"modifiers":6144},{"keyCode":15,"modifiers":6144},{"keyCode":46,"modifiers":6144},)"
    R"({"keyCode":35,"modifiers":6144},{"keyCode":17,"modifiers":6144},{"keyCode":9,"modifiers":6144}])";
} // namespace

using ShortcutStorage = ShortcutFixture;

TEST_F(ShortcutStorage, EncodesTheNineEntriesAsCompactJson)
{
    EXPECT_EQ(encodeShortcutBindings(defaultShortcutBindings()), kDefaultsJson);
    // Entries start empty. An empty entry is written as null and keeps its place, so the position
    // alone tells which action an entry belongs to.
    ShortcutBindings some(kShortcutActionCount);
    some[1] = ShortcutBinding{96, 0};
    EXPECT_EQ(encodeShortcutBindings(some),
              R"([null,{"keyCode":96,"modifiers":0},null,null,null,null,null,null,null])");
    EXPECT_EQ(decodeShortcutBindings(encodeShortcutBindings(some)), some);
}

TEST_F(ShortcutStorage, UnreadableOrInvalidDataGivesTheDefaultsAndIsNeverRewritten)
{
    // As bytes this list would be valid; it is used further down as text, so there the stored type
    // is the sole reason for refusing it.
    const QByteArray nulls9 = "[null,null,null,null,null,null,null,null,null]";
    const QByteArray cases[] = {
        "",
        "not json",
        "{}",
        "[]",
        "[null,null,null,null,null,null,null,null,null,null]", // ten entries
        R"([{"keyCode":1}])", // a member missing
        R"([{"keyCode":70000,"modifiers":6144}])", // key code beyond 16 bits
        R"([{"keyCode":1,"modifiers":4294967296}])", // modifiers beyond 32 bits
        R"([{"keyCode":-1,"modifiers":6144}])",
        R"([{"keyCode":1.5,"modifiers":6144}])",
        R"([{"keyCode":"1","modifiers":6144}])",
        R"([7])",
        R"([{"keyCode":1,"modifiers":6144},{"keyCode":1,"modifiers":6144}])", // a duplicate
        R"([{"keyCode":12,"modifiers":4096}])", // Ctrl+Q, not allowed
        "\xff\xfe[",
    };
    for (const QByteArray& data : cases) {
        // Stored before the manager is made, since it reads at construction. One bad member
        // discards the whole list, not just its own entry.
        store(data);
        EXPECT_EQ(makeManager().bindings(), defaultShortcutBindings()) << data.toStdString();
        EXPECT_EQ(stored(), data);
    }
    // Stored as text rather than data: unreadable too, and left alone.
    preferences.setValue(kShortcutsPreferenceKey, QString::fromUtf8(nulls9));
    EXPECT_EQ(makeManager().bindings(), defaultShortcutBindings());
    EXPECT_EQ(preferences.value(kShortcutsPreferenceKey), QVariant(QString::fromUtf8(nulls9)));
}

TEST_F(ShortcutStorage, ReadsAValidListAndIgnoresOtherMembers)
{
    store(
        R"([null,{"modifiers":6656,"keyCode":96,"note":"x"},null,null,null,null,null,null,{"keyCode":9,"modifiers":6144.0}])");
    ShortcutBindings expected(kShortcutActionCount);
    // Member order and the unknown note don't matter. A whole number written as 6144.0 is
    // accepted, unlike the fractional 1.5 refused above.
    expected[1] = ShortcutBinding{96, 6656};
    expected[8] = ShortcutBinding{9, 6144};
    EXPECT_EQ(makeManager().bindings(), expected);
}

TEST_F(ShortcutStorage, AShorterListIsPaddedWithDefaultsThatAreStillFree)
{
    // Seven entries with area capture on Ctrl+Alt+T: timed capture's default is taken.
    const QByteArray seven = R"([{"keyCode":17,"modifiers":6144},null,null,null,null,null,null])";
    store(seven);
    // Places 7 and 8 are missing. Place 7 would get key 17, which place 0 already uses, so it
    // stays empty; key 9 is free, so place 8 gets it.
    ShortcutBindings expected(kShortcutActionCount);
    expected[0] = ShortcutBinding{17, kCtrlAlt};
    expected[8] = ShortcutBinding{9, kCtrlAlt};
    EXPECT_EQ(makeManager().bindings(), expected);
    EXPECT_EQ(stored(), seven);

    // A default appended for one missing action is taken for the next ones too.
    EXPECT_EQ(padShortcutBindings({std::nullopt}).size(), kShortcutActionCount);
    // The given entry stays empty: padding fills missing places, not empty ones.
    EXPECT_EQ(padShortcutBindings({std::nullopt}).mid(1), defaultShortcutBindings().mid(1));
}

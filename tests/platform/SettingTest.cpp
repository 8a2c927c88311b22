/*
 * Exercises readSetting and writeSetting against an in-memory preference store. A setting carries
 * its key, its default and, for some numbers, a lowest and highest value. Reading brings a stored
 * number into that range and falls back to the default when the stored value is unusable; writing
 * applies the range before storing. Booleans and byte arrays are stricter about the stored type
 * than numbers are.
 */
#include "platform/Setting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vq::platform;

TEST(Setting, NumbersAreClampedAndUnusableValuesGiveTheDefault)
{
    const Setting<int> count{"count", 4, 1, 10};
    const Setting<double> seconds{"seconds", 3.0, 0.5, 10.0};
    // Each row gives the int and the double expected from one stored value. 2.7 loses its fraction
    // as an int (2, not 3) and 1e30 stops at the upper limits, while NaN and infinity count as
    // unusable and give the defaults.
    const struct {
        QVariant stored;
        int count;
        double seconds;
    } cases[] = {
        {QVariant(), 4, 3.0},
        {qlonglong(5), 5, 5.0},
        {qlonglong(0), 1, 0.5},
        {qlonglong(99), 10, 10.0},
        {2.7, 2, 2.7},
        {1e30, 10, 10.0},
        {-1e30, 1, 0.5},
        {std::numeric_limits<double>::quiet_NaN(), 4, 3.0},
        {std::numeric_limits<double>::infinity(), 4, 3.0},
        {QStringLiteral("7"), 7, 7.0},
        {QStringLiteral("many"), 4, 3.0},
        {QVariantList{qlonglong(5)}, 4, 3.0},
        {true, 1, 1.0},
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        // An invalid variant is not stored, so the first row reads keys that are absent.
        if (c.stored.isValid()) {
            preferences.setValue("count", c.stored);
            preferences.setValue("seconds", c.stored);
        }
        EXPECT_EQ(readSetting(preferences, count), c.count) << c.stored.toString().toStdString();
        EXPECT_DOUBLE_EQ(readSetting(preferences, seconds), c.seconds) << c.stored.toString().toStdString();
    }
}

TEST(Setting, UnboundedIntegersDoNotWrapAndOtherTypesReadWithDefaults)
{
    MemoryPreferences preferences;
    // Far beyond int: even with no limits given, the read must stop at int's largest value.
    preferences.setValue("big", 1e30);
    EXPECT_EQ(readSetting(preferences, Setting<int>{"big", 0}), std::numeric_limits<int>::max());

    const Setting<bool> enabled{"enabled", true};
    const Setting<QString> scheme{"scheme", "shelfOnly"};
    const Setting<QByteArray> blob{"blob", "{}"};
    EXPECT_TRUE(readSetting(preferences, enabled));
    EXPECT_EQ(readSetting(preferences, scheme), "shelfOnly");
    EXPECT_EQ(readSetting(preferences, blob), "{}");
    preferences.setValue("enabled", false);
    preferences.setValue("scheme", "keepInFinder");
    // Text is not converted to bytes, so this read gives the default.
    preferences.setValue("blob", QStringLiteral("text, not data"));
    EXPECT_FALSE(readSetting(preferences, enabled));
    EXPECT_EQ(readSetting(preferences, scheme), "keepInFinder");
    EXPECT_EQ(readSetting(preferences, blob), "{}");
}

TEST(Setting, OnlyAStoredBooleanChangesASwitch)
{
    MemoryPreferences preferences;
    const Setting<bool> on{"switch", true};
    const Setting<bool> off{"switch", false};
    // QVariant could convert these to bool. With one default true and the other false, a
    // conversion either way would fail one of the two checks.
    const QVariant notBooleans[] = {
        QStringLiteral("false"),           QStringLiteral("true"), QVariant::fromValue<qlonglong>(0),
        QVariant::fromValue<qlonglong>(1), QVariant(0.0),          QByteArray("1")};
    for (const QVariant& stored : notBooleans) {
        preferences.setValue("switch", stored);
        EXPECT_TRUE(readSetting(preferences, on)) << stored.toString().toStdString();
        EXPECT_FALSE(readSetting(preferences, off)) << stored.toString().toStdString();
    }
    preferences.setValue("switch", false);
    EXPECT_FALSE(readSetting(preferences, on));
    preferences.setValue("switch", true);
    EXPECT_TRUE(readSetting(preferences, off));
}

TEST(Setting, WritesClampedValuesAsSixtyFourBitIntegers)
{
    MemoryPreferences preferences;
    const Setting<int> count{"count", 4, 1, 10};
    writeSetting(preferences, count, 99);
    EXPECT_EQ(preferences.value("count"), QVariant(qlonglong(10)));
    writeSetting(preferences, Setting<double>{"seconds", 3.0, 0.5, 10.0}, 0.1);
    EXPECT_EQ(preferences.value("seconds"), QVariant(0.5));
}

/*
 * Checks how a text is looked up for the user's language and how its numbered placeholders are
 * filled. Each test first overrides the list of UI languages; localized() then picks a table from
 * it, falls back to the key when there is no entry, and inserts the arguments. The override and
 * the installed tables live outside the fixture. Only the override is reset after a test, so tests
 * that install tables use language codes of their own.
 */
#include "foundation/Localized.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using vq::foundation::localized;

namespace {

class LocalizedTest : public ::testing::Test {
protected:
    // Passing nullopt is not the same as passing an empty list: an empty list stands for a user
    // without any language and selects zh-Hans.
    void TearDown() override { vq::foundation::overrideUILanguagesForTesting(std::nullopt); }
};

struct FillCase {
    const char* name;
    QString key;
    QVariantList args;
    QString expected;
};

} // namespace

TEST_F(LocalizedTest, FillsPlaceholdersByNumberAndLeavesEverythingElseAsWritten)
{
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("zh-CN")});
    // Numbers count from zero and are read as integers, so {01} means argument 1 and "{01}-{1}"
    // with a and b gives "b-b". In "{{0}}" only the inner {0} is replaced, which leaves the outer
    // braces: "{v}". Text is filled in a single pass, so an argument that itself reads "{1}" is
    // kept as it is.
    const FillCase cases[] = {
        {"missing key, integers", "框选截图 {0} × {1}", {1440, 900}, "框选截图 1440 × 900"},
        {"no arguments", "框选截图 {0} × {1}", {}, "框选截图 {0} × {1}"},
        {"same placeholder twice", "{0} 和 {0}", {"甲"}, "甲 和 甲"},
        {"placeholder without argument", "全屏截图 {0} × {1}", {1920}, "全屏截图 1920 × {1}"},
        {"not placeholders", "{a} { 0} {-1} {} {0x}", {"v"}, "{a} { 0} {-1} {} {0x}"},
        {"extra braces stay", "{{0}}", {"v"}, "{v}"},
        {"leading zeros", "{01}-{1}", {"a", "b"}, "b-b"},
        {"digits beyond a machine integer", "{99999999999999999999}", {"a"}, "{99999999999999999999}"},
        {"inserted text is not scanned again", "{0}{1}", {"{1}", "z"}, "{1}z"},
        {"text around", "前{0}后", {QStringLiteral("中")}, "前中后"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localized(c.key, c.args), c.expected) << c.name;
    }
}

TEST_F(LocalizedTest, DescribesArgumentsAsThePlatformDoes)
{
    // A whole double keeps its ".0", unlike an integer: 1440.0 against 1440. Exponents appear at
    // 1e16 and at 0.00001, while 0.0001 is still written out. A float is described with its own
    // precision, so 0.1f must not show the extra digits it gets when widened to double.
    const struct {
        QVariant value;
        QString expected;
    } cases[] = {
        {1440, "1440"},
        {qlonglong(-12345678901), "-12345678901"},
        {std::numeric_limits<qulonglong>::max(), "18446744073709551615"},
        {1440.0, "1440.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.0, "0.0"},
        {QVariant::fromValue(0.1f), "0.1"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {true, "true"},
        {QStringLiteral("照片.png"), "照片.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vq::foundation::describeArgument(c.value), c.expected) << c.value.typeName();
    }
}

TEST_F(LocalizedTest, ChoosesTheFirstUserLanguageWithATableElseSimplifiedChinese)
{
    // The list is tried in order and an entry without a table is skipped: fr-FR has none, so
    // {"fr-FR", "en-GB"} gives en, and fr-FR alone ends at zh-Hans. Hyphen and underscore are both
    // accepted, and zh_TW leads to zh-Hant without naming the script.
    const struct {
        QStringList languages;
        QString expected;
    } cases[] = {
        {{"en-US", "en"}, "en"}, {{"en_GB"}, "en"},      {{"fr-FR", "en-GB"}, "en"},  {{"zh-Hans-CN", "en"}, "zh-Hans"},
        {{"zh-CN"}, "zh-Hans"},  {{"zh_TW"}, "zh-Hant"}, {{"zh-Hant-HK"}, "zh-Hant"}, {{"de_DE"}, "de"},
        {{"de-AT", "en"}, "de"}, {{"ja-JP"}, "ja"},      {{"ko_KR"}, "ko"},           {{"fr-FR"}, "zh-Hans"},
        {{}, "zh-Hans"},
    };
    for (const auto& c : cases) {
        vq::foundation::overrideUILanguagesForTesting(c.languages);
        EXPECT_EQ(vq::foundation::preferredLocalization(), c.expected) << c.languages.join(',').toStdString();
    }
}

TEST_F(LocalizedTest, ReadsTheShippedTableAndFallsBackToTheKey)
{
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en-US")});
    EXPECT_EQ(localized(QStringLiteral("剪贴板写入失败，请重试复制")),
              "Couldn't write to the clipboard. Please try copying again.");
    EXPECT_EQ(localized(QStringLiteral("保存位置所在磁盘「{0}」未连接，请接回硬盘或在菜单中更换保存位置"), {"Backup"}),
              QString::fromUtf8("The disk \u201cBackup\u201d that holds the save folder is not connected. "
                                "Reconnect it, or choose another save folder in the menu."));
    // A key without a translation serves as its own template, so its placeholder is still filled.
    EXPECT_EQ(localized(QStringLiteral("没有翻译的文字 {0}"), {3}), "没有翻译的文字 3");

    // No language at all selects zh-Hans, where this text comes back the same as its key.
    vq::foundation::overrideUILanguagesForTesting(QStringList{});
    EXPECT_EQ(localized(QStringLiteral("剪贴板写入失败，请重试复制")), "剪贴板写入失败，请重试复制");
}

TEST_F(LocalizedTest, ATranslationMayReorderPlaceholdersAndALanguageChangeIsSeenAtTheNextCall)
{
    const QString key = QStringLiteral("把 {0} 移到 {1}");
    vq::foundation::installLocalizationTableForTesting(QStringLiteral("xa"), {{key, QStringLiteral("{1} <- {0}")}});
    vq::foundation::installLocalizationTableForTesting(QStringLiteral("xb"), {{key, QStringLiteral("{0} -> {1}")}});

    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xa")});
    EXPECT_EQ(localized(key, {"a", "b"}), "b <- a");
    EXPECT_EQ(localized(key), "{1} <- {0}"); // now from the cache
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xb")});
    EXPECT_EQ(localized(key, {"a", "b"}), "a -> b");
    // Going back to the first language shows that a template cached for one language is not served
    // for another.
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xa")});
    EXPECT_EQ(localized(key, {"a", "b"}), "b <- a");
}

TEST_F(LocalizedTest, ThreadsLookingUpWhileTheLanguageChangesGetOneLanguagesTextOrTheOther)
{
    const QString key = QStringLiteral("并发 {0}");
    vq::foundation::installLocalizationTableForTesting(QStringLiteral("xc"), {{key, QStringLiteral("C {0}")}});
    vq::foundation::installLocalizationTableForTesting(QStringLiteral("xd"), {{key, QStringLiteral("D {0}")}});
    // Must be set before the readers start: under a language without this key they would get the
    // key's own text, "并发 7", and count it as wrong.
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xc")});
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        // Each reader loops until stop is set and only counts mismatches; the verdict is given
        // once, after all have been joined.
        readers.emplace_back([&] {
            while (!stop) {
                const QString text = localized(key, {7});
                if (text != "C 7" && text != "D 7") {
                    ++wrong;
                }
            }
        });
    }
    // The last round has i = 1999, which is odd, so the loop ends on xc. The switch to xd after
    // the join is therefore a real change.
    for (int i = 0; i < 2000; ++i) {
        vq::foundation::overrideUILanguagesForTesting(QStringList{i % 2 ? QStringLiteral("xc") : QStringLiteral("xd")});
    }
    // Has to come before the joins, since the readers have no other way out of their loops.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong, 0);
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xd")});
    EXPECT_EQ(localized(key, {7}), "D 7"); // no template of the other language was left behind
}

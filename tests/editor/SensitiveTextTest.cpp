#include "editor/SensitiveText.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;

TEST(SensitiveText, EachRuleHasAMatchAndANearMiss)
{
    struct Case {
        int rule;
        QString match;
        QString nearMiss;
    };
    const QList<Case> cases{
        {0, "mail: li.wei+tag@example-mail.co", "li.wei@localhost"},
        {1, "电话 +86 13812345678", "213812345678"},
        {1, "13812345678", "12812345678"},
        {2, "138-1234-5678", "138-123-45678"},
        {3, "call +44 20 7946 0958", "a+44 20 7946 0958"},
        {4, "key SK-abcdefghijklmnop12", "sk-abcdefghijklmno"},
        {5, "AKIAIOSFODNN7EXAMPLE", "AKIAIOSFODNN7EXAMPLE1"},
        {6, "ghp_0123456789abcdefghij", "ghp_0123456789abcdefgh"},
        {7, "github_pat_11ABCDEFG_0123456789abcdef", "github_pat_11ABCDEFG_01234567"},
        {8, "xoxb-1234567890", "xoxc-1234567890"},
        {9, "AIzaSyA1234567890abcdefgh", "AIzaSyA1234567890"},
        {10, "api_key = \"0123456789abcdefghij\"", "api_key = \"0123456789abcdefghi\""},
        {10, "Token: abcdefghij0123456789", "Token:::::::abcdefghij0123456789"},
    };
    const auto& rules = sensitivePatterns();
    ASSERT_EQ(rules.size(), 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match.toStdString());
        EXPECT_TRUE(rules[c.rule].match(c.match).hasMatch());
        EXPECT_FALSE(rules[c.rule].match(c.nearMiss).hasMatch()) << c.nearMiss.toStdString();
    }
}

TEST(SensitiveText, LinesAreMatchedAfterNormalisationAndInCompactForm)
{
    // Full-width digits and hyphens.
    EXPECT_TRUE(isSensitiveLine(QStringLiteral("手机：１３８－１２３４－５６７８")));
    // An e-mail address split by a blank is found in the compact form.
    EXPECT_TRUE(isSensitiveLine(QStringLiteral("联系 li.wei@ example.com")));
    // Dashes and invisible joiners.
    EXPECT_EQ(normalizeRecognizedText(QStringLiteral("1\u2014\u2013\u2010\u2212\u200B\uFEFF２")),
              QStringLiteral("1----2"));
    EXPECT_EQ(compactRecognizedText(QStringLiteral(" a b\tc\n")), QStringLiteral("abc"));
    EXPECT_FALSE(isSensitiveLine(QStringLiteral("会议在 3 楼，共 12 人")));
}

TEST(SensitiveText, DigitRunsKeepTheirSeparatorsAndPercentSigns)
{
    struct Case {
        QString text;
        QStringList runs;
    };
    const QList<Case> cases{
        {"合计 12,345.67 元", {"12,345.67"}}, {"比例 3/4 和 45%", {"3/4", "45%"}}, {"2024年5月", {"2024", "5"}},
        {"１２３％", {"１２３％"}},           {"v1.2-3 build", {"1.2-3"}},         {"12, 34", {"12", "34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList found;
        auto matches = digitRunPattern().globalMatch(c.text);
        while (matches.hasNext()) {
            found.append(matches.next().captured());
        }
        EXPECT_EQ(found, c.runs);
    }
}

TEST(SensitiveText, RecognitionLanguagesFollowThePreferredLocalisation)
{
    struct Case {
        QString localization;
        QStringList languages;
    };
    for (const Case& c : QList<Case>{{"ko", {"ko-KR", "en-US", "zh-Hans"}},
                                     {"zh-Hant-TW", {"zh-Hant", "zh-Hans", "en-US"}},
                                     {"ja", {"ja-JP", "en-US", "zh-Hans"}},
                                     {"de", {"de-DE", "en-US"}},
                                     {"fr", {"zh-Hans", "zh-Hant", "en-US"}},
                                     {"", {"zh-Hans", "zh-Hant", "en-US"}}}) {
        EXPECT_EQ(recognitionLanguages(c.localization), c.languages) << c.localization.toStdString();
    }
}

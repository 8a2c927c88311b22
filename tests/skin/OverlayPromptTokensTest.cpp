#include "skin/OverlayPromptTokens.h"

#include <gtest/gtest.h>

using namespace vq::skin::prompt;

namespace vq::skin::prompt {
void PrintTo(const Token& token, std::ostream* out)
{
    *out << (token.kind == Token::Kind::key        ? "key:"
                 : token.kind == Token::Kind::text ? "text:"
                                                   : "/")
         << token.label.toStdString();
}
} // namespace vq::skin::prompt

namespace {

Token K(const char* label)
{
    return Token::key(QString::fromUtf8(label));
}
Token T(const char* text)
{
    return Token::text(QString::fromUtf8(text));
}
const Token S = Token::separator();

std::string describe(const QList<Segment>& segments)
{
    QString out;
    for (const Segment& segment : segments) {
        out += "[";
        for (const Token& token : segment) {
            out += token.kind == Token::Kind::key ? "key:" + token.label + " "
                : token.kind == Token::Kind::text ? "text:" + token.label + " "
                                                  : QString("/ ");
        }
        out += "]";
    }
    return out.toStdString();
}

} // namespace

TEST(OverlayPromptTokens, WorkedExamples)
{
    struct Case {
        const char* text;
        QList<Segment> segments;
    };
    const Case cases[] = {
        {"拖动框选截图 · Esc / 右键取消", {{T("拖动框选截图")}, {K("Esc"), S, K("右键"), T("取消")}}},
        {"点击锁定此框体尺寸 · 松开 ⌥ 回窗口锚定 · 空格切回自由测量",
         {{T("点击锁定此框体尺寸")}, {K("松开 ⌥"), T("回窗口锚定")}, {K("空格"), T("切回自由测量")}}},
        {"已选全屏 · 按回车或点顶部开始 · Esc 取消",
         {{T("已选全屏")}, {K("回车"), T("或点顶部开始")}, {K("Esc"), T("取消")}}},
        {"拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出",
         {{T("拖动测量（靠近边缘自动磁吸，"), K("⌘"), T("取消）")},
          {K("空格"), T("锚定窗口")},
          {K("Shift"), T("横/竖")},
          {K("Esc"), T("退出")}}},
        {"拖动框内平移，拽边角调大小 · ⌘ 跳过吸附 · 回车确定",
         {{T("拖动框内平移，拽边角调大小")}, {K("⌘"), T("跳过吸附")}, {K("回车"), T("确定")}}},
        // English, German and Japanese hints.
        {"Drag to select · Esc or Right-click to cancel",
         {{T("Drag to select")}, {K("Esc"), S, K("Right-click"), T("cancel")}}},
        {"Press Return to start · Esc to cancel", {{K("Return"), T("start")}, {K("Esc"), T("cancel")}}},
        {"Leertaste für Fenster · Esc oder Rechtsklick abbrechen",
         {{K("Leertaste"), T("Fenster")}, {K("Esc"), S, K("Rechtsklick"), T("abbrechen")}}},
        {"ドラッグで選択 · Escでキャンセル", {{T("ドラッグで選択")}, {K("Esc"), T("キャンセル")}}},
        {"⌥ を離して戻る", {{K("⌥ 離す"), T("戻る")}}},
        // Word boundaries: "Esc" does not start "Escape", "Space" does not start "Spaces".
        {"Escape closes", {{T("Escape closes")}}},
        {"Spaces count", {{T("Spaces count")}}},
        // A bare phrase is a single key; empty parts vanish; a lone dot splits too.
        {"Esc", {{K("Esc")}}},
        {" ·  · 空格", {{K("空格")}}},
        {"复制·粘贴", {{T("复制")}, {T("粘贴")}}},
        {"", {}},
        // Glyph keys inside text: the key letter stays in the text that follows.
        {"按 ⌘C 复制", {{T("按"), K("⌘"), T("C 复制")}}},
        // A joiner followed by no key phrase leaves the text as it is.
        {"Esc / later", {{K("Esc"), T("/ later")}}},
        // Half-width parentheses keep their separators, which become ", " in Latin text.
        {"Drag (snaps · ⌘ off) · Esc", {{T("Drag (snaps,"), K("⌘"), T("off)")}, {K("Esc")}}},
    };
    for (const Case& c : cases) {
        const QList<Segment> segments = tokenize(QString::fromUtf8(c.text));
        EXPECT_EQ(segments, c.segments) << c.text << "\n  got " << describe(segments);
    }
}

TEST(OverlayPromptTokens, Helpers)
{
    EXPECT_EQ(stripConnector(" to start", {" to ", " "}), "start");
    EXPECT_EQ(stripConnector("  two", {" "}), " two"); // one connector only
    EXPECT_EQ(stripConnector("x", {" "}), "x");
    EXPECT_TRUE(containsWideScalar("abc中"));
    EXPECT_FALSE(containsWideScalar("abc ⌘ ⌥ · é"));
    EXPECT_TRUE(containsWideScalar(QString::fromUcs4(U"\U0001F600")));
    const Parenthetical full = splitParenthetical("拖动测量（靠近）");
    EXPECT_EQ(full.head, "拖动测量");
    EXPECT_EQ(full.tail, "（靠近）");
    EXPECT_EQ(splitParenthetical("plain").tail, "");
    EXPECT_EQ(splitParenthetical("(all)").head, "");
    EXPECT_EQ(trimSpaces("\t a b \t"), "a b");
    EXPECT_EQ(trimSpaces("a\n"), "a\n");

    EXPECT_TRUE(parenthesisOpenAfter("a（b", false));
    EXPECT_TRUE(parenthesisOpenAfter("plain", true));
    EXPECT_FALSE(parenthesisOpenAfter("b）", true));
    EXPECT_FALSE(parenthesisOpenAfter("(b)", false));
}

// Each key phrase, followed by its first filler word, becomes its cap and drops the filler; each
// joiner between two key phrases makes the second one a cap too.
TEST(OverlayPromptTokens, EveryKeyPhraseAndJoinerIsRecognised)
{
    for (const PrefixRule& rule : prefixRules()) {
        const QString text = rule.phrase + rule.connectors.first() + QStringLiteral("go");
        EXPECT_EQ(describe(tokenize(text)), describe({{Token::key(rule.keyLabel), T("go")}})) << text.toStdString();
    }
    for (const QString& joiner : secondKeyJoiners()) {
        const QString text = QStringLiteral("Esc") + joiner + QStringLiteral("Shift go");
        EXPECT_EQ(describe(tokenize(text)), describe({{K("Esc"), S, K("Shift"), T("go")}})) << text.toStdString();
    }
}

/*
 * Breaks a prompt into segments and each segment into key caps, texts and separators. tokenize
 * cuts the text at middle dots outside parentheses, then parseSegment looks for a known key phrase
 * at the start of each part, and for a second one after a joiner. What remains goes through
 * parseKeysAndText, which picks out single ⌘ and ⌥ signs. The rule and joiner tables are searched
 * in order and the first match wins, so their order is part of the behaviour. The parenthesis
 * helpers at the end work on the text of single tokens.
 */
#include "skin/OverlayPromptTokens.h"

#include <optional>

namespace vq::skin::prompt {

namespace {

const QChar kMiddleDot(0x00B7);

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A phrase ending in a letter only matches a whole word: "Esc" must not start "Escape".
bool matchesUnblocked(const QString& text, const QString& phrase)
{
    if (!text.startsWith(phrase)) {
        return false;
    }
    return !(isAsciiLetter(phrase.back()) && text.size() > phrase.size() && isAsciiLetter(text.at(phrase.size())));
}

const PrefixRule* firstRuleAt(const QString& text)
{
    for (const PrefixRule& rule : prefixRules()) {
        if (matchesUnblocked(text, rule.phrase)) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

const QList<PrefixRule>& prefixRules()
{
    // A phrase must stand before any shorter one that begins it. Connectors follow the same rule:
    // with " " ahead of " to ", "Return to finish" would keep "to finish" instead of "finish".
    static const QList<PrefixRule> rules{
        {"按住 ⌥", "按住 ⌥", {" "}},
        {"松开 ⌥", "松开 ⌥", {" "}},
        {"按空格", "空格", {" "}},
        {"按回车", "回车", {" "}},
        {"右键", "右键", {" "}},
        {"空格", "空格", {" "}},
        {"回车", "回车", {" "}},
        {"Press Return", "Return", {" to ", " "}},
        {"Release ⌥", "Release ⌥", {" "}},
        {"Hold ⌥", "Hold ⌥", {" "}},
        {"Right-click", "Right-click", {" to ", " "}},
        {"right-click", "Right-click", {" to ", " "}},
        {"Space", "Space", {" で", "で", " "}},
        {"Shift", "Shift", {" "}},
        {"Return", "Return", {" to ", " で", "で", " "}},
        {"Esc", "Esc", {" to ", " で", "で", " "}},
        {"右クリック", "右クリック", {"で", " "}},
        {"⌥ を離して", "⌥ 離す", {" "}},
        // Before the bare ⌥, which would otherwise take the first word of it.
        {"⌥ loslassen", "⌥ loslassen", {" für ", " "}},
        {"⌥", "⌥", {" で", "で", " "}},
        {"Rechtsklick", "Rechtsklick", {" "}},
        {"Leertaste", "Leertaste", {" für ", " "}},
    };
    return rules;
}

const QStringList& secondKeyJoiners()
{
    // Each joiner must end exactly where the next key phrase begins, because the rule search looks
    // only at the start of what follows.
    static const QStringList joiners{" / ", " or ", " または", " oder "};
    return joiners;
}

QString trimSpaces(const QString& text)
{
    qsizetype start = 0, end = text.size();
    // For a text of blanks only, start reaches end here and the second loop does not run, which
    // gives an empty string.
    while (start < end && isSpace(text.at(start))) {
        ++start;
    }
    while (end > start && isSpace(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

QStringList splitSegments(const QString& text)
{
    QStringList segments;
    QString current;
    int depth = 0;
    auto endSegment = [&] {
        // Blank parts vanish here, so doubled, leading or trailing dots make no empty segments.
        const QString trimmed = trimSpaces(current);
        if (!trimmed.isEmpty()) {
            segments.append(trimmed);
        }
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(' || c == u'（') {
            current += c;
            ++depth;
        } else if (c == u')' || c == u'）') {
            current += c;
            // Held at zero so that a stray closing parenthesis does not cancel a later opening
            // one: in ") (a · b)" the dot must still count as enclosed.
            depth = std::max(depth - 1, 0);
        } else if (depth > 0) {
            // Inside parentheses dots are kept, so an opening parenthesis that is never closed
            // keeps the rest of the text in one segment.
            current += c;
        } else if (c == u' ' && i + 2 < text.size() && text.at(i + 1) == kMiddleDot && text.at(i + 2) == u' ') {
            endSegment();
            // Skips the dot and the space after it; the loop's own step passes the space before
            // it.
            i += 2;
        } else if (c == kMiddleDot) {
            endSegment();
        } else {
            current += c;
        }
    }
    endSegment();
    return segments;
}

QString stripConnector(const QString& text, const QStringList& connectors)
{
    for (const QString& connector : connectors) {
        if (text.startsWith(connector)) {
            // At most one connector is removed, and a text that starts with none comes back
            // unchanged.
            return text.mid(connector.size());
        }
    }
    return text;
}

bool containsWideScalar(const QString& text)
{
    // Whole code points are compared, so a character stored as a surrogate pair counts by its real
    // value. The signs ⌘ and ⌥ lie below the limit and do not make a text wide.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar > 0x2FFF) {
            return true;
        }
    }
    return false;
}

QString shownKeyLabel(const QString& label)
{
    QString shown = label;
    // Signs are replaced anywhere in the label, so "Hold ⌥" shows as "Hold Alt". Tokens keep the
    // original signs.
    shown.replace(u'⌘', QStringLiteral("Ctrl"));
    shown.replace(u'⌥', QStringLiteral("Alt"));
    return shown;
}

void parseKeysAndText(const QString& text, Segment& tokens)
{
    // Dots that survive splitting stood inside parentheses and turn into commas: "(a · b)" reads
    // "(a, b)", or takes the full-width comma when the text has wide characters.
    const QString comma = containsWideScalar(text) ? QStringLiteral("，") : QStringLiteral(", ");
    QString source = text;
    source.replace(QStringLiteral(" \u00B7 "), comma);
    QString buffer;
    auto flush = [&] {
        const QString trimmed = trimSpaces(buffer);
        if (!trimmed.isEmpty()) {
            tokens.append(Token::text(trimmed));
        }
        buffer.clear();
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'⌘' || c == u'⌥') {
            // Text gathered so far goes out before the key to keep the reading order: "Drag ⌥ now"
            // gives the text "Drag", the key ⌥ and the text "now".
            flush();
            tokens.append(Token::key(QString(c)));
            while (i + 1 < source.size() && source.at(i + 1) == u' ') {
                ++i;
            }
        } else {
            buffer += c;
        }
    }
    flush();
}

Segment parseSegment(const QString& segment)
{
    Segment tokens;
    const PrefixRule* rule = firstRuleAt(segment);
    if (!rule) {
        parseKeysAndText(trimSpaces(segment), tokens);
        return tokens;
    }
    tokens.append(Token::key(rule->keyLabel));
    const QString rest = segment.mid(rule->phrase.size());
    std::optional<QString> remainder;
    for (const QString& joiner : secondKeyJoiners()) {
        if (!rest.startsWith(joiner)) {
            continue;
        }
        const QString after = rest.mid(joiner.size());
        // A joiner counts only when a key phrase follows. "Space / Esc to cancel" gives two caps
        // with a separator and the text "cancel", while "Space or click" keeps "or click" as text.
        if (const PrefixRule* second = firstRuleAt(after)) {
            tokens.append(Token::separator());
            tokens.append(Token::key(second->keyLabel));
            remainder = stripConnector(after.mid(second->phrase.size()), second->connectors);
            break;
        }
    }
    // An empty remainder differs from none: after "Space / Esc" it is set but empty, so the text
    // behind the first key is not used again.
    const QString left = trimSpaces(remainder.value_or(stripConnector(rest, rule->connectors)));
    if (!left.isEmpty()) {
        parseKeysAndText(left, tokens);
    }
    return tokens;
}

QList<Segment> tokenize(const QString& text)
{
    QList<Segment> segments;
    for (const QString& part : splitSegments(text)) {
        Segment tokens = parseSegment(part);
        if (!tokens.isEmpty()) {
            segments.append(std::move(tokens));
        }
    }
    return segments;
}

Parenthetical splitParenthetical(const QString& text)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'（' || text.at(i) == u'(') {
            at = i;
            break;
        }
    }
    if (at < 0) {
        return {text, {}};
    }
    // The parenthesis itself goes to the tail and the space before it stays in the head: "pan
    // (slow)" gives "pan " and "(slow)".
    return {text.left(at), text.mid(at)};
}

bool parenthesisOpenAfter(const QString& text, bool openBefore)
{
    // An open state carries over texts without parentheses. A text with both kinds, such as
    // "(slow)", ends closed.
    bool open = openBefore || text.contains(u'（') || text.contains(u'(');
    if (text.contains(u'）') || text.contains(u')')) {
        open = false;
    }
    return open;
}

} // namespace vq::skin::prompt

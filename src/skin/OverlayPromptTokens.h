#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vq::skin::prompt {

// One typographic token of a prompt: a key cap, a text run, or the small "/" between keys.
struct Token {
    enum class Kind { key, text, separator };
    Kind kind = Kind::text;
    QString label; // the key cap's label or the text; empty for a separator

    static Token key(QString label) { return {Kind::key, std::move(label)}; }
    static Token text(QString text) { return {Kind::text, std::move(text)}; }
    static Token separator() { return {Kind::separator, {}}; }
    bool isKey(const QString& name) const { return kind == Kind::key && label == name; }

    bool operator==(const Token&) const = default;
};

using Segment = QList<Token>; // never empty

// Words at the start of a segment that name a key or gesture, the cap that replaces them, and
// filler words of which the first one found right after the key is dropped.
struct PrefixRule {
    QString phrase;
    QString keyLabel;
    QStringList connectors;
};

const QList<PrefixRule>& prefixRules();
// Words between two key phrases that make the second one a key cap too.
const QStringList& secondKeyJoiners();

// The prompt as segments of tokens; parts that yield no token are dropped.
QList<Segment> tokenize(const QString& text);

// The steps of tokenize.
QStringList splitSegments(const QString& text);
Segment parseSegment(const QString& segment);
void parseKeysAndText(const QString& text, Segment& tokens);
QString stripConnector(const QString& text, const QStringList& connectors);
struct Parenthetical {
    QString head;
    QString tail; // empty when the text has no parenthesis
};
Parenthetical splitParenthetical(const QString& text);

// The label a key cap shows: the command and option signs of the program's texts read as the
// keys Linux users press (Ctrl, Alt).
QString shownKeyLabel(const QString& label);

// True when some character of the text is above U+2FFF (CJK and other wide scripts).
bool containsWideScalar(const QString& text);

// Spaces and tabs trimmed from both ends; line breaks stay.
QString trimSpaces(const QString& text);

// Whether a parenthesis is open after a text token, given whether one was open before it.
bool parenthesisOpenAfter(const QString& text, bool openBefore);

} // namespace vq::skin::prompt

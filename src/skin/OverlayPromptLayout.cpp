/*
 * Turns the tokens of a prompt into a row of pieces with roles, fonts and x positions, and derives
 * from that row the width a capsule needs. Metrics fixes every font and distance for one size and
 * form, and layoutRow walks the segments once with a running x. preferredWidth runs the same
 * layout that the drawing code uses, so measured and drawn widths agree for equal metrics. It
 * tries the regular form first and the compact one only when the regular does not fit.
 */
#include "skin/OverlayPromptLayout.h"

#include "skin/Fonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace vq::skin::prompt {

namespace {

QFont promptFont(double size, QFont::Weight weight)
{
    return interfaceFont(roundToHalfPoint(size), weight);
}

double runWidth(const QString& text, const QFont& font)
{
    // Rounded up so that the next piece starts no closer than the real advance: a run of 30.2
    // takes 31.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

bool endsWithOpening(const Token& token)
{
    return token.kind == Token::Kind::text
        && (token.label.endsWith(u'，') || token.label.endsWith(u'（') || token.label.endsWith(u'('));
}

bool startsWithClosing(const Token& token)
{
    return token.kind == Token::Kind::text && (token.label.startsWith(u'）') || token.label.startsWith(u')'));
}

double gapBetween(const Token& previous, const Token& token, const Metrics& m)
{
    // The order of the tests decides: a separator wins over parentheses, and an opening before the
    // gap wins over a closing after it. A key between "(" and ")" thus stands 1 from the first and
    // 2 from the second.
    if (previous.kind == Token::Kind::separator || token.kind == Token::Kind::separator) {
        return m.separatorGap;
    }
    if (endsWithOpening(previous)) {
        return 1;
    }
    if (startsWithClosing(token)) {
        return 2;
    }
    return m.tokenGap;
}

} // namespace

Metrics::Metrics(bool isCompact, double size) : compact(isCompact)
{
    const double s = compact ? 0.9 : 1.0;
    primaryFont = promptFont((size + 0.5) * s, QFont::DemiBold);
    primaryKeyFont = promptFont((size - 0.8) * s, QFont::DemiBold);
    secondaryFont = promptFont((size - 0.5) * s, QFont::Medium);
    // The floor of 9.5 keeps small caps readable: at size 11 the compact form would give (11 -
    // 1.5) * 0.9 = 8.55 and takes 9.5 instead.
    secondaryKeyFont = promptFont(std::max((size - 1.5) * s, 9.5), QFont::Medium);
    separatorFont = promptFont(std::max((size - 1.5) * s, 9.5), QFont::Normal);
    primaryKeyPadding = compact ? 6 : 7.5;
    primaryKeyMinWidth = compact ? 21 : 24;
    primaryKeyHeight = compact ? 19.5 : 21.5;
    primaryKeyRadius = compact ? 5.6 : 6.5;
    secondaryKeyPadding = compact ? 4.8 : 5.8;
    secondaryKeyMinWidth = compact ? 18 : 20;
    secondaryKeyHeight = compact ? 17 : 18.5;
    secondaryKeyRadius = compact ? 4.6 : 5.2;
    tokenGap = compact ? 4.5 : 5.5;
    separatorGap = compact ? 3.2 : 3.8;
    firstSegmentGap = compact ? 16 : 22;
    segmentGap = compact ? 11 : 15;
    horizontalPadding = compact ? 12.5 : 16.5;
}

SegmentStyle segmentStyle(const QList<Segment>& segments, qsizetype index)
{
    // Position comes first, so a prompt that opens with Esc still shows it as the main
    // instruction. For later segments, first() relies on segments never being empty.
    if (index == 0) {
        return SegmentStyle::primary;
    }
    return segments[index].first().isKey(QStringLiteral("Esc")) ? SegmentStyle::escape : SegmentStyle::secondary;
}

PromptRow layoutRow(const QList<Segment>& segments, const Metrics& m)
{
    PromptRow row;
    double x = 0;
    for (qsizetype s = 0; s < segments.size(); ++s) {
        if (s == 1) {
            // The divider has no width of its own and stands in the middle of the gap. With
            // regular metrics and x at 100, it goes to 111 and the second segment starts at 122.
            row.items.append({Role::divider, x + m.firstSegmentGap / 2, 0, {}, {}});
            x += m.firstSegmentGap;
        } else if (s > 1) {
            x += m.segmentGap;
        }
        const SegmentStyle style = segmentStyle(segments, s);
        const Segment& tokens = segments[s];
        bool parenthesisOpen = false;
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            const Token& token = tokens[t];
            if (t > 0) {
                x += gapBetween(tokens[t - 1], token, m);
            }
            // Only the first two tokens of the first segment are emphasised, typically a key and
            // its text. A key inside a parenthesis is not: in "Press (⌥)" the cap is the second
            // token, but the text before it has left the parenthesis open.
            const bool primary = style == SegmentStyle::primary && t < 2 && !parenthesisOpen;
            switch (token.kind) {
            case Token::Kind::key: {
                const QFont font = withKerning(primary ? m.primaryKeyFont : m.secondaryKeyFont, primary ? 0.12 : 0.08);
                // The shown label is what gets measured, so ⌥ takes the width of "Alt".
                const QString label = shownKeyLabel(token.label);
                // Regular primary caps add 7.5 on both sides: a label 20 wide gives 35, while one
                // 6 wide gives 21 and is raised to the minimum of 24.
                const double width = primary
                    ? std::max(m.primaryKeyMinWidth, 2 * m.primaryKeyPadding + runWidth(label, font))
                    : std::max(m.secondaryKeyMinWidth, 2 * m.secondaryKeyPadding + runWidth(label, font));
                const Role role =
                    primary ? Role::primaryKey : (style == SegmentStyle::escape ? Role::escapeKey : Role::secondaryKey);
                row.items.append({role, x, width, label, font});
                x += width;
                break;
            }
            case Token::Kind::separator: {
                const QFont font = withKerning(m.separatorFont, 0);
                const QString slash = QStringLiteral("/");
                const double width = runWidth(slash, font);
                row.items.append({Role::separator, x, width, slash, font});
                x += width;
                break;
            }
            case Token::Kind::text: {
                if (primary) {
                    // The part from the first parenthesis on becomes a dimmer run in the secondary
                    // font. It follows the head with no added gap, as the head keeps its own
                    // trailing space.
                    const Parenthetical parts = splitParenthetical(token.label);
                    if (!parts.head.isEmpty()) {
                        const QFont font = withKerning(m.primaryFont, 0.22);
                        const double width = runWidth(parts.head, font);
                        row.items.append({Role::primaryText, x, width, parts.head, font});
                        x += width;
                    }
                    if (!parts.tail.isEmpty()) {
                        const QFont font = withKerning(m.secondaryFont, 0.15);
                        const double width = runWidth(parts.tail, font);
                        row.items.append({Role::tailText, x, width, parts.tail, font});
                        x += width;
                    }
                } else {
                    const QFont font = withKerning(m.secondaryFont, 0.18);
                    const double width = runWidth(token.label, font);
                    row.items.append({style == SegmentStyle::escape ? Role::escapeText : Role::secondaryText, x, width,
                                      token.label, font});
                    x += width;
                }
                // Updated after the token is placed, so a text that opens a parenthesis is itself
                // styled by the state before it.
                parenthesisOpen = parenthesisOpenAfter(token.label, parenthesisOpen);
                break;
            }
            }
        }
    }
    row.width = std::ceil(x);
    return row;
}

double preferredWidth(const QString& text, double fontSize, double maximumWidth)
{
    const QList<Segment> segments = tokenize(text);
    const Metrics regular(false, fontSize);
    const double need = 2 * regular.horizontalPadding + measure(segments, regular);
    // A content width of 100 needs 2 * 16.5 + 100 = 133 in the regular form. An empty text needs
    // 33 and is raised to 72.
    if (maximumWidth >= need) {
        return std::max(std::ceil(need), 72.0);
    }
    const Metrics compact(true, fontSize);
    // The maximum is applied last, so a maximum below 72 wins over the minimum width.
    return std::min(maximumWidth,
                    std::max(std::ceil(2 * compact.horizontalPadding + measure(segments, compact)), 72.0));
}

} // namespace vq::skin::prompt

/*
 * Decides whether a recognised line holds sensitive text, supplies the pattern for digit runs and
 * chooses the recognition languages. A line is normalised, then also stripped of spaces, and both
 * forms are tried against the same rules. The patterns are built once, on first use, and shared by
 * later calls.
 */
#include "editor/SensitiveText.h"

#include "editor/EditorLog.h"
#include "foundation/Localized.h"

namespace vq::editor {

const QList<QRegularExpression>& sensitivePatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        // Matching ignores case, so A-Z covers small letters too. The digit lookarounds keep a
        // mobile number from being found inside a longer run of digits.
        const QStringList sources{
            QStringLiteral(R"([A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,})"),
            QStringLiteral(R"((?<!\d)(?:\+?86[\s\-]?)?1[3-9]\d{9}(?!\d))"),
            QStringLiteral(R"((?<!\d)1[3-9]\d[\s\-]\d{4}[\s\-]\d{4}(?!\d))"),
            QStringLiteral(R"((?<!\w)\+\d{1,3}[\s\-]?\d{2,4}[\s\-]?\d{3,4}[\s\-]?\d{3,4}(?!\d))"),
            // Token formats by the prefixes their issuers publish.
            QStringLiteral(R"(sk-[A-Z0-9_\-]{16,})"),
            QStringLiteral(R"(AKIA[A-Z0-9]{16}(?![A-Z0-9]))"),
            QStringLiteral(R"(ghp_[A-Z0-9]{20,})"),
            QStringLiteral(R"(github_pat_[A-Z0-9_]{20,})"),
            QStringLiteral(R"(xox[abprs]-[A-Z0-9\-]{10,})"),
            QStringLiteral(R"(AIza[A-Z0-9_\-]{20,})"),
            QStringLiteral(R"((?:apikey|api_key|api-key|secret|token)["'\s:=]{1,6}[A-Z0-9_\-]{20,})"),
        };
        QList<QRegularExpression> compiled;
        for (const QString& source : sources) {
            QRegularExpression pattern(source, QRegularExpression::CaseInsensitiveOption);
            // An invalid rule is logged and skipped, and the others still apply.
            if (pattern.isValid()) {
                pattern.optimize();
                compiled.append(pattern);
            } else {
                qCWarning(lcEditor) << "sensitive-text rule left out:" << source << pattern.errorString();
            }
        }
        return compiled;
    }();
    return patterns;
}

// Matches digit groups joined by single separators, with an optional percent sign: "1,234.50%" is
// one run, but two spaces between groups make two. Full-width signs are listed because this runs
// on text that has not been normalised.
const QRegularExpression& digitRunPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(QStringLiteral(R"(\p{Nd}+(?:[\p{Zs},.，．:：/／+＋−–—\-]\p{Nd}+)*[%％]?)"));
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

// The result can be shorter than the input, so positions in it must not be used for the line's
// character boxes.
QString normalizeRecognizedText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            // Full-width forms lie at a fixed distance from ASCII: U+FF21 becomes 0x41, the letter
            // A.
            result.append(QChar(char16_t(u - 0xFF01 + 0x21)));
        } else if (u == 0x3000) {
            result.append(QLatin1Char(' '));
        } else if (u == 0x2014 || u == 0x2013 || u == 0x2010 || u == 0x2212) {
            // The rules know only the plain hyphen, so dashes and the minus sign are folded into
            // it.
            result.append(QLatin1Char('-'));
        } else if (u == 0x200B || u == 0x200C || u == 0x200D || u == 0xFEFF) {
            continue;
        } else {
            result.append(c);
        }
    }
    return result;
}

QString compactRecognizedText(const QString& normalized)
{
    QString result;
    result.reserve(normalized.size());
    for (const QChar c : normalized) {
        if (!c.isSpace()) {
            result.append(c);
        }
    }
    return result;
}

bool isSensitiveLine(const QString& text)
{
    const QString normalized = normalizeRecognizedText(text);
    const QString compact = compactRecognizedText(normalized);
    // Both forms are needed. Compacting rejoins an address or token that recognition split with
    // spaces, but it can also push a neighbouring digit against a phone number, which the
    // lookbehind then rejects; the spaced form still matches that one.
    for (const QString* form : {&normalized, &compact}) {
        for (const QRegularExpression& pattern : sensitivePatterns()) {
            if (pattern.match(*form).hasMatch()) {
                return true;
            }
        }
    }
    return false;
}

QStringList recognitionLanguages(const QString& localization)
{
    const QString first = localization.isEmpty() ? QStringLiteral("zh-Hans") : localization;
    // Prefixes are compared, so "ko" and "ko-KR" choose the same list.
    if (first.startsWith(QLatin1String("ko"))) {
        return {QStringLiteral("ko-KR"), QStringLiteral("en-US"), QStringLiteral("zh-Hans")};
    }
    if (first.startsWith(QLatin1String("zh-Hant"))) {
        return {QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"), QStringLiteral("en-US")};
    }
    if (first.startsWith(QLatin1String("ja"))) {
        return {QStringLiteral("ja-JP"), QStringLiteral("en-US"), QStringLiteral("zh-Hans")};
    }
    if (first.startsWith(QLatin1String("de"))) {
        return {QStringLiteral("de-DE"), QStringLiteral("en-US")};
    }
    // Everything else ends here, including English and an empty localization, which was replaced
    // by zh-Hans above.
    return {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
}

QStringList recognitionLanguages()
{
    return recognitionLanguages(foundation::preferredLocalization());
}

} // namespace vq::editor

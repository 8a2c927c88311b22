/*
 * Finds C++ files below a project folder and scans them as text, using patterns and a small reader
 * of literals rather than a compiler. Loading blanks the comments first, so later scans do not see
 * commented-out calls, yet line numbers still fit the file on disk. The key scan finds a call by
 * pattern, has the literal behind it decoded, and turns the call's offset into a path and line.
 * Comment stripping and literal reading share one rule for where a raw literal ends.
 */
#include "SourceTree.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace vq::test {

QString projectSourceDir()
{
    return QStringLiteral(VORQUELL_SOURCE_DIR);
}

QList<SourceFile> sourceFiles(const QString& folder)
{
    const QString root = projectSourceDir();
    QList<SourceFile> files;
    QDirIterator it(root + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out without a report, so callers see a shorter list
        // rather than an error.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The extra 1 drops the slash after the root, which makes the path relative to the project
        // folder.
        files.append({path.mid(root.size() + 1), withoutComments(QString::fromUtf8(file.readAll()))});
    }
    // QDirIterator promises no order; sorting keeps reports the same from run to run.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

namespace {

// Where a raw literal R"delim( ... )delim" that opens at offset (at the R) ends, or -1.
qsizetype rawLiteralEnd(const QString& text, qsizetype r)
{
    // The delimiter starts at r + 2, after the R and the quote. For R"x(a)x" at 0, open is 3, the
    // closing text )x" is found at 5, and the result is 8, just past the last quote.
    const qsizetype open = text.indexOf(u'(', r + 2);
    if (open < 0) {
        return -1;
    }
    const QString closing = u')' + text.mid(r + 2, open - r - 2) + u'"';
    const qsizetype close = text.indexOf(closing, open + 1);
    return close < 0 ? -1 : close + closing.size();
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

QString withoutComments(const QString& text)
{
    // The scan reads text and writes spaces only to out, which keeps its length, so one index
    // serves both.
    QString out = text;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
            // Stops at the line break without consuming it, so the break survives in out.
            while (i < n && text[i] != u'\n') {
                out[i++] = u' ';
            }
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = close < 0 ? n : close + 2;
            for (; i < stop; ++i) {
                if (text[i] != u'\n') {
                    out[i] = u' ';
                }
            }
        } else if (c == u'R' && i + 1 < n && text[i + 1] == u'"'
                   && (i == 0 || !isIdentifierChar(text[i - 1]) || text[i - 1] == u'u' || text[i - 1] == u'8'
                       || text[i - 1] == u'U' || text[i - 1] == u'L')) {
            // Raw literals are skipped whole, because quotes, backslashes and // inside them have
            // no special meaning. If the end is not found, the rest of the text stays as written.
            const qsizetype end = rawLiteralEnd(text, i);
            i = end < 0 ? n : end;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && text[i - 1].isDigit()))) {
            // A literal (a quote after a digit is a digit separator, 1'000).
            ++i;
            // A backslash takes the next character with it, so \" does not end the literal.
            // Stopping at a line break limits an unclosed quote to its own line.
            while (i < n && text[i] != c && text[i] != u'\n') {
                i += text[i] == u'\\' ? 2 : 1;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

int lineAt(const QString& text, qsizetype offset)
{
    return int(QStringView(text).left(offset).count(u'\n')) + 1;
}

namespace {

// Decodes the escapes of an ordinary literal's body.
QString decodeEscapes(QStringView body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash with nothing after it is kept as it is.
        if (body[i] != u'\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const QChar e = body[++i];
        switch (e.unicode()) {
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '0':
            out += QChar(0);
            break;
        case 'u':
        case 'U': {
            const int digits = e == u'u' ? 4 : 8;
            const char32_t code = char32_t(body.mid(i + 1, digits).toUInt(nullptr, 16));
            out += QString::fromUcs4(&code, 1);
            i += digits;
            break;
        }
        default:
            out += e;
            break; // \" \\ \' \?
        }
    }
    return out;
}

} // namespace

std::optional<QString> stringLiteralAt(const QString& text, qsizetype offset, qsizetype* end)
{
    // \G ties the match to the given offset, so a literal further on is not taken by mistake. \s*
    // also crosses line breaks, which joins literals split over several lines.
    static const QRegularExpression start(QStringLiteral(R"(\G\s*(u8|u|U|L)?(R)?")"));
    QString value;
    bool found = false;
    qsizetype at = offset;
    for (;;) {
        const auto match = start.match(text, at);
        if (!match.hasMatch()) {
            break;
        }
        const qsizetype quote = match.capturedEnd() - 1;
        if (!match.captured(2).isEmpty()) {
            const qsizetype r = quote - 1;
            const qsizetype close = rawLiteralEnd(text, r);
            // An unfinished literal ends the run, but the value of those already read is still
            // returned.
            if (close < 0) {
                break;
            }
            const qsizetype open = text.indexOf(u'(', r + 2);
            const qsizetype delimiter = open - r - 2;
            // close is past the final quote, so the delimiter, its parenthesis and the quote are
            // taken off. For R"x(a)x" at 0 that is mid(4, 8 - 1 - 2 - 3 - 1), the single character
            // a.
            value += QStringView(text).mid(open + 1, close - delimiter - 2 - open - 1);
            at = close;
        } else {
            qsizetype i = quote + 1;
            while (i < text.size() && text[i] != u'"' && text[i] != u'\n') {
                i += text[i] == u'\\' ? 2 : 1;
            }
            if (i >= text.size() || text[i] != u'"') {
                break;
            }
            value += decodeEscapes(QStringView(text).mid(quote + 1, i - quote - 1));
            at = i + 1;
        }
        found = true;
    }
    if (!found) {
        return std::nullopt;
    }
    // Only a successful read sets end; without a literal the caller's value stays untouched.
    if (end) {
        *end = at;
    }
    return value;
}

QList<TextKeyUse> textKeysIn(const SourceFile& file)
{
    // The call, then what may wrap the literal.
    static const QRegularExpression call(QStringLiteral(
        R"(\b(localized|textKey)\s*\(\s*(QStringLiteral\s*\(|QString::fromUtf8\s*\(|QLatin1String\s*\(|QString\s*\()?)"));
    QList<TextKeyUse> uses;
    auto it = call.globalMatch(file.text);
    while (it.hasNext()) {
        const auto match = it.next();
        qsizetype end = 0;
        // A call whose argument does not start with a literal, such as a variable or the
        // function's own declaration, gives no use.
        if (const auto key = stringLiteralAt(file.text, match.capturedEnd(), &end)) {
            // What follows the literal (and the wrapper's closing parenthesis): "+" adds to the key.
            static const QRegularExpression addedTo(QStringLiteral(R"(\G\s*\+)"));
            static const QRegularExpression wrapperAddedTo(QStringLiteral(R"(\G\s*\)\s*\+)"));
            // With a wrapper, end is still before the wrapper's closing parenthesis, so the
            // pattern has to step over it before looking for the plus.
            const bool built =
                (match.captured(2).isEmpty() ? addedTo : wrapperAddedTo).match(file.text, end).hasMatch();
            uses.append({*key, file.path + u':' + QString::number(lineAt(file.text, match.capturedStart())), built});
        }
    }
    return uses;
}

} // namespace vq::test

// Helper of ocr-vs-tesseract.sh: the character error rate of the program's recogniser against the
// tesseract command line tool's on the same images and settings.
//   editor_ocr_quality make <dir>    writes the fixed pages (the screenshot and the rendered
//                                    lines) as <dir>/<name>.png
//   editor_ocr_quality score <dir>   recognises them in process and reads the command's words from
//                                    <dir>/<name>.tsv; prints the error rates by group of lines
// Text is compared without blanks (the recognisers space CJK text their own ways) and with
// full-width forms folded. A recognised word counts for the drawn line whose box holds its centre.
#include "OcrFixtures.h"

#include "platform/TesseractTextRecognizer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QStringList kLanguages{QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};

// Full-width punctuation counts as its ASCII twin ("：" and ":" read alike).
QString withoutBlanks(const QString& text)
{
    QString kept;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (!c.isSpace()) {
            kept.append(c);
        }
    }
    return kept;
}

qsizetype editDistance(const QString& a, const QString& b)
{
    std::vector<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Pieces of recognised text with where they were found, in reading order along a line.
struct Piece {
    QPointF centre;
    QString text;
};

// The text read for each drawn line: its pieces from left to right.
QStringList readPerLine(const TextPage& page, const QList<Piece>& pieces)
{
    QList<QList<Piece>> found(page.lines.size());
    for (const Piece& piece : pieces) {
        for (qsizetype i = 0; i < page.lines.size(); ++i) {
            if (QRectF(page.lines[i].box).contains(piece.centre)) {
                found[i].append(piece);
                break;
            }
        }
    }
    QStringList texts;
    for (QList<Piece>& line : found) {
        std::stable_sort(line.begin(), line.end(),
                         [](const Piece& a, const Piece& b) { return a.centre.x() < b.centre.x(); });
        QString text;
        for (const Piece& piece : line) {
            text += piece.text;
        }
        texts.append(text);
    }
    return texts;
}

// Words of the program's lines, as the command gives words: runs between the recogniser's blanks.
QList<Piece> ourPieces(const QList<vq::platform::RecognizedTextLine>& lines)
{
    QList<Piece> pieces;
    for (const auto& line : lines) {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.text.size(); ++i) {
            if (i < line.text.size() && line.characterBoxes.value(i)) {
                continue;
            }
            if (const auto box = line.boxForRange(start, i)) {
                pieces.append({box->center(), line.text.mid(start, i - start)});
            }
            start = i + 1;
        }
    }
    return pieces;
}

// Words (level 5) of the command's TSV output.
QList<Piece> commandPieces(const QString& path)
{
    QFile file(path);
    QList<Piece> pieces;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return pieces;
    }
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (fields.size() < 12 || fields[0] != QLatin1String("5")) {
            continue;
        }
        const QRectF box(fields[6].toDouble(), fields[7].toDouble(), fields[8].toDouble(), fields[9].toDouble());
        pieces.append({box.center(), fields[11]});
    }
    return pieces;
}

struct Tally {
    qsizetype length = 0;
    qsizetype ours = 0;
    qsizetype theirs = 0;
    int lines = 0;
};

QList<TextPage> pages()
{
    return QList<TextPage>{ocrScreenshot()} + ocrLinePages();
}

int make(const QString& dir)
{
    for (const TextPage& page : pages()) {
        if (!page.image.save(QDir(dir).filePath(page.name + QStringLiteral(".png")))) {
            return 1;
        }
    }
    return 0;
}

int score(const QString& dir)
{
    vq::platform::TesseractTextRecognizer recognizer;
    QMap<QString, Tally> tallies;
    QStringList order;
    Tally lines;
    for (const TextPage& page : pages()) {
        const QStringList ours = readPerLine(page, ourPieces(recognizer.recognize(page.image, kLanguages, {})));
        const QStringList theirs =
            readPerLine(page, commandPieces(QDir(dir).filePath(page.name + QStringLiteral(".tsv"))));
        for (qsizetype i = 0; i < page.lines.size(); ++i) {
            const QString truth = withoutBlanks(page.lines[i].text);
            const qsizetype our = editDistance(truth, withoutBlanks(ours[i]));
            const qsizetype their = editDistance(truth, withoutBlanks(theirs[i]));
            const QString group = page.name == QLatin1String("screenshot")
                ? QStringLiteral("screenshot ") + page.lines[i].group
                : page.lines[i].group;
            if (!tallies.contains(group)) {
                order.append(group);
            }
            Tally& tally = tallies[group];
            tally.length += truth.size();
            tally.ours += our;
            tally.theirs += their;
            ++tally.lines;
            if (page.name != QLatin1String("screenshot")) {
                lines.length += truth.size();
                lines.ours += our;
                lines.theirs += their;
                ++lines.lines;
            }
            if (our > 0 || their > 0) {
                std::printf("  %-26s %-44s ours: %s | command: %s\n", qPrintable(group), qPrintable(page.lines[i].text),
                            qPrintable(ours[i]), qPrintable(theirs[i]));
            }
        }
    }
    const auto row = [](const QString& name, const Tally& tally) {
        std::printf("| %-28s | %5d | %6.1f %% | %6.1f %% |\n", qPrintable(name), tally.lines,
                    100.0 * double(tally.ours) / double(std::max<qsizetype>(tally.length, 1)),
                    100.0 * double(tally.theirs) / double(std::max<qsizetype>(tally.length, 1)));
    };
    std::printf("\n| lines | count | program | command |\n|---|---:|---:|---:|\n");
    Tally screenshot;
    for (const QString& group : order) {
        row(group, tallies[group]);
        if (group.startsWith(QLatin1String("screenshot"))) {
            screenshot.length += tallies[group].length;
            screenshot.ours += tallies[group].ours;
            screenshot.theirs += tallies[group].theirs;
            screenshot.lines += tallies[group].lines;
        }
    }
    row(QStringLiteral("all of the screenshot"), screenshot);
    row(QStringLiteral("all rendered lines"), lines);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("make")) {
        return make(args[2]);
    }
    if (args.size() == 3 && args[1] == QLatin1String("score")) {
        return score(args[2]);
    }
    std::fprintf(stderr, "usage: editor_ocr_quality make <dir> | score <dir>\n");
    return 2;
}

// Writes PNGs of the island for a person to look at: every state of the samples on the four
// kinds of screen, in the light and the dark look, in every language the program ships, at the
// scales 1 and 1.5 of the desktops it runs on.
// Usage: island_gallery <output folder>
#include "foundation/Localized.h"
#include "island/IslandSizes.h"

#include "IslandDrawingSupport.h"
#include "SkinTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace vq;
using namespace vq::island;
namespace it = vq::island::test;
using it::IslandSample;

namespace {

// Renders all samples first and draws them afterwards, because the page can't be created before
// the widest frame and the total height are known. The problems count is added to and not reset,
// so the caller gets a total over all sheets.
QImage sheet(const IslandGeometry& screen, bool dark, bool english, double scale, int& problems)
{
    const QList<IslandSample> samples = it::islandSamples(english);
    QList<it::RenderedIsland> frames;
    double width = 200, height = 10;
    for (const IslandSample& sample : samples) {
        frames.append(it::renderIsland(screen, sample, dark, scale));
        const QSizeF size = frames.last().inputs.model.bounds.size();
        // The extra 200 holds the name column, as frames start at x = 190, and leaves 10 points on
        // the right. For two frames 60 high the height is 10 + 2 * 68 = 146, with tops at 6 and
        // 74.
        width = std::max(width, size.width() + 200);
        height += size.height() + 8;
        const auto& f = frames.last();
        // Samples marked as too long are exempt. For others a cut or clipped line is reported and
        // counted, but the sheet is still drawn so that it can be looked at.
        if (!sample.truncates && (f.truncatedLines > 0 || f.clippedLines > 0)) {
            std::fprintf(stderr, "island_gallery: %s (%s, %gx) cuts %d and clips %d lines\n", qPrintable(sample.name),
                         qPrintable(foundation::preferredLocalization()), scale, f.truncatedLines, f.clippedLines);
            ++problems;
        }
    }
    QImage page = vq::test::galleryCanvas(QSize(int(width), int(height)), dark, scale);
    QPainter painter(&page);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    double y = 6;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QSizeF size = frames[i].inputs.model.bounds.size();
        painter.setPen(dark ? QColor(220, 224, 232) : QColor(40, 46, 58));
        painter.drawText(QRectF(8, y, 180, size.height()), Qt::AlignVCenter | Qt::AlignLeft, samples[i].name);
        painter.drawImage(QRectF(QPointF(190, y), size), frames[i].image);
        y += size.height() + 8;
    }
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any font or text is used, and so before the font is pinned below.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: island_gallery <output folder>\n");
        return 2;
    }
    vq::test::pinInterfaceFont();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "island_gallery: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    const struct {
        const char* name;
        IslandGeometry screen;
    } screens[] = {{"floating", it::floatingScreen()},
                   {"notch", it::notchScreen()},
                   {"fallback", it::fallbackScreen()},
                   {"tall-inset", it::tallInsetScreen()}};
    bool ok = true;
    int problems = 0;
    // The sample texts are Chinese or English; the island's own labels come in every shipped language.
    for (const char* language : {"zh-Hans", "en", "zh-Hant", "ja", "de", "ko"}) {
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        // Only Simplified Chinese gets the Chinese sample texts. The other languages pair English
        // ones with their own labels.
        const bool english = QLatin1String(language) != QLatin1String("zh-Hans");
        for (const auto& s : screens) {
            for (const bool dark : {false, true}) {
                for (const double scale : {1.0, 1.5}) {
                    // The first arg call fills three places and the second the scale, giving names
                    // such as island-floating-light-zh-1x.png and, for the larger scale, 1.5x.
                    const QString name =
                        QStringLiteral("island-%1-%2-%3-%4x.png")
                            .arg(QLatin1String(s.name), dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                 QLatin1String(language) == QLatin1String("zh-Hans") ? QStringLiteral("zh")
                                                                                     : QString::fromLatin1(language))
                            .arg(scale);
                    // The &= always evaluates its right side, so one failed save doesn't keep the
                    // remaining pictures from being written.
                    ok &= vq::test::saveGalleryImage(sheet(s.screen, dark, english, scale, problems), folder, name);
                }
            }
        }
    }
    // Unwanted cuts also give exit code 1, even when all the pictures were saved, so a script can
    // notice them. A missing argument returns 2 instead.
    return ok && problems == 0 ? 0 : 1;
}

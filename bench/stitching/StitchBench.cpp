// Ten 2880 x 1800 captures in a shelf store, stitched top to bottom as the shelf's button does:
// the editor opened in stitch mode on the cards' thumbnails laid out as the stitch, up to its
// first painted frame, while the images are read from the store, aligned and composed on the
// pool; then the composed image swapped in; and the PNG a paste of the result gets.
// Prints the median and the worst of each stage over the rounds, and the resident memory the
// stitch adds against the bytes of the result and the ten sources (after one editor was opened
// and closed, as in a program that has shown one before).
// Runs on the platform Qt is given (offscreen by default).
#include "../editor/BenchSupport.h"

#include "editor/canvas/ImageCanvas.h"
#include "editor/window/Editor.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Png.h"
#include "foundation/StandInImage.h"
#include "shelf/controller/ShelfStitchHandOff.h"
#include "shelf/controller/ShelfStitchPreview.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ShelfThumbnail.h"
#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchRendering.h"
#include "stitching/StitchStandIn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <utility>

namespace {

// A screenshot-like picture: flat areas with text-like detail, different for each seed.
QImage capture(int seed)
{
    QImage image(2880, 1800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool ink = ((x / 7 + y / 11 + seed) % 9 == 0) && (y / 40) % 3 != 0;
            row[x] = ink ? qRgb(30, 30, 40) : qRgb(240 - seed * 9, 242, 245);
        }
    }
    return image;
}

struct Stats {
    QList<double> ms;
    void add(double v) { ms.append(v); }
    QString text() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return QStringLiteral("p50 %1 ms, max %2 ms").arg(s[s.size() / 2], 0, 'f', 1).arg(s.last(), 0, 'f', 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!qEnvironmentVariableIsSet("VORQUELL_PLATFORM")) {
        qputenv("VORQUELL_PLATFORM", "fake");
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir home;
    vq::shelf::FilmStore store(home.filePath(QStringLiteral("FilmShelf")));
    QList<QUuid> ids;
    for (int i = 0; i < 10; ++i) {
        ids.prepend(store.appendImage(capture(i), false, std::nullopt, 100 + i));
    }
    std::reverse(ids.begin(), ids.end()); // oldest first, as the shelf stitches them

    // The cards' thumbnails, as the shelf holds them in memory.
    QList<QSize> sizes;
    QList<QImage> cards;
    QList<vq::shelf::ShelfStitchHandOff::SourceRead> reads;
    for (const QUuid& id : ids) {
        const vq::shelf::FilmRecord* record = store.record(id);
        sizes.append(QSize(int(record->width), int(record->height)));
        cards.append(vq::shelf::makeShelfThumbnail(store.loadImage(id)));
        reads.append({QImage(), store.filePath(record->posterFileName())});
    }
    vq::shelf::ShelfStitchPreview settings;
    settings.direction = vq::stitching::Direction::vertical;

    // The process's first editor window loads what every later one shares (fonts, glyph and icon
    // caches, the style): paid once, whatever it shows, so it is measured apart from the stitch.
    double firstEditorMB = 0;
    {
        malloc_trim(0);
        const double before = vq::bench::residentMiB();
        vq::editor::EditorOpenOptions options;
        options.image = cards.first();
        options.activate = false;
        auto editor = std::make_unique<vq::editor::Editor>(options);
        editor->window()->show();
        editor->surface()->canvas()->repaint();
        editor->prepareToClose();
        editor.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        malloc_trim(0);
        firstEditorMB = vq::bench::residentMiB() - before;
    }

    Stats standIn, firstFrame, composed, swap, total, png;
    double addedMB = 0;
    double budgetMB = 0;
    for (int round = 0; round < rounds; ++round) {
        malloc_trim(0);
        const double before = vq::bench::residentMiB();
        QElapsedTimer all;
        all.start();
        QElapsedTimer step;
        step.start();
        // As the shelf's button does: the stand-in from the cards, the composition on the pool.
        vq::stitching::StitchStandIn laidOut = vq::stitching::stitchStandIn(
            sizes, cards, settings.direction, settings.gap, settings.border, settings.background);
        standIn.add(step.nsecsElapsed() / 1e6);
        vq::shelf::ShelfStitchHandOff::Composition composition;
        std::atomic<bool> done = false;
        QThreadPool::globalInstance()->start([&] {
            composition = vq::shelf::ShelfStitchHandOff::compose(reads, settings);
            done = true;
        });
        vq::editor::EditorOpenOptions options;
        options.image = vq::foundation::standInImage(laidOut.size);
        options.activate = false;
        options.stitch = vq::editor::StitchRequest{
            {}, {}, settings.direction, settings.gap, settings.border, settings.background, {}, {}};
        // Handed over, as the shelf's hand-off does: the editor alone holds the picture, and
        // drops it once the composed image arrives.
        options.stitch->picture = std::exchange(laidOut.picture, QImage());
        options.stitch->frames = laidOut.itemFrames;
        auto editor = std::make_unique<vq::editor::Editor>(std::move(options));
        editor->window()->show();
        editor->surface()->canvas()->repaint();
        firstFrame.add(all.nsecsElapsed() / 1e6);
        // The main thread waits for events meanwhile, as the program's loop does.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThreadPool::globalInstance()->waitForDone(5);
        }
        composed.add(all.nsecsElapsed() / 1e6);
        step.restart();
        editor->stitchComposed(composition.image,
                               vq::editor::StitchRequest{composition.images,
                                                         composition.aligned,
                                                         settings.direction,
                                                         settings.gap,
                                                         settings.border,
                                                         settings.background,
                                                         {},
                                                         {}});
        editor->surface()->canvas()->repaint();
        swap.add(step.nsecsElapsed() / 1e6);
        total.add(all.nsecsElapsed() / 1e6);
        const vq::stitching::StitchRendering out{composition.image, {}, {}};
        double bytes = double(out.image.sizeInBytes());
        for (const QImage& source : composition.images) {
            bytes += double(source.sizeInBytes());
        }
        composition = {}; // the editor holds what it needs
        QCoreApplication::processEvents(); // the loop's next turn, as in the program
        addedMB = std::max(addedMB, vq::bench::residentMiB() - before);
        budgetMB = bytes / 1048576.0;
        step.restart();
        const QByteArray encoded = vq::foundation::pngData(out.image);
        png.add(step.nsecsElapsed() / 1e6);
        if (round == 0) {
            std::printf("result %dx%d, %.1f MB of PNG\n", out.image.width(), out.image.height(),
                        encoded.size() / 1048576.0);
        }
        editor->prepareToClose();
        editor.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    std::printf("stand-in from the cards   %s\n", qPrintable(standIn.text()));
    std::printf("button to 1st frame       %s (target 300 ms)\n", qPrintable(firstFrame.text()));
    std::printf("button to composed        %s (read, align, compose on the pool)\n", qPrintable(composed.text()));
    std::printf("swap in, main thread      %s\n", qPrintable(swap.text()));
    std::printf("button to composed frame  %s\n", qPrintable(total.text()));
    std::printf("PNG for the copy          %s\n", qPrintable(png.text()));
    std::printf("memory added %.1f MB; result + ten sources %.1f MB (target: at most that)\n", addedMB, budgetMB);
    std::printf("the process's first editor, once, before the rounds: %.0f MB\n", firstEditorMB);
    // What this machine takes to hand out fresh memory of the result's size and touch it once: a
    // floor under the compose stage that no drawing code changes (large on a virtual machine that
    // backs guest memory lazily).
    malloc_trim(0);
    QElapsedTimer fresh;
    fresh.start();
    QImage blank(2880, 18090, QImage::Format_RGBA8888_Premultiplied);
    blank.fill(Qt::white);
    std::printf("fresh result-sized memory, touched once: %.0f ms\n", fresh.nsecsElapsed() / 1e6);
    return 0;
}

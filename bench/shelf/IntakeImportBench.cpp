// Time to card and peak memory of an import: resolving the dropped file (decode, probe or
// poster), adding it to a store and making its card thumbnail, in the two flows below. Without
// arguments it makes the fixtures once (in $VQ_BENCH_FIXTURES, else a folder beside the binary),
// runs each case and flow in a child process, so each peak is the case's own, and then times
// the steps of the two image imports. `bench_intake_import <case> <fixtures> [hang|prepared]`
// runs one (prepared by default); `bench_intake_import steps <fixtures>` the steps.
#include "PdfFixture.h"
#include "VideoFixture.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/import/ImportResolution.h"
#include "foundation/Png.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>

using namespace vq;
using namespace vq::shelf;

namespace {

struct Case {
    const char* name;
    const char* file;
};
const Case kCases[] = {
    {"jpeg-30MB", "photo.jpg"},
    {"png-4K", "screen.png"},
    {"pdf-200-pages", "book.pdf"},
    {"video-1min-1080p", "movie.mp4"},
};
// VQ_BENCH_RUNS=1 makes a single import per process, for timing whole processes beside other tools.
int runs()
{
    return std::max(1, qEnvironmentVariableIntValue("VQ_BENCH_RUNS") ?: 5);
}

QImage noisyPicture(int width, int height, int noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = noise ? int(rng() % unsigned(noise)) : 0;
            line[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, ((x + y) / 8 + n) & 255);
        }
    }
    return image;
}

void makeFixtures(const QString& folder)
{
    QDir().mkpath(folder);
    const QString jpeg = folder + "/photo.jpg";
    if (!QFile::exists(jpeg)) {
        // Fine noise at full quality: about 30 MB, under the 32 MB decode limit.
        for (int side = 3300; side > 1000; side -= 100) {
            QImageWriter writer(jpeg, "jpeg");
            writer.setQuality(100);
            writer.write(noisyPicture(side * 4 / 3, side, 256));
            if (QFileInfo(jpeg).size() <= 31'000'000) {
                break;
            }
        }
    }
    if (!QFile::exists(folder + "/screen.png")) {
        noisyPicture(3840, 2160, 24).save(folder + "/screen.png", "PNG");
    }
    if (!QFile::exists(folder + "/book.pdf")) {
        test::writeBytes(folder + "/book.pdf", test::minimalPdf(QList<test::PdfPage>(200, test::PdfPage{})));
    }
    if (!QFile::exists(folder + "/movie.mp4")) {
        test::writeTestVideo(folder + "/movie.mp4", 1920, 1080, 60 * 25, 25);
    }
}

// hang: as the shelf hangs a resolved import today, the store's adder and the card's scaling on
// the main thread; prepared: the store's files written beside the resolution off the main thread
// (prepareImport), the main thread only adopting them, and the card made during the decode.
enum class Flow { hang, prepared };

int runCase(const Case& c, const QString& fixtures, Flow flow)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::installService<platform::Clock>(clock);
    const QString path = fixtures + u'/' + QString::fromLatin1(c.file);
    std::vector<double> times;
    std::vector<double> mainTimes;
    for (int run = 0; run < runs(); ++run) {
        QTemporaryDir folder;
        FilmStore store(folder.path() + "/FilmShelf");
        QElapsedTimer timer;
        timer.start();
        // Off the main thread.
        const ResolvedShelfImport resolved =
            resolveImport(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path)), defaultImageLoader());
        std::shared_ptr<FilmStore::PreparedImport> prepared;
        if (flow == Flow::prepared) {
            prepared = FilmStore::prepareImport(store.folder(), resolved);
        }
        // On the main thread.
        const qint64 mainStart = timer.nsecsElapsed();
        QUuid id;
        if (flow == Flow::prepared) {
            id = store.adoptImport(*prepared, referenceDateNow());
        } else {
            switch (resolved.kind) {
            case ResolvedShelfImport::Kind::image:
                id = store.importImageFile(path, resolved.image, referenceDateNow());
                break;
            case ResolvedShelfImport::Kind::video:
                id = store.importVideoFile(path, resolved.media);
                break;
            case ResolvedShelfImport::Kind::file:
                id = store.importFile(path, resolved.poster, resolved.isDirectory);
                break;
            }
        }
        QImage card;
        if (resolved.kind == ResolvedShelfImport::Kind::image) {
            card = flow == Flow::prepared ? resolved.thumbnail : makeShelfThumbnail(resolved.image);
        } else {
            card = store.thumbnail(id);
        }
        const qint64 end = timer.nsecsElapsed();
        times.push_back(end / 1e6);
        mainTimes.push_back((end - mainStart) / 1e6);
        if (card.isNull() || !store.record(id)) {
            std::fprintf(stderr, "%s: no card\n", c.name);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(mainTimes.begin(), mainTimes.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| %s | %s | %.1f ms | %.1f ms | %.1f ms | %.1f MB |\n", c.name,
                flow == Flow::prepared ? "prepared" : "hang", times[times.size() / 2], times.front(),
                mainTimes[mainTimes.size() / 2], usage.ru_maxrss / 1024.0);
    return 0;
}

// Where the time of a large image import goes, step by step (single runs, one thread each
// except the PNG encoder, which spreads its bands over the cores).
int runSteps(const QString& fixtures)
{
    std::printf("| file | read | full decode | card: reduced read | card: scaled from full | PNG encode | poster write "
                "+ fsync | payload copy |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const char* name : {"photo.jpg", "screen.png"}) {
        const QString path = fixtures + u'/' + QString::fromLatin1(name);
        QTemporaryDir out;
        QElapsedTimer timer;
        const auto lap = [&timer] {
            const double ms = timer.nsecsElapsed() / 1e6;
            timer.restart();
            return ms;
        };
        timer.start();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const double read = lap();
        const QImage image = decodeImageData(bytes);
        const double decode = lap();
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const QImage reduced = readPosterThumbnail(&buffer, imageThumbnailPlan(image.width(), image.height()));
        const double reducedRead = lap();
        const QImage scaled = makeShelfThumbnail(image);
        const double scaledFromFull = lap();
        const QByteArray png = foundation::pngData(image);
        const double encode = lap();
        writeFileAtomically(out.filePath("poster.png"), png, 0600, ExistingFile::Keep);
        const double write = lap();
        cloneOrCopyItem(path, out.filePath("payload"));
        const double payload = lap();
        std::printf(
            "| %s (%dx%d, %.1f MB) | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms (%.1f MB) | %.1f ms | %.1f ms |\n",
            name, image.width(), image.height(), bytes.size() / 1e6, read, decode,
            reduced.isNull() ? -1.0 : reducedRead, scaledFromFull, encode, png.size() / 1e6, write, payload);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "steps") {
        return runSteps(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 3) {
        const Flow flow = argc >= 4 && QByteArray(argv[3]) == "hang" ? Flow::hang : Flow::prepared;
        for (const Case& c : kCases) {
            if (QString::fromLocal8Bit(argv[1]) == QString::fromLatin1(c.name)) {
                return runCase(c, QString::fromLocal8Bit(argv[2]), flow);
            }
        }
        return 2;
    }
    const QString fixtures = qEnvironmentVariableIsSet("VQ_BENCH_FIXTURES")
        ? qEnvironmentVariable("VQ_BENCH_FIXTURES")
        : QCoreApplication::applicationDirPath() + "/intake-fixtures";
    makeFixtures(fixtures);
    std::printf("| import | flow | time to card (median of %d) | fastest | of it on the main thread (median) | peak "
                "memory (process) |\n"
                "|---|---|---|---|---|---|\n",
                runs());
    std::fflush(stdout);
    int status = 0;
    for (const Case& c : kCases) {
        for (const char* flow : {"hang", "prepared"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(c.name), fixtures, QString::fromLatin1(flow)});
            child.waitForFinished(-1);
            status |= child.exitCode();
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    QProcess steps;
    steps.setProcessChannelMode(QProcess::ForwardedChannels);
    steps.start(QCoreApplication::applicationFilePath(), {QStringLiteral("steps"), fixtures});
    steps.waitForFinished(-1);
    return status | steps.exitCode();
}

// Time to card and peak memory of an import: resolving the dropped file (decode, probe or
// poster), adding it to a store and making its card thumbnail. Without arguments it makes the
// fixtures once (in $VQ_BENCH_FIXTURES, else a folder beside the binary) and runs each case in
// a child process, so each peak is the case's own. `bench_intake_import <case> <fixtures>` runs one.
#include "PdfFixture.h"
#include "VideoFixture.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/import/ImportResolution.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"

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

int runCase(const Case& c, const QString& fixtures)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::installService<platform::Clock>(clock);
    const QString path = fixtures + u'/' + QString::fromLatin1(c.file);
    std::vector<double> times;
    for (int run = 0; run < runs(); ++run) {
        QTemporaryDir folder;
        FilmStore store(folder.path() + "/FilmShelf");
        QElapsedTimer timer;
        timer.start();
        const ResolvedShelfImport resolved =
            resolveImport(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path)), defaultImageLoader());
        QUuid id;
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
        const QImage card = store.thumbnail(id);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (card.isNull()) {
            std::fprintf(stderr, "%s: no card\n", c.name);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| %s | %.1f ms | %.1f ms | %.1f MB |\n", c.name, times[times.size() / 2], times.front(),
                usage.ru_maxrss / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc >= 3) {
        for (const Case& c : kCases) {
            if (QString::fromLatin1(c.name) == QString::fromLocal8Bit(argv[1])) {
                return runCase(c, QString::fromLocal8Bit(argv[2]));
            }
        }
        return 2;
    }
    const QString fixtures = qEnvironmentVariableIsSet("VQ_BENCH_FIXTURES")
        ? qEnvironmentVariable("VQ_BENCH_FIXTURES")
        : QCoreApplication::applicationDirPath() + "/intake-fixtures";
    makeFixtures(fixtures);
    std::printf("| import | time to card (median of %d) | fastest | peak memory (process) |\n|---|---|---|---|\n", runs());
    std::fflush(stdout);
    int status = 0;
    for (const Case& c : kCases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(c.name), fixtures});
        child.waitForFinished(-1);
        status |= child.exitCode();
    }
    return status;
}

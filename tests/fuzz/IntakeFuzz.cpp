// Random-mutation runs over the intake parsers. Usage: intake_fuzz <image|pasteboard|video|pdf|all>
// <seconds> [seed [fresh]]: the run with seed, then fresh more runs of the same length, each with a
// new seed. Exits 1 on a broken invariant; a crash or an allocation past the memory bound ends
// the process, which the test reports as a failure. Every seed is printed for replay.
#include "PdfFixture.h"
#include "VideoFixture.h"
#include "foundation/PirkError.h"
#include "shelf/import/Cancellation.h"
#include "shelf/import/ExifThumbnail.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/import/PdfPages.h"
#include "shelf/import/PdfReader.h"
#include "shelf/import/ShelfSources.h"
#include "shelf/import/VideoProbe.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace {

using Bytes = QByteArray;
// One generator serves mutate, runFor's choice of seed and the pasteboard target's choice of
// formats. main seeds it before each run's targets.
std::mt19937_64 rng;

// Uniform over 0 to n - 1. For n == 0 the bound n - 1 would wrap to the largest size_t, so 0 comes
// back instead; that is no valid index into an empty array, and callers that index check the size
// themselves.
std::size_t below(std::size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

// Applies one to eight edits to its own copy of a seed, each round working on the result of the
// one before. Edits that need more bytes than are left do nothing, so the result can equal the
// seed. seeds must not be empty, because the splice picks from it.
Bytes mutate(Bytes data, const QList<Bytes>& seeds)
{
    // Among these are the values on either side of the signed and unsigned limits, such as
    // 0x7fffffff and 0x80000000, where length and offset arithmetic wraps or changes sign.
    static const quint32 interesting[] = {0,          1,           0x7f,        0x80,   0xff,  0xffff,
                                          0x7fffffff, 0x80000000u, 0xffffffffu, 40'001, 65'536};
    const int rounds = 1 + int(below(8));
    for (int r = 0; r < rounds; ++r) {
        // Read again in every round, since the edits below change the length.
        const std::size_t size = std::size_t(data.size());
        switch (below(7)) {
        case 0:
            if (size)
                data[qsizetype(below(size))] ^= char(1 << below(8));
            break;
        case 1:
            if (size)
                data[qsizetype(below(size))] = char(below(256));
            break;
        case 2: {
            Bytes insert(qsizetype(1 + below(16)), Qt::Uninitialized);
            for (char& c : insert)
                c = char(below(256));
            // size + 1 lets the new bytes also land after the last one, and makes this edit work
            // on an empty array.
            data.insert(qsizetype(below(size + 1)), insert);
            break;
        }
        case 3:
            if (size > 1) {
                const std::size_t at = below(size);
                // Removes 1 to 64 bytes but never past the end: with size 10 and at 7, one to
                // three bytes go. With at 0 a short array can be emptied, which is why the other
                // edits check the size.
                data.remove(qsizetype(at), qsizetype(1 + below(std::min<std::size_t>(64, size - at))));
            }
            break;
        case 4:
            if (size > 1) {
                const std::size_t at = below(size);
                // Repeats a stretch of the data inside itself. mid takes its copy before insert
                // shifts anything, so the source and the target may overlap.
                data.insert(qsizetype(below(size)),
                            data.mid(qsizetype(at), qsizetype(1 + below(std::min<std::size_t>(64, size - at)))));
            }
            break;
        case 5:
            if (size >= 4) {
                const quint32 value = interesting[below(std::size(interesting))];
                // size - 3 keeps all four bytes inside: with size 4 the only start is 0. The byte
                // order is drawn anew for each byte, so a value can land little-endian, big-endian
                // or mixed.
                const std::size_t at = below(size - 3);
                for (int i = 0; i < 4; ++i)
                    data[qsizetype(at) + i] = char(value >> (8 * (below(2) ? i : 3 - i)));
            }
            break;
        default: {
            const Bytes& other = seeds[qsizetype(below(std::size_t(seeds.size())))];
            // Joins the head of this input to the tail of a seed. The head can be empty, but the
            // tail has at least one byte, so the result is never empty.
            if (!other.isEmpty() && size)
                data = data.left(qsizetype(below(size))) + other.mid(qsizetype(below(std::size_t(other.size()))));
            break;
        }
        }
    }
    return data;
}

// Exits instead of throwing: the targets call this inside try blocks, and a PirkError handler must
// not be able to swallow a broken invariant.
[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::exit(1);
}

// The result of save is not looked at: a format without a writer leaves the array empty, and that
// still serves as a seed.
Bytes encoded(const QImage& image, const char* format)
{
    Bytes bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

Bytes fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : Bytes();
}

// Truncate matters because the same path is reused: a shorter input would otherwise keep the tail
// of the last one. The file closes on return, so the bytes are written out before a parser opens
// the path.
void writeFile(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// seeds are run unchanged first and then feed mutate, so there must be at least one. run takes a
// PirkError as a proper refusal and reports any breach through broken; an exception of another
// type escapes and ends the process.
struct Target {
    QList<Bytes> seeds;
    std::function<void(const Bytes&)> run;
};

Target imageTarget()
{
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 180));
    Target target;
    for (const char* format : {"png", "jpeg", "gif", "bmp", "webp", "tiff"}) {
        target.seeds.append(encoded(picture, format));
    }
    // A JPEG whose Exif block's second directory holds a thumbnail (the JPEG itself).
    const Bytes jpeg = encoded(picture, "jpeg");
    // Most significant byte first, to match the MM byte order that the block below declares.
    const auto u32 = [](quint32 v) {
        return Bytes(1, char(v >> 24)) + char(v >> 16 & 0xff) + char(v >> 8 & 0xff) + char(v & 0xff);
    };
    // Offsets count from the first byte of this block. The opening 10 bytes and the 4 of u32(14)
    // put the second directory at 14; another 10 + 4 + 8 + 4 + 4 = 30 bytes put the JPEG at 44.
    // Changing the length of a piece means changing these numbers. The literals carry explicit
    // lengths because they contain zero bytes.
    const Bytes tiff = Bytes("MM\0\x2a\0\0\0\x08\0\0", 10) + u32(14) + Bytes("\0\x02\x02\x01\0\x04\0\0\0\x01", 10)
        + u32(44) + Bytes("\x02\x02\0\x04\0\0\0\x01", 8) + u32(quint32(jpeg.size())) + Bytes(4, '\0') + jpeg;
    const Bytes app1 = Bytes("Exif\0\0", 6) + tiff;
    // The segment goes in after the JPEG's two-byte start marker. Its length field counts its own
    // two bytes, hence the + 2.
    target.seeds.append(Bytes(jpeg).insert(
        2, Bytes("\xff\xe1", 2) + char((app1.size() + 2) >> 8) + char((app1.size() + 2) & 0xff) + app1));
    target.run = [](const Bytes& bytes) {
        const Bytes thumbnail = vq::shelf::exifThumbnail(bytes);
        // Empty means no thumbnail was found. Anything else must be one unbroken slice of the
        // input.
        if (!thumbnail.isEmpty() && (!thumbnail.startsWith("\xff\xd8") || !bytes.contains(thumbnail))) {
            broken("an Exif thumbnail that is not a JPEG within the bytes");
        }
        try {
            const QImage image = vq::shelf::decodeImageData(bytes);
            // The cast widens the product before it can overflow an int. A null image has width 0,
            // so a failed decode has to throw, not return one.
            if (image.width() < 1 || image.height() < 1 || qint64(image.width()) * image.height() > 100'000'000) {
                broken("decoded image outside the bounds");
            }
        } catch (const vq::foundation::PirkError&) {
        }
    };
    return target;
}

Target pasteboardTarget()
{
    Target target;
    target.seeds = {
        "file:///home/u/a.png\r\nfile:///home/u/../u/b.png\r\n# c\r\nhttps://example.com/x.png\r\n",
        "data:image/"
        "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
        "  https://example.com/pic.webp  \n",
        "DATA:IMAGE/GIF;BASE64,R0lGODlh",
        "ftp://x/y",
        "file:relative",
    };
    target.run = [](const Bytes& bytes) {
        static const QStringList formats = {"text/uri-list",
                                            "text/plain",
                                            "image/png",
                                            "image/tiff",
                                            "image/jpeg",
                                            "image/gif",
                                            vq::shelf::loader::ownedFilmDragType};
        QMimeData mime;
        // The bytes are split among a few formats, the way several representations arrive.
        const qsizetype parts = 1 + qsizetype(bytes.size() % 3);
        for (qsizetype i = 0; i < parts; ++i) {
            // The owned drag type stands last in the list, and 19 draws in 20 shorten the range by
            // one to leave it out.
            const QString& format = formats[qsizetype(below(std::size_t(formats.size() - (below(20) ? 1 : 0))))];
            // The extra byte makes the pieces cover the whole input: 11 bytes in 3 parts start at
            // 0, 3 and 7, each 4 long. A format drawn twice keeps only its later piece.
            mime.setData(format, bytes.mid(i * bytes.size() / parts, bytes.size() / parts + 1));
        }
        const vq::shelf::MimePasteboard board(mime);
        // Only has to return: the answer is ignored, and the call stands outside the try blocks,
        // so even a PirkError from it would end the process.
        vq::shelf::loader::canHang(board);
        auto check = [](const vq::shelf::ShelfImageSource& source) {
            if (source.kind == vq::shelf::ShelfImageSource::Kind::data && source.bytes.size() > 32'000'000)
                broken("oversized data");
            if (source.kind == vq::shelf::ShelfImageSource::Kind::fileURL && !source.url.isLocalFile())
                broken("file source not local");
            if (source.kind == vq::shelf::ShelfImageSource::Kind::remoteURL) {
                const QString scheme = source.url.scheme().toLower();
                if (scheme != "http" && scheme != "https")
                    broken("remote source of another scheme");
            }
        };
        try {
            check(vq::shelf::loader::sourceFromPasteboard(board));
        } catch (const vq::foundation::PirkError&) {
        }
        // A separate try, so that a refusal of the single source above does not skip the drop
        // path.
        try {
            const auto sources = vq::shelf::loader::sourcesFromDrop(board, 64);
            // An empty list counts as broken: a board with nothing usable must be refused with a
            // PirkError. The upper bound is the 64 passed in the call.
            if (sources.isEmpty() || sources.size() > 64)
                broken("drop list size");
            for (const auto& source : sources)
                check(source);
        } catch (const vq::foundation::PirkError&) {
        }
    };
    return target;
}

Target videoTarget(const QString& folder)
{
    Target target;
    // One path serves all the seeds, so each movie must be read back before the next overwrites
    // it.
    const QString seed = folder + "/seed.mp4";
    vq::shelf::test::writeTestVideo(seed, 32, 24, 4, 25);
    target.seeds.append(fileBytes(seed));
    vq::shelf::test::writeTestVideo(seed, 32, 24, 3, 25, 90);
    target.seeds.append(fileBytes(seed));
    vq::shelf::test::writeTestVideo(seed, 36, 20, 3, 25); // rows that are no whole number of vectors
    target.seeds.append(fileBytes(seed));
    vq::shelf::test::writeAudioOnlyMovie(seed);
    target.seeds.append(fileBytes(seed));
    const QString input = folder + "/input.mp4";
    // input is captured by value because the function object outlives this call.
    target.run = [input](const Bytes& bytes) {
        writeFile(input, bytes);
        try {
            const vq::shelf::RecordingShelfMedia media = vq::shelf::probeShelfVideo(input);
            // Written as a negated comparison so that a NaN duration fails too; duration < 0 would
            // let it through.
            if (media.width < 1 || media.height < 1 || !(media.duration >= 0) || media.poster.isNull()
                || media.poster.width() > 512 || media.poster.height() > 512) {
                broken("video facts outside their ranges");
            }
        } catch (const vq::foundation::PirkError&) {
        }
    };
    return target;
}

// Outside PDFs go through the reader's helper process, as in the program: whatever the input,
// each read ends within the reader's limits, with the error or with pages of the asked size.
Target pdfTarget(const QString& folder)
{
    Target target;
    target.seeds = {vq::shelf::test::minimalPdf({{200, 100, 0}, {100, 200, 90}}), vq::shelf::test::lockedPdf()};
    const QString input = folder + "/input.pdf";
    vq::shelf::PdfReadLimits limits;
    limits.openMs = 2000;
    limits.pageMs = 2000;
    // The reader gets the same limits that the time check in run uses, so the two must stay equal.
    // Here a read may take 2000 + 2 * 2000 + 10000 = 16000 ms.
    vq::shelf::setPdfReadLimits(limits);
    target.run = [input, limits](const Bytes& bytes) {
        writeFile(input, bytes);
        QElapsedTimer clock;
        clock.start();
        try {
            vq::shelf::renderPDFPages(
                input, 2,
                [](int, int, const QImage& image, const QByteArray&) {
                    // 400 is twice the 200 passed as the last argument; change them together.
                    if (image.width() > 400 || image.height() > 400)
                        broken("page larger than twice its size");
                },
                200);
        } catch (const vq::foundation::PirkError&) {
        }
        // Two pages and the opening, each stopped at its limit; generous room for a loaded machine.
        if (clock.elapsed() > limits.openMs + 2 * limits.pageMs + 10'000)
            broken("a read went past the reader's limits");
    };
    return target;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// No input may make the parsers allocate without bound. Without the sanitizer the address space
// is capped; AddressSanitizer reserves terabytes of it for its shadow at start, so a cap fails
// every mapping after that, and the bound is its own instead (__asan_default_options).
void boundMemory()
{
    if (!kAddressSanitizer) {
        // Soft and hard limit are both 6 GiB, so an unprivileged process cannot raise the cap
        // again. Child processes inherit it.
        const rlimit cap{6ull << 30, 6ull << 30};
        setrlimit(RLIMIT_AS, &cap);
    }
}

// Runs every seed unchanged, however short the time, then mutated ones until the clock runs out.
// Each input starts from an original seed, so damage does not pile up between inputs. The time is
// checked only between inputs, so the last one may overrun. A failure never returns here; it
// leaves through broken or a crash.
int runFor(const char* name, Target target, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    long iterations = 0;
    for (const Bytes& seed : target.seeds) {
        target.run(seed);
    }
    while (clock.elapsed() < seconds * 1000) {
        const Bytes& seed = target.seeds[qsizetype(below(std::size_t(target.seeds.size())))];
        target.run(mutate(seed, target.seeds));
        ++iterations;
    }
    std::printf("%s: %ld mutated inputs in %.1f s\n", name, iterations, clock.elapsed() / 1000.0);
    return 0;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's bound, read before main (ASAN_OPTIONS may still set any of these): an
// allocation above 2 GiB fails as an exhausted address space would (the decoders handle a null
// or bad_alloc), and a run whose resident memory passes 3 GiB ends with a report.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2048:allocator_may_return_null=1:hard_rss_limit_mb=3072";
}
#endif

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: intake_fuzz <image|pasteboard|video|pdf|all> <seconds> [seed [fresh]]\n");
        return 2;
    }
    // Comes before the application object, so what Qt maps while starting counts against the cap
    // as well.
    boundMemory();
    QGuiApplication app(argc, argv);
    const QString which = QString::fromLatin1(argv[1]);
    // atof gives 0 for text that is no number; each chosen target then runs little more than its
    // seeds.
    const double seconds = std::atof(argv[2]);
    std::random_device entropy;
    QList<std::uint64_t> seeds = {argc > 3 ? std::strtoull(argv[3], nullptr, 10) : entropy()};
    for (int i = 0, fresh = argc > 4 ? std::atoi(argv[4]) : 0; i < fresh; ++i) {
        // Two draws of 32 bits fill one 64-bit seed.
        seeds.append((std::uint64_t(entropy()) << 32) | entropy());
    }
    QTemporaryDir folder;
    const bool all = which == "all";
    for (const std::uint64_t seed : seeds) {
        std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
        // A crash does not flush stdio buffers, so without this the seed needed for the replay
        // could be lost.
        std::fflush(stdout);
        // Seeding comes before the targets are built and run, so nothing drawn in an earlier run
        // carries over.
        rng.seed(seed);
        if (all || which == "image")
            runFor("image", imageTarget(), seconds);
        if (all || which == "pasteboard")
            runFor("pasteboard", pasteboardTarget(), seconds);
        if (all || which == "video")
            runFor("video", videoTarget(folder.path()), seconds);
        if (all || which == "pdf")
            runFor("pdf", pdfTarget(folder.path()), seconds);
    }
    return 0;
}

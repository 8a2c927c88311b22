#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/png/PngEncoder.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <gtest/gtest.h>
#include <spng.h>

#include <memory>
#include <numeric>
#include <utility>

namespace {

// A straight-alpha picture with smooth runs, noise and sharp edges, so every filter gets
// something to predict. With alpha, it holds fully transparent, faint, half and almost opaque
// pixels, and the very last pixel is translucent (an opacity check must read to the end).
QImage pattern(int width, int height, bool alpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 24);
            const int r = (x * 7 + y) & 0xff;
            const int g = (x / 5) % 3 == 0 ? 255 : (y * 3) & 0xff;
            const int b = noise;
            const int a = !alpha ? 255 : (x + y) % 7 == 0 ? 0 : (x + y) % 7 == 1 ? 1 : (x * y) % 5 == 0 ? 128 : 255;
            row[x] = qRgba(r, g, b, a);
        }
    }
    if (alpha) {
        image.setPixel(width - 1, height - 1, qRgba(10, 20, 30, 254));
    }
    return image;
}

// An 8-bit palette image whose table has translucent entries when alpha is asked for.
QImage indexed(int width, int height, bool alpha)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 40; ++i) {
        table.append(qRgba(i * 6, 255 - i * 5, (i * 37) & 0xff, alpha && i % 4 == 0 ? i * 6 : 255));
    }
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.scanLine(y)[x] = uchar((x * 3 + y * 11) % 40);
        }
    }
    return image;
}

// Equal as straight-alpha pixels; the colour of a fully transparent pixel carries nothing.
void expectSamePixels(const QImage& decoded, const QImage& original, const std::string& what)
{
    ASSERT_FALSE(decoded.isNull()) << what;
    ASSERT_EQ(decoded.size(), original.size()) << what;
    const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage want = original.convertToFormat(QImage::Format_ARGB32);
    int mismatches = 0;
    for (int y = 0; y < want.height() && mismatches < 5; ++y) {
        const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        const auto* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        for (int x = 0; x < want.width() && mismatches < 5; ++x) {
            if (qAlpha(w[x]) == 0 ? qAlpha(g[x]) != 0 : g[x] != w[x]) {
                ADD_FAILURE() << what << " differs at " << x << "," << y << ": " << std::hex << g[x] << " != " << w[x];
                ++mismatches;
            }
        }
    }
}

QImage decodeWithQt(const QByteArray& png)
{
    return QImage::fromData(png, "png");
}

// libspng, so the stream is checked by a decoder other than the one Qt carries (CRCs and the
// Adler-32 included).
QImage decodeWithSpng(const QByteArray& png)
{
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_set_image_limits(ctx.get(), 100'000, 100'000);
    spng_set_chunk_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_png_buffer(ctx.get(), png.constData(), size_t(png.size()));
    spng_ihdr ihdr{};
    size_t size = 0;
    if (spng_get_ihdr(ctx.get(), &ihdr) || spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
        return {};
    }
    QImage image(int(ihdr.width), int(ihdr.height), QImage::Format_RGBA8888);
    if (size != size_t(image.sizeInBytes()) || spng_decode_image(ctx.get(), image.bits(), size, SPNG_FMT_RGBA8, 0)) {
        return {};
    }
    return image;
}

int colourTypeOf(const QByteArray& png)
{
    return uchar(png.at(8 + 8 + 9)); // signature, IHDR length and type, then byte 9 of its data
}

struct FormatCase {
    const char* name;
    QImage::Format format;
    bool alpha;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class PngRoundTrip : public testing::TestWithParam<FormatCase> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixelsAtEverySize)
{
    const FormatCase c = GetParam();
    const QSize sizes[] = {{1, 1}, {1, 9}, {9, 1}, {333, 77}, {2, 3}};
    for (const QSize size : sizes) {
        const QImage image = c.format == QImage::Format_Indexed8
            ? indexed(size.width(), size.height(), c.alpha)
            : pattern(size.width(), size.height(), c.alpha).convertToFormat(c.format);
        const std::string what =
            std::string(c.name) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
        const QByteArray png = vq::foundation::pngData(image);
        expectSamePixels(decodeWithQt(png), image, what + " (Qt)");
        expectSamePixels(decodeWithSpng(png), image, what + " (libspng)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PngRoundTrip,
    testing::Values(FormatCase{"RGB32", QImage::Format_RGB32, false},
                    FormatCase{"ARGB32_opaque", QImage::Format_ARGB32, false},
                    FormatCase{"ARGB32_alpha", QImage::Format_ARGB32, true},
                    FormatCase{"ARGB32_Premultiplied_opaque", QImage::Format_ARGB32_Premultiplied, false},
                    FormatCase{"ARGB32_Premultiplied_alpha", QImage::Format_ARGB32_Premultiplied, true},
                    FormatCase{"RGBA8888_Premultiplied_opaque", QImage::Format_RGBA8888_Premultiplied, false},
                    FormatCase{"RGBA8888_Premultiplied_alpha", QImage::Format_RGBA8888_Premultiplied, true},
                    FormatCase{"RGBA8888_alpha", QImage::Format_RGBA8888, true},
                    FormatCase{"RGB888", QImage::Format_RGB888, false},
                    FormatCase{"Grayscale8", QImage::Format_Grayscale8, false},
                    FormatCase{"Indexed8_opaque", QImage::Format_Indexed8, false},
                    FormatCase{"Indexed8_alpha", QImage::Format_Indexed8, true},
                    FormatCase{"RGBA64_Premultiplied_alpha", QImage::Format_RGBA64_Premultiplied, true}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(Png, WritesOpaqueImagesAsRgbAndTranslucentOnesAsRgba)
{
    const QImage opaque = pattern(40, 30, false).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(colourTypeOf(vq::foundation::pngData(opaque)), 2);
    // Only the bottom-right pixel is translucent: the check has to reach the last row.
    QImage almost = opaque;
    almost.setPixel(39, 29, qRgba(0, 0, 0, 254));
    EXPECT_EQ(colourTypeOf(vq::foundation::pngData(almost)), 6);
    EXPECT_EQ(colourTypeOf(vq::foundation::pngData(opaque.convertToFormat(QImage::Format_Grayscale8))), 0);
}

// Bands far smaller than the image, so the split is uneven and band edges fall mid-image, with
// every filter rule and both deflate engines: each band's first row must be predicted from the
// last row of the band above, and each band's deflate data must join the next one's.
TEST(Png, EveryFilterRuleAndEngineSurvivesUnevenBands)
{
    using vq::foundation::png::DeflateEngine;
    using vq::foundation::png::FilterRule;
    const QImage image = pattern(101, 203, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (DeflateEngine engine : {DeflateEngine::isal, DeflateEngine::zlib}) {
        for (FilterRule rule : {FilterRule::None, FilterRule::Sub, FilterRule::Up, FilterRule::Paeth,
                                FilterRule::UpOrSubOrPaeth, FilterRule::AnyOfFive}) {
            for (qsizetype bandBytes : {qsizetype(1), qsizetype(7 * 404), qsizetype(1'000'000)}) {
                vq::foundation::png::EncodeSettings settings;
                settings.engine = engine;
                settings.filter = rule;
                settings.bandBytes = bandBytes;
                const std::optional<QByteArray> png = vq::foundation::png::encodePng(image, settings);
                const std::string what = "engine " + std::to_string(int(engine)) + ", rule " + std::to_string(int(rule))
                    + ", band " + std::to_string(bandBytes);
                ASSERT_TRUE(png) << what;
                expectSamePixels(decodeWithSpng(*png), image, what);
            }
        }
    }
}

// A busy screen-sized frame (noise everywhere, so blocks fill and the output outgrows its first
// buffer) at every ISA-L level, read back by both decoders.
TEST(Png, EveryIsalLevelEncodesABusyFrame)
{
    const QImage image = pattern(1280, 720, false).convertToFormat(QImage::Format_RGB32);
    for (int level : {0, 1, 2, 3}) {
        vq::foundation::png::EncodeSettings settings;
        settings.level = level;
        const std::optional<QByteArray> png = vq::foundation::png::encodePng(image, settings);
        ASSERT_TRUE(png) << "level " << level;
        expectSamePixels(decodeWithQt(*png), image, "level " + std::to_string(level) + " (Qt)");
        expectSamePixels(decodeWithSpng(*png), image, "level " + std::to_string(level) + " (libspng)");
    }
    vq::foundation::png::EncodeSettings unknown;
    unknown.level = 4;
    EXPECT_FALSE(vq::foundation::png::encodePng(image, unknown));
}

// Each thread keeps its deflater from band to band and from one image to the next, whatever the
// settings were in between: a kept one starts as clean as a new one, byte for byte.
TEST(Png, AKeptDeflaterStartsEachBandClean)
{
    using vq::foundation::png::DeflateEngine;
    const QImage image = pattern(640, 360, false).convertToFormat(QImage::Format_RGB32);
    vq::foundation::png::EncodeSettings first;
    first.bandBytes = 64 * 1024;
    const std::optional<QByteArray> before = vq::foundation::png::encodePng(image, first);
    ASSERT_TRUE(before);
    for (const auto& [engine, level] :
         {std::pair{DeflateEngine::isal, 3}, std::pair{DeflateEngine::zlib, 6}, std::pair{DeflateEngine::isal, 0}}) {
        vq::foundation::png::EncodeSettings between = first;
        between.engine = engine;
        between.level = level;
        ASSERT_TRUE(vq::foundation::png::encodePng(image, between));
    }
    const std::optional<QByteArray> after = vq::foundation::png::encodePng(image, first);
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == *before);
    expectSamePixels(decodeWithSpng(*after), image, "after other settings");
}

TEST(Png, EncodesAVeryTallImage)
{
    QImage image(1000, 40'000, QImage::Format_RGBA8888_Premultiplied);
    image.fill(qRgba(200, 210, 220, 255));
    for (int y = 0; y < image.height(); y += 97) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qToLittleEndian(quint32(x * 2654435761u) | 0xff000000u);
        }
    }
    image.setPixel(999, 39'999, qRgba(0, 0, 0, 0));
    const QByteArray png = vq::foundation::pngData(image);
    EXPECT_EQ(colourTypeOf(png), 6);
    expectSamePixels(decodeWithSpng(png), image, "1000x40000");
}

// Captures are encoded off the main thread: many encodings at once from the pool's own threads,
// more than it has, must all finish (the callers work on their bands themselves) and all be right.
TEST(Png, EncodesFromManyPoolThreadsAtOnce)
{
    const QImage image = pattern(300, 900, true);
    QList<int> jobs(3 * QThreadPool::globalInstance()->maxThreadCount());
    std::iota(jobs.begin(), jobs.end(), 0);
    const QList<QByteArray> pngs =
        QtConcurrent::blockingMapped(jobs, [&](int) { return vq::foundation::pngData(image); });
    for (const QByteArray& png : pngs) {
        expectSamePixels(decodeWithQt(png), image, "concurrent");
    }
}

// A screen frame is encoded where the X server wrote it: RGB32 words whose top byte it leaves
// undefined. The file carries the colours alone, opaque, whatever that byte holds.
TEST(Png, RgbWordsAreWrittenWithoutTheirTopByte)
{
    const QImage opaque = pattern(333, 77, false).convertToFormat(QImage::Format_RGB32);
    QImage padded = opaque.copy();
    for (int y = 0; y < padded.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(padded.scanLine(y));
        for (int x = 0; x < padded.width(); ++x) {
            row[x] = (row[x] & 0xffffffu) | (quint32((x * 37 + y) & 0xff) << 24);
        }
    }
    const QByteArray png = vq::foundation::pngData(padded);
    EXPECT_EQ(colourTypeOf(png), 2);
    EXPECT_TRUE(png == vq::foundation::pngData(opaque));
    expectSamePixels(decodeWithSpng(png), opaque, "padded words");
}

TEST(Png, RefusesANullImage)
{
    for (const QImage& image : {QImage(), QImage(0, 0, QImage::Format_ARGB32)}) {
        try {
            vq::foundation::pngData(image);
            ADD_FAILURE() << "a null image was encoded";
        } catch (const vq::foundation::PirkError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("PNG 导出失败"));
        }
    }
}

} // namespace

/*
 * Checks the watermark from stored settings to finished pixels: colours and presets, content and
 * margins read from preferences, the size and place of a mark, logo decoding and drawing. Small
 * builders make the PNG and JPEG bytes that the decoding tests need, including damaged and
 * oversized ones. The geometry is first checked against worked numbers, and the drawing tests then
 * use the same rectangles as the frame in which ink must lie. Preferences are held in memory,
 * passed in directly or installed as a service for code that looks them up itself.
 */
#include "AnnotationsTestSupport.h"

#include "SkinTestSupport.h"
#include "WatermarkMarks.h"
#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkLogo.h"
#include "annotations/WatermarkSettings.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <limits>

using namespace vq;
using namespace vq::annotations;
using vq::test::textMark;

namespace {

// Undecodable, empty, truncated and oversized logos are all expected to report this one message.
// The comparison is with the Chinese source text, so it holds only while the interface language is
// not overridden to English.
const QString kLogoError = QStringLiteral("无法读取 Logo，请使用 PNG、JPEG 或 TIFF 图片");

QByteArray encoded(const QImage& image, const char* format)
{
    // The buffer writes into this array, which therefore has to be declared first and outlive it.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// Each call builds a new image, so two calls with equal arguments give logos that are alike in
// pixels but not in identity.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The checksum that PNG chunks carry, worked out bit by bit without a table: the register starts
// with all bits set and is inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // disturb the upper 24 bits.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is either zero or all ones, so the polynomial is applied only when the
            // bit shifted out was set.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG signature and header claiming a size, and nothing else: only a reader that decodes
// before checking the size would allocate for it.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The type name comes first in this array because a PNG chunk's checksum covers the type and
    // the data, but not the length field.
    QByteArray chunk("IHDR");
    char numbers[8];
    qToBigEndian(width, numbers);
    qToBigEndian(height, numbers + 4);
    chunk.append(numbers, 8);
    // Width and height take 8 bytes and these 5 complete the 13 that the length field states. The
    // explicit counts here and below are needed because the literals contain zero bytes, at which
    // a plain string would end.
    chunk.append("\x08\x06\x00\x00\x00", 5);
    char length[4];
    char crc[4];
    qToBigEndian(quint32(13), length);
    qToBigEndian(crc32(chunk), crc);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(length, 4) + chunk + QByteArray(crc, 4);
}

// A JPEG carrying an EXIF orientation (6: turn 90 degrees clockwise to show).
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    // The orientation segment is inserted directly after the first two bytes, the start-of-image
    // marker, and the rest of the encoded picture follows unchanged.
    const QByteArray jpeg = encoded(image, "JPEG");
    // MM declares big-endian numbers, which is why the orientation below is written with its high
    // byte first.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // orientation, short, 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\x00\x00\x00\x00\x00\x00", 6); // padding, no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker. Here the TIFF part has 26
    // bytes and the payload 6 + 26 = 32, so 34 is written.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// An empty result means that decoding succeeded. Only the logo error type is caught; another
// exception would fail the test.
QString decodeError(const QByteArray& data)
{
    try {
        decodeWatermarkLogo(data);
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class Watermark : public vq::test::AnnotationsTest {};

TEST_F(Watermark, ColoursPositionsAndEquality)
{
    struct Case {
        const char* text;
        std::optional<WatermarkColor> colour;
    };
    // Surrounding spaces, a missing # and lower case are accepted, but exactly six hexadecimal
    // digits are required: 4C, 53 and 5E are 76, 83 and 94.
    const Case cases[] = {
        {" #4c535e ", WatermarkColor{76, 83, 94}},
        {"4C535E", WatermarkColor{76, 83, 94}},
        {"#4C535", std::nullopt},
        {"#4C535E0", std::nullopt},
        {"#4C535G", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WatermarkColor::fromHex(c.text), c.colour) << c.text;
    }
    // A preset colour shows its name; another one shows its hexadecimal form with each channel
    // padded to two digits.
    EXPECT_EQ(kDefaultWatermarkColor.displayName(), "石墨灰");
    EXPECT_EQ((WatermarkColor{1, 2, 3}).displayName(), "#010203");
    EXPECT_EQ((WatermarkColor{0xE8, 0x36, 0x2C}).color(), QColor(0xE8, 0x36, 0x2C));

    // Each name must lead back to its own position, and the lookup below is exact about capitals.
    for (WatermarkPosition position : allWatermarkPositions) {
        EXPECT_EQ(watermarkPositionFromName(watermarkPositionName(position)), position);
    }
    EXPECT_EQ(watermarkPositionName(WatermarkPosition::bottomRight), "bottomRight");
    EXPECT_FALSE(watermarkPositionFromName("BottomRight"));
    EXPECT_FALSE(watermarkPositionFromName(""));

    // Logos are compared by identity, scales within 0.001; marginY absent differs from present.
    WatermarkContent a;
    a.logo = filled(10, 10, Qt::red);
    // Copying the content shares the image and with it the identity, so the copy is equal. An
    // image filled anew with the same red is not.
    WatermarkContent b = a;
    EXPECT_EQ(a, b);
    b.logo = filled(10, 10, Qt::red);
    EXPECT_NE(a, b);
    b = a;
    b.scale += 0.0009;
    EXPECT_EQ(a, b);
    // The two steps add up to 0.0011, just past the tolerance of 0.001.
    b.scale += 0.0002;
    EXPECT_NE(a, b);
    WatermarkMark m1{a, WatermarkPosition::center, 0.04, std::nullopt};
    WatermarkMark m2 = m1;
    EXPECT_EQ(m1, m2);
    m2.marginYRatio = 0.04;
    EXPECT_NE(m1, m2);
    m2 = m1;
    // Margins have no such tolerance: a difference of 0.0000001 already makes two marks unequal.
    m2.marginRatio = 0.0400001;
    EXPECT_NE(m1, m2);
}

TEST_F(Watermark, PresetTables)
{
    QStringList colours;
    for (const auto& preset : watermarkColorPresets()) {
        colours << preset.name + " " + preset.value.hexString();
    }
    // The joined lists fix the order of the presets as well as their names and values.
    EXPECT_EQ(colours,
              QStringList(
                  {"石墨灰 #4C535E", "纯白 #FFFFFF", "纯黑 #121418", "红色 #E8362C", "蓝色 #2C6CF2", "浅灰 #AAB2BE"}));
    QStringList sizes;
    for (const auto& preset : watermarkSizePresets()) {
        sizes << QStringLiteral("%1 %2").arg(preset.name).arg(preset.value);
    }
    EXPECT_EQ(sizes, QStringList({"小号 0.75", "标准 1", "大号 2", "超大 4", "巨幅 8"}));
    QStringList margins;
    for (const auto& preset : watermarkMarginPresets()) {
        margins << QStringLiteral("%1 %2").arg(preset.name).arg(preset.value);
    }
    EXPECT_EQ(margins, QStringList({"紧贴 0.02", "标准 0.04", "适中 0.06", "宽松 0.09", "宽裕 0.14"}));

    // Every title and the logo error read in English where English is asked for.
    foundation::overrideUILanguagesForTesting(QStringList{"en-US"});
    // An entry is added for every preset: its name when the English title is still the source
    // text, otherwise an empty string.
    QStringList untranslated;
    for (const auto& preset : watermarkColorPresets()) {
        untranslated << (preset.title() == preset.name ? preset.name : QString());
    }
    for (const auto& preset : watermarkSizePresets() + watermarkMarginPresets()) {
        untranslated << (preset.title() == preset.name ? preset.name : QString());
    }
    untranslated << (decodeError("x") == kLogoError ? kLogoError : QString());
    // The override applies to the whole process, so it is lifted before the test ends; other tests
    // compare Chinese texts.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    // Dropping the empty strings leaves only the names that lack a translation, which the message
    // then lists.
    untranslated.removeAll(QString());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(", ").toStdString();
}

TEST_F(Watermark, ContentFromTheSettings)
{
    const QByteArray logo = encoded(filled(40, 20, Qt::blue), "PNG");
    struct Case {
        const char* what;
        QVariantMap stored;
        bool hasLogo;
        QString text;
        WatermarkColor colour;
        double scale;
    };
    const WatermarkColor grey = kDefaultWatermarkColor;
    // A stored logo wins unless text was chosen, and one that cannot be decoded gives way to the
    // text. Labels are trimmed, and a blank one becomes the default. Values of the wrong type fall
    // back as if absent, and scales are held between 0.4 and 10: 25 becomes 10 and 0.1 becomes
    // 0.4.
    const Case cases[] = {
        {"nothing stored", {}, false, "Vorquell", grey, 1},
        {"a logo and no choice", {{"wmLogo", logo}}, true, "", grey, 1},
        {"text chosen over a logo",
         {{"wmLogo", logo}, {"wmContent", "text"}, {"wmLabel", "Mine"}},
         false,
         "Mine",
         grey,
         1},
        {"logo chosen", {{"wmLogo", logo}, {"wmContent", "logo"}}, true, "", grey, 1},
        {"an undecodable logo",
         {{"wmLogo", QByteArray("not a png")}, {"wmLabel", "Fallback"}},
         false,
         "Fallback",
         grey,
         1},
        {"a logo of the wrong type", {{"wmLogo", QString("abc")}}, false, "Vorquell", grey, 1},
        {"a label with white space", {{"wmLabel", "  Team A \n"}}, false, "Team A", grey, 1},
        {"a blank label", {{"wmLabel", " \n\t "}}, false, "Vorquell", grey, 1},
        {"a colour", {{"wmColor", "#e8362c"}}, false, "Vorquell", WatermarkColor{0xE8, 0x36, 0x2C}, 1},
        {"five digits", {{"wmColor", "#4C535"}}, false, "Vorquell", grey, 1},
        {"a colour of the wrong type", {{"wmColor", QByteArray("#FFFFFF")}}, false, "Vorquell", grey, 1},
        {"a large scale", {{"wmTextScale", 25.0}}, false, "Vorquell", grey, 10},
        {"a small scale", {{"wmTextScale", 0.1}}, false, "Vorquell", grey, 0.4},
        {"a scale as text", {{"wmTextScale", "huge"}}, false, "Vorquell", grey, 1},
        {"a scale that is no number",
         {{"wmTextScale", std::numeric_limits<double>::quiet_NaN()}},
         false,
         "Vorquell",
         grey,
         1},
    };
    for (const Case& c : cases) {
        // A new store for every case keeps one row's settings from reaching the next.
        platform::MemoryPreferences preferences;
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            preferences.setValue(it.key(), it.value());
        }
        const WatermarkContent content = loadWatermarkContentFromDefaults(preferences);
        EXPECT_EQ(content.hasLogo(), c.hasLogo) << c.what;
        EXPECT_EQ(content.text, c.text) << c.what;
        EXPECT_EQ(content.color, c.colour) << c.what;
        EXPECT_DOUBLE_EQ(content.scale, c.scale) << c.what;
    }
}

TEST_F(Watermark, MarginsAndDrafts)
{
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    // watermarkMarginYRatio takes no store as an argument, so the preferences are installed as the
    // service for the length of the test.
    platform::ScopedService<platform::Preferences> guard(preferences);
    EXPECT_DOUBLE_EQ(watermarkMarginYRatio(), 0.04);
    preferences->setValue("wmMargin", 0.3);
    // The stored 0.3 is also cut to the upper limit of 0.25.
    EXPECT_DOUBLE_EQ(watermarkMarginYRatio(), 0.25); // the horizontal margin serves
    preferences->setValue("wmMarginY", 0.001);
    // Once stored, the vertical margin takes precedence, and 0.001 is raised to the lower limit of
    // 0.005.
    EXPECT_DOUBLE_EQ(watermarkMarginYRatio(), 0.005);
    preferences->setValue("wmMarginY", "wide");
    // A vertical value that is no number counts as absent, so the horizontal 0.3 serves again, cut
    // to 0.25.
    EXPECT_DOUBLE_EQ(watermarkMarginYRatio(), 0.25);

    preferences->setValue("wmMargin", 0.06);
    preferences->setValue("wmLabel", "Draft");
    // Without an applied mark the draft starts from the settings. The vertical setting is still
    // the unusable "wide", so both margins become 0.06.
    const WatermarkDraft fresh(std::nullopt);
    EXPECT_FALSE(fresh.initial);
    EXPECT_FALSE(fresh.mark);
    EXPECT_EQ(fresh.content.text, "Draft");
    EXPECT_DOUBLE_EQ(fresh.marginRatio, 0.06);
    EXPECT_DOUBLE_EQ(fresh.marginYRatio, 0.06);
    // The starting margin for a drag stays 0.04, whatever margin is stored.
    EXPECT_DOUBLE_EQ(fresh.dragStartMargin, 0.04);
    EXPECT_FALSE(fresh.gestureStart || fresh.didDrag || fresh.draggingCornerMargin || fresh.lastCornerDetent);

    WatermarkMark applied = textMark("Applied", WatermarkPosition::topLeft);
    applied.marginRatio = 0.09;
    applied.marginYRatio = 0.14;
    // With an applied mark the draft takes its content and margin from the mark; the stored
    // "Draft" label and 0.06 margin play no part.
    const WatermarkDraft editing(applied);
    EXPECT_EQ(editing.initial, applied);
    EXPECT_EQ(editing.mark, applied);
    EXPECT_EQ(editing.content.text, "Applied");
    EXPECT_DOUBLE_EQ(editing.marginYRatio, 0.09); // both from the horizontal margin
}

TEST_F(Watermark, MarkSizes)
{
    // Base 8 % of the shorter side within 8...512; a square logo at scale 1 is base tall.
    WatermarkMark logo;
    logo.content.logo = filled(100, 100, Qt::red);
    struct Case {
        double width, height, side;
    };
    // 8 % of 600 is 48. For 60 it would be 4.8, raised to 8, and for 8000 it would be 640, cut to
    // 512.
    for (const Case& c : {Case{1000, 600, 48}, Case{60, 60, 8}, Case{10000, 8000, 512}}) {
        const QSizeF size = watermarkMarkSize(logo, c.width, c.height);
        EXPECT_NEAR(size.width(), c.side, 1e-9) << c.width;
        EXPECT_NEAR(size.height(), c.side, 1e-9) << c.width;
    }
    // A wide logo is limited to 2.6 x base wide.
    logo.content.logo = filled(1000, 100, Qt::red);
    // 2.6 x 48 = 124.8, and the logo's 10 to 1 shape then gives a height of 12.48.
    EXPECT_NEAR(watermarkMarkSize(logo, 1000, 600).width(), 124.8, 1e-9);
    EXPECT_NEAR(watermarkMarkSize(logo, 1000, 600).height(), 12.48, 1e-9);

    // However large the scale, marks stay in their boxes; at scale 1 or less in the small ones.
    struct Limit {
        bool isLogo;
        double scale, maxWidth, maxHeight;
    };
    // The columns are logo or text, the scale, and the largest share of the image's width and
    // height. Scale 1 itself still belongs to the small boxes.
    const Limit limits[] = {
        {false, 10, 0.96, 0.9}, {true, 10, 0.96, 0.94},  {false, 1, 0.55, 0.4},
        {true, 1, 0.55, 0.55},  {false, 0.4, 0.55, 0.4},
    };
    for (const Limit& limit : limits) {
        WatermarkMark mark =
            textMark(QString("A fairly long watermark line").repeated(2), WatermarkPosition::center, limit.scale);
        if (limit.isLogo) {
            mark.content.logo = filled(300, 200, Qt::red);
        }
        // An ordinary, a tall and a flat image, so that the width limits in some cases and the
        // height in others.
        for (const QSizeF image : {QSizeF(400, 300), QSizeF(300, 1200), QSizeF(2000, 200)}) {
            const QSizeF size = watermarkMarkSize(mark, image.width(), image.height());
            EXPECT_LE(size.width(), limit.maxWidth * image.width() + 1e-9) << limit.isLogo << " " << limit.scale;
            EXPECT_LE(size.height(), limit.maxHeight * image.height() + 1e-9) << limit.isLogo << " " << limit.scale;
        }
    }
    // Only the first 80 characters are measured.
    const QString eighty = QString("0123456789").repeated(8);
    EXPECT_EQ(watermarkMarkSize(textMark(eighty + "tail of twenty chars", WatermarkPosition::center, 0.5), 4000, 4000),
              watermarkMarkSize(textMark(eighty, WatermarkPosition::center, 0.5), 4000, 4000));
    // An e followed by a combining accent is one character but two code units, so 80 characters
    // are 160 units here. Counting units would keep only 40 of them.
    EXPECT_EQ(firstCharacters(QString("e\u0301").repeated(90), 80), QString("e\u0301").repeated(80));
}

TEST_F(Watermark, PlacementKeepsMarginsAndTheCentre)
{
    // The mark's size is passed in, so placement is checked apart from text measuring and fonts.
    const QSizeF size(200, 40);
    struct Case {
        WatermarkPosition position;
        double margin;
        std::optional<double> marginY;
        QPointF origin;
    };
    // Margins are a share of the shorter side: 0.04 x 600 = 24. A bottom right mark therefore
    // starts at 1000 - 200 - 24 = 776 and 600 - 40 - 24 = 536. With a vertical margin of 0.1 it
    // starts at 600 - 40 - 60 = 500. A tiled mark reports the centred rectangle.
    const Case cases[] = {
        {WatermarkPosition::topLeft, 0.04, std::nullopt, {24, 24}},
        {WatermarkPosition::topRight, 0.04, std::nullopt, {776, 24}},
        {WatermarkPosition::bottomLeft, 0.04, std::nullopt, {24, 536}},
        {WatermarkPosition::bottomRight, 0.04, std::nullopt, {776, 536}},
        {WatermarkPosition::center, 0.04, std::nullopt, {400, 280}},
        {WatermarkPosition::tiled, 0.04, std::nullopt, {400, 280}},
        {WatermarkPosition::topLeft, 0.3, std::nullopt, {150, 150}}, // 0.25 x 600
        {WatermarkPosition::topLeft, 0.001, std::nullopt, {4, 4}}, // 0.005 x 600 = 3, at least 4
        {WatermarkPosition::bottomRight, 0.04, 0.1, {776, 500}}, // a separate vertical margin
    };
    for (const Case& c : cases) {
        WatermarkMark mark = textMark("x", c.position);
        mark.marginRatio = c.margin;
        mark.marginYRatio = c.marginY;
        EXPECT_EQ(watermarkMarkRect(mark, size, 1000, 600), QRectF(c.origin, size))
            << watermarkPositionName(c.position).toStdString();
    }
    // A mark nearly as large as the image: corners never cross the centre line.
    WatermarkMark big = textMark("x", WatermarkPosition::topLeft);
    // The margin would be 150, but only 10 pixels are free in each direction. It is cut to half of
    // that, so every position ends at (5, 5), the same as the centre.
    big.marginRatio = 0.25;
    for (WatermarkPosition position : allWatermarkPositions) {
        big.position = position;
        EXPECT_EQ(watermarkMarkRect(big, QSizeF(990, 590), 1000, 600).topLeft(), QPointF(5, 5));
    }
}

TEST_F(Watermark, TilesInStaggeredRows)
{
    const QList<QPointF> centres = watermarkTileCentres(QSizeF(100, 20), 1000, 600);
    // The centres are 220 apart across and 60 apart down. Rows from -60 to 600 make 12, each with
    // 7 centres, listed row by row. The grid starts and ends outside the image so that its edges
    // are covered too.
    ASSERT_EQ(centres.size(), 12 * 7);
    EXPECT_EQ(centres.first(), QPointF(-220, -60));
    EXPECT_EQ(centres[7], QPointF(-110, 0)); // odd rows start half a step in
    EXPECT_EQ(centres[6], QPointF(1100, -60));
    EXPECT_EQ(centres.last(), QPointF(1210, 600));
    // Tiny marks: steps never below a twentieth of the image.
    EXPECT_EQ(watermarkTileCentres(QSizeF(1, 1), 1000, 600)[1], QPointF(0, -30));
}

TEST_F(Watermark, LogoDecodingLimits)
{
    // 4000 x 3000 comes out 1024 x 768.
    EXPECT_EQ(decodeWatermarkLogo(encoded(filled(4000, 3000, Qt::blue), "PNG")).size(), QSize(1024, 768));
    // A logo already within the limit keeps its size; it is not enlarged.
    EXPECT_EQ(decodeWatermarkLogo(encoded(filled(300, 200, Qt::blue), "PNG")).size(), QSize(300, 200));
    // The orientation is applied, after the size limit.
    EXPECT_EQ(decodeWatermarkLogo(jpegWithOrientation(filled(400, 200, Qt::blue), 6)).size(), QSize(200, 400));
    QImage marked = filled(3000, 1000, Qt::white);
    // The temporary painter is destroyed at the end of this statement, so the painting is finished
    // before the image is encoded.
    QPainter(&marked).fillRect(0, 0, 300, 1000, Qt::red); // red on the left
    const QImage turned = decodeWatermarkLogo(jpegWithOrientation(marked, 6));
    // 3000 by 1000 is first reduced to 1024 by 341 and then turned. The red tenth becomes roughly
    // the top 102 rows, so row 10 is red and row 1000 white. The tolerance of 30 below allows for
    // JPEG's losses.
    EXPECT_EQ(turned.size(), QSize(341, 1024));
    EXPECT_TRUE(vq::test::near(turned.pixelColor(170, 10), Qt::red, 30)); // the left edge is now on top
    EXPECT_TRUE(vq::test::near(turned.pixelColor(170, 1000), Qt::white, 30));

    // Exactly 32,000,000 bytes pass (a PNG followed by padding), one more fails.
    QByteArray padded = encoded(filled(64, 64, Qt::blue), "PNG");
    // The zero bytes follow the complete PNG, so the picture still decodes and only the byte count
    // can decide.
    padded.append(QByteArray(kWatermarkLogoMaximumBytes - padded.size(), '\0'));
    ASSERT_EQ(padded.size(), 32'000'000);
    EXPECT_EQ(decodeWatermarkLogo(padded).size(), QSize(64, 64));
    padded.append('\0');
    EXPECT_EQ(decodeError(padded), kLogoError);

    // No image, an empty one, or a header claiming more pixels than any bitmap may hold.
    EXPECT_EQ(decodeError("plain text"), kLogoError);
    EXPECT_EQ(decodeError(QByteArray()), kLogoError);
    EXPECT_EQ(decodeError(pngHeaderOnly(50000, 50000)), kLogoError);
    // At 4 bytes per pixel, 20,000 by 20,000 would still need 1.6 billion bytes, though the data
    // itself is only a few dozen bytes long.
    EXPECT_EQ(decodeError(pngHeaderOnly(20000, 20000)), kLogoError);
    // A truncated file must be an error and not yield a partly filled logo.
    EXPECT_EQ(decodeError(encoded(filled(64, 64, Qt::blue), "PNG").left(60)), kLogoError); // cut short
}

TEST_F(Watermark, LogoFilesAreMeasuredBeforeTheyAreRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("logo.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoded(filled(50, 20, Qt::blue), "PNG"));
    // Closing writes out the buffered bytes before the file is read through its path.
    file.close();
    EXPECT_EQ(readWatermarkLogoFile(path).size(), QSize(50, 20));
    // The file keeps its valid PNG at the front and grows to one byte over the limit, so its size
    // is the only reason to refuse it.
    ASSERT_TRUE(file.resize(kWatermarkLogoMaximumBytes + 1)); // sparse: nothing to read in
    try {
        readWatermarkLogoFile(path);
        FAIL() << "a file over the limit was accepted";
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), kLogoError);
    }
    // A file that cannot be opened must give the same exception type as a bad picture, so callers
    // need to handle just one.
    EXPECT_THROW(readWatermarkLogoFile(folder.filePath("missing.png")), foundation::PirkError);
}

namespace {

QImage whiteImage(int width, int height)
{
    return filled(width, height, Qt::white);
}

// The bounds of the pixels that differ from white by more than the threshold.
QRect inkOnWhite(const QImage& image, int threshold = 24)
{
    // The rectangle starts null, and uniting it with a pixel yields that pixel's rectangle. It
    // stays null if nothing differs, which the callers test for.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The darkest channel decides, so coloured ink counts fully: pure red has a minimum of
            // 0 and thus a difference of 255.
            if (255 - std::min({c.red(), c.green(), c.blue()}) > threshold) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Red is the darkest channel of the default grey (76, 83, 94), so its lowest value shows how
// opaque the ink is.
int darkestRed(const QImage& image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, image.pixelColor(x, y).red());
        }
    }
    return darkest;
}

// The area given to the drawing code may be smaller than the image. Ink beyond that area would
// then land on real pixels and be found instead of being lost at the edge.
QImage drawn(const WatermarkMark& mark, int width, int height, QSize area = {})
{
    QImage image = whiteImage(width, height);
    QPainter painter(&image);
    const QSize size = area.isValid() ? area : image.size();
    drawWatermark(painter, mark, size.width(), size.height());
    return image;
}

} // namespace

TEST_F(Watermark, DrawsOneMarkInItsPlace)
{
    const WatermarkMark mark = textMark("Vorquell", WatermarkPosition::bottomRight);
    const QImage image = drawn(mark, 1000, 600);
    const QRectF rect = watermarkMarkRect(mark, 1000, 600);
    const QRect ink = inkOnWhite(image);
    ASSERT_FALSE(ink.isNull());
    // One pixel on each side is allowed for antialiased edges.
    EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << "ink outside the mark's rect";
    EXPECT_GT(ink.width(), rect.width() * 0.6); // the text fills most of its rect
    // Text at opacity 0.88 over white: 0.88 x 76 + 0.12 x 255 = 97 at the darkest.
    EXPECT_NEAR(darkestRed(image), 97, 6);

    // A logo: the whole rect at 0.88.
    WatermarkMark logo;
    logo.content.logo = filled(100, 100, Qt::red);
    logo.position = WatermarkPosition::center;
    const QImage stamped = drawn(logo, 1000, 600);
    EXPECT_TRUE(vq::test::near(stamped.pixelColor(500, 300), QColor(255, 31, 31), 2));
    // The 48 pixel logo is centred at (1000 - 48) / 2 = 476 and (600 - 48) / 2 = 276, and its
    // edges must fall exactly on whole pixels.
    EXPECT_EQ(inkOnWhite(stamped), QRect(476, 276, 48, 48));
}

TEST_F(Watermark, LongTextShrinksAndIsCutAtEightyCharacters)
{
    // Drawn into a small rect: shrunk (not below 7) and truncated, never past the rect.
    const WatermarkMark mark = textMark(QString("Confidential ").repeated(10), WatermarkPosition::center);
    QImage image = whiteImage(300, 100);
    QPainter painter(&image);
    // The rectangle is given directly and not measured from the text, so 130 characters meet a
    // width of 120 and the drawing itself has to make them fit.
    const QRectF rect(20, 40, 120, 24);
    drawWatermarkMark(painter, mark, rect, 1.0);
    painter.end();
    const QRect ink = inkOnWhite(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink)));
    EXPECT_GE(ink.height(), 5); // 7 pixels at the least: capitals about 5 high, not a hairline
}

TEST_F(Watermark, TiledMarksCoverTheImageFaintlyAndStayInside)
{
    const WatermarkMark mark = textMark("Vorquell 内部", WatermarkPosition::tiled);
    const QImage image = drawn(mark, 1000, 600);
    // Ink in every quadrant, and faint: 0.8 x 255 + 0.2 x 76 = 219 at the darkest.
    for (const QRect quadrant :
         {QRect(0, 0, 500, 300), QRect(500, 0, 500, 300), QRect(0, 300, 500, 300), QRect(500, 300, 500, 300)}) {
        // The ink is at most 255 - 219 = 36 away from white and its antialiased edges less, so the
        // threshold is lower than the default.
        EXPECT_FALSE(inkOnWhite(image.copy(quadrant), 10).isNull());
    }
    EXPECT_NEAR(darkestRed(image), 219, 6);
    // Only the image's own area is drawn on.
    const QImage clipped = drawn(mark, 1000, 600, QSize(500, 300));
    EXPECT_TRUE(QRect(0, 0, 500, 300).contains(inkOnWhite(clipped, 4)));
}

/*
 * Pins the shelf card's geometry and texts to worked numbers, calling the functions directly
 * without creating a widget. A record's size and kind, the backing scale and the box decide the
 * picture's size and the frame around it. Further tests place that picture in a card, enlarge the
 * card on hover, position its remove button and tilt it on its cord. The others check the title,
 * help text and identifier derived from a record.
 */
#include "shelf/views/CardGeometry.h"

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

FilmRecord image(qint64 width, qint64 height, std::optional<QString> kind = std::nullopt)
{
    FilmRecord record;
    // A fixed id with letters in it, so the identifier test can expect an exact, upper-case
    // string.
    record.id = QUuid::fromString(QStringLiteral("{6f1c2a3b-0000-4000-8000-00000000abcd}"));
    record.width = width;
    record.height = height;
    record.mediaKind = std::move(kind);
    return record;
}

TEST(CardGeometry, FitsPicturesAsTheWorkedExamplesSay)
{
    struct Case {
        const char* name;
        FilmRecord record;
        std::optional<QSizeF> thumbnail;
        double scale;
        double boxWidth;
        QSizeF image;
        QSizeF frame;
    };
    // The picture gets the box width less 3 pt on each side: 170 leaves 164, and 164 x 1800 / 2880
    // = 102.5. A small image keeps its own size, 100 x 60 pixels at 2x being 50 x 30 pt, and only
    // its frame is larger. The tall screenshot shows 0.8 x 170 = 136 pt of its top. A file without
    // a poster gets 0.7 x 94 = 65.8, and a folder's 50 x 50 poster is enlarged to 94.
    const Case cases[] = {
        {"2880x1800 at 2x", image(2880, 1800), std::nullopt, 2, 170, {164, 102.5}, {164, 102.5}},
        {"small image framed", image(100, 60), std::nullopt, 2, 170, {50, 30}, {76, 52}},
        {"small image frame limited by the box", image(100, 60), std::nullopt, 2, 60, {50, 30}, {54, 52}},
        {"tall screenshot shows its top", image(1000, 3000), std::nullopt, 1, 176, {170, 136}, {170, 136}},
        {"tall video keeps its height",
         image(1000, 3000, QStringLiteral("video")),
         std::nullopt,
         1,
         176,
         {46.5, 140},
         {46.5, 140}},
        {"file without poster", image(0, 0, QStringLiteral("file")), std::nullopt, 1, 100, {94, 65.8}, {94, 65.8}},
        {"folder poster may grow", image(0, 0, QStringLiteral("folder")), QSizeF(50, 50), 1, 100, {94, 94}, {94, 94}},
        {"no size falls back to the thumbnail", image(0, 0), QSizeF(80, 40), 1, 176, {80, 40}, {96, 54}},
        {"unknown kind is an image",
         image(2880, 1800, QStringLiteral("sticker")),
         std::nullopt,
         2,
         170,
         {164, 102.5},
         {164, 102.5}},
    };
    for (const Case& c : cases) {
        // The fit is compared within a tiny tolerance because the sizes come from floating-point
        // divisions and products.
        const CardFit fit = cardThumbnailFit(c.record, c.thumbnail, c.scale, c.boxWidth, kCardBoxHeight);
        EXPECT_NEAR(fit.imageSize.width(), c.image.width(), 1e-9) << c.name;
        EXPECT_NEAR(fit.imageSize.height(), c.image.height(), 1e-9) << c.name;
        EXPECT_NEAR(fit.frameSize.width(), c.frame.width(), 1e-9) << c.name;
        EXPECT_NEAR(fit.frameSize.height(), c.frame.height(), 1e-9) << c.name;
    }
}

TEST(CardGeometry, HoverBoxOnlyAboveFortyFourPoints)
{
    // A video is scaled whole, so its height follows the box. An image of this shape would be
    // cropped to its top, and its height would then depend on the width.
    const FilmRecord tall = image(400, 1200, QStringLiteral("video"));
    // 40 high: the 140 box; 200 high and hovered: a 192 box lets the picture grow.
    EXPECT_EQ(cardThumbnailRect(tall, std::nullopt, 1, {176, 40}, true).height(), 140);
    EXPECT_EQ(cardThumbnailRect(tall, std::nullopt, 1, {176, 200}, true).height(), 192);
    // The same 200 pt of room without hover keeps the resting height, so the growth comes from
    // hovering alone.
    EXPECT_EQ(cardThumbnailRect(tall, std::nullopt, 1, {176, 200}, false).height(), 140);
    const QRectF rect = cardThumbnailRect(image(2880, 1800), std::nullopt, 2, {170, 120}, false);
    EXPECT_EQ(rect, QRectF(3, 3, 164, 102.5));
    // The 50 x 30 picture is centred in its frame: (76 - 50) / 2 = 13 and (52 - 30) / 2 = 11,
    // added to the origin at 3, give 16 and 14.
    EXPECT_EQ(cardImageRect(QRectF(3, 3, 76, 52), {50, 30}), QRectF(16, 14, 50, 30));
}

TEST(CardGeometry, HoverFrameGrowsUpFromTheBottomUnlessStill)
{
    const QRectF resting(100, 40, 100, 50);
    // 1.08 x 100 x 50 is 108 x 54. The extra width is split, so the left edge moves from 100 to
    // 96, while the bottom stays at 90 and the top rises to 36.
    EXPECT_EQ(cardTargetFrame(resting, true, false, false), QRectF(96, 36, 108, 54));
    EXPECT_EQ(cardTargetFrame(resting, true, false, true), resting) << "reduced motion";
    EXPECT_EQ(cardTargetFrame(resting, true, true, false), resting) << "select mode";
    EXPECT_EQ(cardTargetFrame(resting, false, false, false), resting);
}

// The button sits 4 pt inside the picture's top right corner, or 5 pt in the compact style. On the
// wide picture that gives 160 - 4 - 24 = 132. On the 54 pt picture the full-size button instead
// ends flush with the card's right edge, 60 - 24 = 36.
TEST(CardGeometry, RemoveButtonStaysInsideTheCard)
{
    const QRectF bounds(0, 0, 60, 80);
    const QRectF picture(3, 3, 54, 40);
    EXPECT_EQ(cardRemoveButtonFrame(picture, bounds, false), QRectF(36, 7, 24, 24));
    EXPECT_EQ(cardRemoveButtonFrame(picture, bounds, true), QRectF(32, 8, 20, 20));
    const QRectF wide(10, 3, 150, 100);
    EXPECT_EQ(cardRemoveButtonFrame(wide, QRectF(0, 0, 170, 110), false), QRectF(132, 7, 24, 24));
}

TEST(CardGeometry, TitlesHelpAndIdentifiersByKind)
{
    FilmRecord folder = image(0, 0, QStringLiteral("folder"));
    folder.originalFileName = QStringLiteral("Reports");
    // Has neither a file name nor a size, so its title has to fall back to the generic word for a
    // file.
    FilmRecord unnamedFile = image(0, 0, QStringLiteral("file"));
    FilmRecord imported = image(1280, 720, QStringLiteral("video"));
    // The flag alone turns the title's word from a screen recording into a video; size and help
    // text stay the same.
    imported.imported = true;
    struct Case {
        FilmRecord record;
        QString title;
        QString help;
    };
    const Case cases[] = {
        {image(1920, 1080), QStringLiteral("胶片 3 · 1920 × 1080"), QStringLiteral("双击预览 · 单击复制 · 长按多选")},
        {image(1920, 1080, QStringLiteral("gif")), QStringLiteral("胶片 3 · 1920 × 1080"),
         QStringLiteral("双击预览 · 单击复制 · 长按多选")},
        {folder, QStringLiteral("文件夹 3 · Reports"), QStringLiteral("双击打开 · 单击复制 · 拖出使用")},
        {unnamedFile, QStringLiteral("文件 3 · 文件"), QStringLiteral("双击打开 · 单击复制文件 · 拖出使用")},
        {image(1280, 720, QStringLiteral("video")), QStringLiteral("录屏 3 · 1280 × 720"),
         QStringLiteral("双击播放 · 单击复制文件 · 拖出使用")},
        {imported, QStringLiteral("视频 3 · 1280 × 720"), QStringLiteral("双击播放 · 单击复制文件 · 拖出使用")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardTitle(c.record, 3), c.title);
        EXPECT_EQ(cardHelp(c.record), c.help) << c.title.toStdString();
    }
    // The id appears in upper case and without the braces it was parsed from.
    EXPECT_EQ(cardIdentifier(image(1, 1)), QStringLiteral("pirk-film-6F1C2A3B-0000-4000-8000-00000000ABCD"));
}

} // namespace
} // namespace vq::shelf

namespace vq::shelf {
namespace {

// Outside select mode the wind swings the picture about a point on the cord; in select mode the
// jiggle turns it about its own centre and the bob shifts it. Angles and shifts too small to see
// must give the exact identity.
TEST(CardGeometry, HangTransformTurnsAboutTheCordOrThePictureOutsideItsDeadZones)
{
    const QRectF picture(3, 3, 164, 100);
    EXPECT_TRUE(cardHangTransform({picture, false, 0.0003, 0, 0}).isIdentity());
    const QTransform wind = cardHangTransform({picture, false, 0.0005, 0, 0});
    EXPECT_FALSE(wind.isIdentity());
    // The pivot is above the middle of the picture's top edge: x = 3 + 164 / 2 = 85, and y is 21
    // pt higher than the top at 3.
    const QPointF cordPoint(85, 3 - 21);
    EXPECT_NEAR(QLineF(wind.map(cordPoint), cordPoint).length(), 0, 1e-9) << "the pivot stays put";

    // The wind of 0.3 is far beyond its dead zone, so only select mode can cancel it. The jiggle
    // and the bob are small enough to be dropped on their own.
    EXPECT_TRUE(cardHangTransform({picture, true, 0.3, 0.0001, 0.004}).isIdentity()) << "select mode ignores the wind";
    const QTransform jiggle = cardHangTransform({picture, true, 0, 0.01, 1.5});
    const QPointF centre = picture.center();
    EXPECT_NEAR(jiggle.map(centre).x(), centre.x(), 1e-9);
    EXPECT_NEAR(jiggle.map(centre).y(), centre.y() + 1.5, 1e-9) << "the bob";
}

} // namespace
} // namespace vq::shelf

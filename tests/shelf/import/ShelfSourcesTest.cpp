/*
 * Checks how clipboard and drag contents become image sources, and which refusal text comes back
 * when they do not. A fake pasteboard holds content for the board as a whole and for separate
 * items. Pasting yields one source or a refusal, while dropping gathers several sources up to a
 * limit and turns to the paste rules when it finds none. The last test runs the same functions
 * over Qt's own MIME data.
 */
#include "foundation/PirkError.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/import/ShelfSources.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <map>

namespace vq::shelf {
namespace {

using namespace loader;

// A pasteboard whose items are spelled out, as a drag from another program would bring them.
struct FakeItem : PasteboardItem {
    // Text and binary data are kept apart, so a type stored in one is not found through the other.
    // A missing type gives no value, while an empty entry gives an empty array, and the empty PNG
    // case relies on that difference.
    std::map<QString, QByteArray> strings;
    std::map<QString, QByteArray> datas;
    std::optional<QByteArray> string(const QString& type) const override
    {
        const auto at = strings.find(type);
        return at == strings.end() ? std::nullopt : std::optional(at->second);
    }
    std::optional<QByteArray> data(const QString& type) const override
    {
        const auto at = datas.find(type);
        return at == datas.end() ? std::nullopt : std::optional(at->second);
    }
};

// The board's own content and its list of items are independent: adding an item changes neither
// the types reported for the board nor its files. A test that needs both must fill both.
struct FakeBoard : Pasteboard {
    FakeItem whole;
    QList<QUrl> files;
    // Types the board reports without having any data for them, enough for a marker whose mere
    // presence counts.
    QStringList extraTypes;
    QList<std::shared_ptr<const PasteboardItem>> itemList;

    bool hasType(const QString& type) const override
    {
        return extraTypes.contains(type) || whole.strings.count(type) || whole.datas.count(type);
    }
    QList<QUrl> fileURLs() const override { return files; }
    QList<std::shared_ptr<const PasteboardItem>> items() const override { return itemList; }
    std::optional<QByteArray> string(const QString& type) const override { return whole.string(type); }
    std::optional<QByteArray> data(const QString& type) const override { return whole.data(type); }

    // The list and the caller share the item, so a test can go on filling it after it has been
    // added.
    std::shared_ptr<FakeItem> addItem()
    {
        auto item = std::make_shared<FakeItem>();
        itemList.append(item);
        return item;
    }
};

// Returns an empty text when nothing is thrown, so a comparison with a real message also fails if
// the call succeeds. Exceptions of other kinds pass through to the test framework.
QString refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return {};
}

// Messages are compared in full, so a change of wording in the program has to be repeated here.
const QString kOwned = QStringLiteral("这项内容已经在展示架上");
const QString kNothing = QStringLiteral("剪贴板里没有可挂入的图片或文件");
const QString kTooLarge = QStringLiteral("图片超过 32 MB，请直接从访达拖入文件挂上");
const QString kEmbedded = QStringLiteral("无法读取网页内嵌图片，请右键复制图片后重试");

TEST(ShelfSources, OwnedDragIsRefusedEvenWithImageData)
{
    FakeBoard board;
    // Only the marker type is present, without data. The PNG beside it would be accepted on its
    // own, so the marker has to be checked first.
    board.extraTypes = {ownedFilmDragType};
    board.whole.datas[pasteboardType::png] = "png";
    EXPECT_FALSE(canHang(board));
    EXPECT_EQ(refusal([&] { sourceFromPasteboard(board); }), kOwned);
    EXPECT_EQ(refusal([&] { sourcesFromDrop(board, kDropLimit); }), kOwned);
}

TEST(ShelfSources, PasteRulesInOrder)
{
    // Both arrays stay alive for the whole test, because the cases that use them capture them by
    // reference.
    const QByteArray exactLimit(kMaxImageBytes, 'p');
    const QByteArray overLimit(kMaxImageBytes + 1, 'p');
    // A case has either an expected source or an expected error. The error is compared only when
    // no source is given.
    struct Case {
        const char* name;
        std::function<void(FakeBoard&)> fill;
        std::optional<ShelfImageSource> expected;
        QString error;
    };
    const QUrl file = QUrl::fromLocalFile("/home/u/Pictures/a.png");
    // For data URLs, scheme, type and marker match in any letter case, and "aGVsbG8=" decodes to
    // "hello". A missing Base64 marker or a character outside the alphabet, such as the star in
    // "a*b=", brings the embedded image refusal. A data URL that is not an image counts as no
    // content at all.
    const Case cases[] = {
        {"file URL wins over PNG data",
         [&](FakeBoard& b) {
             // The path is normalised before comparison: "./" falls away and "x/.." cancels out,
             // leaving /home/u/Pictures/a.png.
             b.files = {QUrl("file:///home/u/Pictures/./x/../a.png")};
             b.whole.datas[pasteboardType::png] = "png";
         },
         ShelfImageSource::fromFileURL(file),
         {}},
        {"PNG before TIFF",
         [](FakeBoard& b) {
             // The order of filling does not matter, since the map sorts by type. The preference
             // for PNG comes from the code under test.
             b.whole.datas[pasteboardType::tiff] = "tiff";
             b.whole.datas[pasteboardType::png] = "png";
         },
         ShelfImageSource::fromData("png"),
         {}},
        {"empty PNG is skipped",
         [](FakeBoard& b) {
             b.whole.datas[pasteboardType::png] = "";
             b.whole.datas[pasteboardType::gif] = "gif";
         },
         ShelfImageSource::fromData("gif"),
         {}},
        {"exactly 32,000,000 bytes",
         [&](FakeBoard& b) { b.whole.datas[pasteboardType::png] = exactLimit; },
         ShelfImageSource::fromData(exactLimit),
         {}},
        {"one byte over, even with a smaller TIFF",
         [&](FakeBoard& b) {
             // When pasting, an oversized PNG ends the search with a refusal even though a usable
             // TIFF is there. A drop behaves differently, as tested further down.
             b.whole.datas[pasteboardType::png] = overLimit;
             b.whole.datas[pasteboardType::tiff] = "tiff";
         },
         std::nullopt, kTooLarge},
        {"https text is trimmed",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "  https://example.com/a.png \n"; },
         ShelfImageSource::fromRemoteURL(QUrl("https://example.com/a.png")),
         {}},
        {"ftp is not taken",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "ftp://example.com/a.png"; }, std::nullopt,
         kNothing},
        {"mail address is not taken", [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "mailto:a@b.c"; },
         std::nullopt, kNothing},
        {"capital data URL",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "DATA:IMAGE/PNG;BASE64,aGVsbG8="; },
         ShelfImageSource::fromData("hello"),
         {}},
        {"data URL without Base64 marker",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "data:image/svg+xml,<svg/>"; }, std::nullopt,
         kEmbedded},
        {"data URL with broken Base64",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "data:image/png;base64,a*b="; }, std::nullopt,
         kEmbedded},
        {"data URL of text is no URL",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "data:text/plain;base64,aGk="; }, std::nullopt,
         kNothing},
        {"empty Base64 gives empty data",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "data:image/png;base64,"; },
         ShelfImageSource::fromData(""),
         {}},
        {"file URL text",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::url] = "file:///tmp/../tmp/b.txt"; },
         ShelfImageSource::fromFileURL(QUrl::fromLocalFile("/tmp/b.txt")),
         {}},
        {"nothing", [](FakeBoard&) {}, std::nullopt, kNothing},
        {"file URL without a path", [](FakeBoard& b) { b.whole.strings[pasteboardType::plainText] = "file:"; },
         std::nullopt, kNothing},
        {"file URL of another host",
         [](FakeBoard& b) { b.whole.strings[pasteboardType::url] = "file://server/share/a.png"; }, std::nullopt,
         kNothing},
    };
    for (const Case& c : cases) {
        FakeBoard board;
        c.fill(board);
        // Whether the board can be hung is checked only for accepted cases. The refused ones check
        // the message alone.
        if (c.expected) {
            EXPECT_TRUE(canHang(board)) << c.name;
            ShelfImageSource got;
            // The assignment happens inside the macro, so an unexpected refusal is reported with
            // the case name and the loop goes on.
            EXPECT_NO_THROW(got = sourceFromPasteboard(board)) << c.name;
            EXPECT_EQ(got, *c.expected) << c.name;
        } else {
            EXPECT_EQ(refusal([&] { sourceFromPasteboard(board); }), c.error) << c.name;
        }
    }
}

TEST(ShelfSources, OverlongTextIsSkippedUnread)
{
    FakeBoard board;
    QByteArray text = "data:image/png;base64,";
    // The prefix has 22 characters and 42,666,900 letters follow, one byte more than the limit in
    // total. That count divides by four, so the Base64 itself is well formed and only the length
    // stands against it.
    text.append(QByteArray(kMaxURLTextBytes + 1 - text.size(), 'A'));
    ASSERT_EQ(text.size(), 42'666'922);
    board.whole.strings[pasteboardType::plainText] = text;
    EXPECT_FALSE(canHang(board));
    // The answer is that nothing was found, not that the embedded image is unreadable, so the text
    // was passed over before being decoded.
    EXPECT_EQ(refusal([&] { sourceFromPasteboard(board); }), kNothing);
}

TEST(ShelfSources, DropRules)
{
    { // 70 files give the first 64; a path offered twice counts once
        FakeBoard board;
        for (int i = 0; i < 70; ++i) {
            board.files.append(QUrl::fromLocalFile(QStringLiteral("/data/f%1.png").arg(i)));
        }
        // Repeats the first file as an item. The result must still be the 64 files f0 to f63, with
        // f64 to f69 left out.
        board.addItem()->strings[pasteboardType::fileURL] = "file:///data/f0.png";
        const QList<ShelfImageSource> sources = sourcesFromDrop(board, kDropLimit);
        ASSERT_EQ(sources.size(), 64);
        EXPECT_EQ(sources.last().url, QUrl::fromLocalFile("/data/f63.png"));
    }
    {
        FakeBoard board;
        board.files = {QUrl::fromLocalFile("/data/a.png")};
        // The same file under another spelling. Paths are normalised before duplicates are
        // dropped, so only b.png is added to the board's own file.
        board.addItem()->strings[pasteboardType::fileURL] = "file:///data/./a.png";
        board.addItem()->strings[pasteboardType::fileURL] = "file:///data/b.png";
        const QList<ShelfImageSource> sources = sourcesFromDrop(board, kDropLimit);
        ASSERT_EQ(sources.size(), 2);
        EXPECT_EQ(sources[1].url, QUrl::fromLocalFile("/data/b.png"));
    }
    { // an oversized PNG in a drop is skipped for the item's TIFF; bad data URLs are passed over
        FakeBoard board;
        auto first = board.addItem();
        // One byte over the limit. In a drop this rules out the PNG alone, and the item's TIFF is
        // used in its place.
        first->datas[pasteboardType::png] = QByteArray(kMaxImageBytes + 1, 'p');
        first->datas[pasteboardType::tiff] = "tiff";
        board.addItem()->strings[pasteboardType::plainText] = "data:image/svg+xml,<svg/>";
        board.addItem()->strings[pasteboardType::url] = "https://example.com/pic.webp";
        board.addItem()->strings[pasteboardType::plainText] = "data:image/gif;base64,R0lG";
        // Four items give three sources in item order, because the SVG without a Base64 marker
        // adds nothing. "R0lG" decodes to the three letters "GIF".
        const QList<ShelfImageSource> sources = sourcesFromDrop(board, kDropLimit);
        ASSERT_EQ(sources.size(), 3);
        EXPECT_EQ(sources[0], ShelfImageSource::fromData("tiff"));
        EXPECT_EQ(sources[1], ShelfImageSource::fromRemoteURL(QUrl("https://example.com/pic.webp")));
        EXPECT_EQ(sources[2], ShelfImageSource::fromData("GIF"));
    }
    { // a drop that finds nothing falls back to the paste rules and their refusal
        FakeBoard board;
        board.addItem()->strings[pasteboardType::plainText] = "data:image/svg+xml,<svg/>";
        // The board needs the text as well, because the paste rules read the board's own content.
        // Their refusal is the one reported.
        board.whole.strings[pasteboardType::plainText] = "data:image/svg+xml,<svg/>";
        EXPECT_EQ(refusal([&] { sourcesFromDrop(board, kDropLimit); }), kEmbedded);
    }
}

// The same rules over Qt's clipboard and drag data, as X11 delivers them.
TEST(ShelfSources, MimeDataAsDeliveredByX11)
{
    {
        QMimeData mime;
        // The comment line is ignored and %20 becomes a space. With a local file in the list, the
        // web address beside it is not taken.
        mime.setData("text/uri-list", "# comment\r\nfile:///home/u/a%20b.png\r\nhttps://example.com/c.png\r\n");
        const MimePasteboard board(mime);
        const QList<ShelfImageSource> sources = sourcesFromDrop(board, kDropLimit);
        ASSERT_EQ(sources.size(), 1);
        EXPECT_EQ(sources[0].url.toLocalFile(), "/home/u/a b.png");
    }
    {
        QMimeData mime;
        mime.setData("text/uri-list", "https://example.com/one.png\r\nhttps://example.com/two.png\r\n");
        // The image data stands in for the first address, so that picture is not listed twice. The
        // second address stays a source of its own.
        mime.setData("image/png", "png-bytes");
        const MimePasteboard board(mime);
        const QList<ShelfImageSource> sources = sourcesFromDrop(board, kDropLimit);
        ASSERT_EQ(sources.size(), 2);
        EXPECT_EQ(sources[0], ShelfImageSource::fromData("png-bytes"));
        EXPECT_EQ(sources[1], ShelfImageSource::fromRemoteURL(QUrl("https://example.com/two.png")));
        EXPECT_EQ(sourceFromPasteboard(board), ShelfImageSource::fromData("png-bytes"));
    }
    {
        QMimeData mime;
        mime.setText(" https://example.com/x.jpg\n");
        // The text alone would be accepted once trimmed, so the marker type is what makes the
        // answer no.
        mime.setData(ownedFilmDragType, "1");
        const MimePasteboard board(mime);
        EXPECT_FALSE(canHang(board));
    }
    {
        QMimeData mime;
        // Text that is neither a file, a web address nor an embedded image offers nothing to hang.
        mime.setText("just words");
        EXPECT_FALSE(canHang(MimePasteboard(mime)));
    }
}

} // namespace
} // namespace vq::shelf

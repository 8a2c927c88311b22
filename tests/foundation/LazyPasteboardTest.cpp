/*
 * Checks copying an image to the clipboard with its PNG encoded only on demand, and saving and
 * restoring clipboard contents. The fixture puts a fake clipboard behind the clipboard service:
 * copies go into it, reads from it act as pastes, and setExternalContents() plays another program.
 * The provider kept by the code under test is reached through currentLazyPNGProvider(), so a test
 * can see when it is created, used, dropped or replaced. The last test goes without a clipboard
 * and has several threads ask one provider for its PNG.
 */
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "platform/FakeClipboard.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

using namespace vq;
using namespace vq::foundation;

namespace {

// The channels follow the position, so a shifted or transposed image compares unequal. Products
// wrap at 256: pixel (100, 3) has blue 300 % 256 = 44.
QImage pattern(int width = 120, int height = 80)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, 255));
        }
    }
    return image;
}

struct LazyPasteboard : ::testing::Test {
    std::shared_ptr<platform::FakeClipboard> fake = std::make_shared<platform::FakeClipboard>();
    // Must stay below fake, because members are initialised in declaration order and this one is
    // built from it.
    platform::ScopedService<platform::Clipboard> guard{fake};

    // Runs before the members are destroyed, so the restore still reaches the fake clipboard and
    // not the service that was there before.
    void TearDown() override { restorePasteboardItems({}); }
};

} // namespace

TEST_F(LazyPasteboard, CopyOffersOnlyPNGAndEncodesNothingUntilAPaste)
{
    const QImage image = pattern();
    copyImageToPasteboard(image);
    const auto provider = currentLazyPNGProvider();
    ASSERT_TRUE(provider);
    EXPECT_EQ(fake->formats(), QStringList({"image/png"}));
    EXPECT_EQ(provider->encodeCount(), 0);
    // The two counts agree as long as nothing has been written to the clipboard since the copy.
    EXPECT_EQ(provider->expectedChangeCount(), fake->changeCount());

    const auto first = fake->read("image/png");
    const auto second = fake->read("image/png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(provider->encodeCount(), 1) << "two pastes, one encoding";
    EXPECT_FALSE(provider->holdsImage()) << "the image goes once its PNG is cached";
    // The PNG decoder picks its own pixel format and QImage equality compares formats too, hence
    // the conversion before comparing.
    EXPECT_EQ(QImage::fromData(*first, "PNG").convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_FALSE(fake->read("text/plain"));
    EXPECT_FALSE(provider->provideData("image/tiff"));
}

TEST_F(LazyPasteboard, ASecondCopyReplacesTheFirstWithoutEncodingEither)
{
    copyImageToPasteboard(pattern(10, 10));
    // A weak pointer, because a shared one held here would itself keep the first provider alive
    // and expired() could not become true.
    const std::weak_ptr<LazyPNGPasteboardProvider> first = currentLazyPNGProvider();
    copyImageToPasteboard(pattern(20, 20));
    EXPECT_TRUE(first.expired()) << "neither the slot nor the clipboard keeps the first provider";
    EXPECT_EQ(currentLazyPNGProvider()->encodeCount(), 0);
}

TEST_F(LazyPasteboard, AnotherProgramsCopyMakesTheProviderStale)
{
    copyImageToPasteboard(pattern());
    dropStaleLazyPNGProvider();
    EXPECT_TRUE(currentLazyPNGProvider()) << "still ours";
    fake->setExternalContents({{"text/plain", "elsewhere"}});
    dropStaleLazyPNGProvider();
    EXPECT_FALSE(currentLazyPNGProvider());
}

TEST_F(LazyPasteboard, RefusedCopyThrowsAndKeepsThePreviousContents)
{
    fake->setExternalContents({{"text/plain", "kept"}});
    fake->refuseWrites(true);
    try {
        copyImageToPasteboard(pattern());
        // Reached only if the copy did not throw. It records a failure without leaving the test,
        // so the checks below still run.
        ADD_FAILURE() << "no error";
    } catch (const PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("剪贴板写入失败，请重试复制"));
    }
    EXPECT_EQ(fake->read("text/plain"), QByteArray("kept"));
    EXPECT_FALSE(currentLazyPNGProvider());
}

TEST_F(LazyPasteboard, AnEagerCopyEmptiesTheSlot)
{
    // Fills the slot first, so that finding it empty below is the effect of the eager copy.
    copyImageToPasteboard(pattern());
    copyPNGToPasteboard(pattern(4, 4));
    EXPECT_FALSE(currentLazyPNGProvider());
}

TEST_F(LazyPasteboard, RestoringPutsSavedItemsBackOnlyOverOurOwnContents)
{
    copyImageToPasteboard(pattern());
    // The outer list holds clipboard items and each item is a list of type and data pairs: this is
    // one item in two formats.
    EXPECT_TRUE(restorePasteboardItems({{{"text/plain", "saved"}, {"text/html", "<b>saved</b>"}}}));
    EXPECT_EQ(fake->read("text/plain"), QByteArray("saved"));
    EXPECT_EQ(fake->read("text/html"), QByteArray("<b>saved</b>"));
    EXPECT_FALSE(currentLazyPNGProvider());

    copyImageToPasteboard(pattern());
    EXPECT_TRUE(restorePasteboardItems({}));
    EXPECT_TRUE(fake->formats().isEmpty()) << "an empty snapshot leaves the clipboard empty";

    // Another program copied after the editor: its newer contents are not clobbered.
    copyImageToPasteboard(pattern());
    fake->setExternalContents({{"text/plain", "newer"}});
    EXPECT_FALSE(restorePasteboardItems({{{"text/plain", "saved"}}}));
    // Even an empty snapshot must not clear what another program has put there.
    EXPECT_FALSE(restorePasteboardItems({}));
    EXPECT_EQ(fake->read("text/plain"), QByteArray("newer"));
}

TEST_F(LazyPasteboard, SnapshotOfAnotherProgramsClipboardKeepsAtMost48MillionBytes)
{
    // The clipboard's types are read in a fixed order (PNG first, HTML last); the piece that
    // passes the limit is left out, and so is all that follows it.
    struct Case {
        qsizetype html;
        QStringList kept;
    };
    // The PNG and "hello" take 30,000,005 bytes. With 17,999,995 bytes of HTML the sum is exactly
    // 48,000,000 and all three stay; one byte more and only the HTML is dropped.
    const Case cases[] = {
        {48'000'000 - 30'000'000 - 5, {"image/png", "text/plain", "text/html"}}, // exactly at the limit
        {48'000'000 - 30'000'000 - 4, {"image/png", "text/plain"}},
    };
    for (const Case& c : cases) {
        fake->setExternalContents({{"image/png", QByteArray(30'000'000, 'p')},
                                   {"text/plain", "hello"},
                                   {"text/html", QByteArray(c.html, 'h')}});
        const PasteboardSnapshot snapshot = snapshotPasteboard();
        // Fatal on mismatch, since first() below needs a non-empty list.
        ASSERT_EQ(snapshot.items.size(), 1);
        QStringList types;
        for (const auto& [type, data] : snapshot.items.first()) {
            types << type;
        }
        EXPECT_EQ(types, c.kept) << c.html;
    }

    // A single piece over the limit leaves nothing to put back: the snapshot is empty.
    fake->setExternalContents({{"image/png", QByteArray(48'000'001, 'p')}, {"text/plain", "hello"}});
    EXPECT_TRUE(snapshotPasteboard().items.isEmpty());
}

TEST(LazyPNGProvider, ConcurrentPreparesEncodeOnceAndAllSeeThePNG)
{
    LazyPNGPasteboardProvider provider(pattern(1200, 900));
    std::vector<std::thread> threads;
    // Sized before any thread starts, so the list never grows under them and each thread writes
    // only its own element.
    QList<std::optional<QByteArray>> results(4);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing i while the thread
        // runs.
        threads.emplace_back([&, i] { results[i] = provider.provideData("image/png"); });
    }
    // Called on the test's own thread while the other four may be asking, so five callers compete
    // for the single encoding.
    provider.prepare();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(provider.encodeCount(), 1);
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, *results[0]);
    }
}

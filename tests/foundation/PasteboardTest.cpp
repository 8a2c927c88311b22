/*
 * Checks that copying an image leaves PNG bytes on the clipboard in place of what was there, and
 * that a copy which fails leaves the user's own contents as they were. The tests start with text
 * from elsewhere on a fake clipboard installed as the service, call copyPNGToPasteboard and then
 * read the fake directly. The fake's change count and write attempts tell a completed write from a
 * refused one and from one that was not tried.
 */
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/FakeClipboard.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

namespace {

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { clipboard->setExternalContents({{"text/plain", "the user's text"}}); }

    static QImage sample()
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(qRgba(10, 120, 230, 200));
        return image;
    }

    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    // Must stay below clipboard: members are initialised in declaration order, and the guard is
    // built from that pointer.
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
};

} // namespace

TEST_F(PasteboardTest, WritesGivenPngUnchanged)
{
    const QByteArray given = pngData(sample());
    const quint64 before = clipboard->changeCount();

    copyPNGToPasteboard(sample(), given);

    EXPECT_EQ(clipboard->read(kPNGMimeType), given);
    // A copy replaces the whole contents, so the earlier text must not survive beside the PNG.
    EXPECT_FALSE(clipboard->read("text/plain"));
    EXPECT_GT(clipboard->changeCount(), before);
}

TEST_F(PasteboardTest, EncodesTheImageWhenNoPngIsGiven)
{
    copyPNGToPasteboard(sample());
    const auto data = clipboard->read(kPNGMimeType);
    ASSERT_TRUE(data);
    EXPECT_EQ(QImage::fromData(*data, "png").convertToFormat(QImage::Format_ARGB32), sample());
}

TEST_F(PasteboardTest, ARefusedWriteThrowsAndKeepsTheUsersPreviousContents)
{
    // With an empty language list the messages come out in Chinese, which the literal below relies
    // on.
    overrideUILanguagesForTesting(QStringList{});
    clipboard->refuseWrites(true);
    const quint64 before = clipboard->changeCount();
    try {
        copyPNGToPasteboard(sample());
        FAIL() << "a refused write was reported as done";
    } catch (const PirkError& error) {
        EXPECT_EQ(error.message(), "剪贴板写入失败，请重试复制");
    }
    overrideUILanguagesForTesting(std::nullopt);
    EXPECT_EQ(clipboard->read("text/plain"), QByteArray("the user's text"));
    EXPECT_FALSE(clipboard->read(kPNGMimeType));
    EXPECT_EQ(clipboard->changeCount(), before);
}

TEST_F(PasteboardTest, AnEncodingErrorLeavesTheClipboardAlone)
{
    EXPECT_THROW(copyPNGToPasteboard(QImage()), PirkError);
    // Zero attempts shows that encoding comes before the write: a null image fails before the
    // clipboard is touched.
    EXPECT_EQ(clipboard->writeAttempts(), 0);
    EXPECT_EQ(clipboard->read("text/plain"), QByteArray("the user's text"));
}

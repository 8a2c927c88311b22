// A shelf item opened in the editor from its file: the window opens at once on the card's picture,
// the image is decoded off the main thread and taken in, and a file that does not decode closes
// the window again.
#include "app/EditorWiring.h"
#include "app/PirkApp.h"
#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/Editor.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "support/TempHome.h"
#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;
using vq::app::test::shell;

namespace {

// Runs each test on a PirkApp that sits on the shell's fakes and has a temporary home of its own.
// A test writes a PNG there, describes it in a ShelfOpening, hands that to openRecord and looks at
// current() twice: at once, while the decode is still out, and after settle(). app is declared
// after tempHome, so it is destroyed first and its home folder outlasts it.
class EditorOpeningTest : public ::testing::Test, protected vq::app::test::ShellFakes {
protected:
    void TearDown() override
    {
        // Closing comes first and draining second, while app is still alive: work that a test left
        // on the pool finishes here, and what it queued for this thread is delivered before the
        // members go.
        shell(app).editors().closeEditor();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // Waits for the pool's decode and the queued hand-over.
    void settle()
    {
        // Both steps are needed, in this order: the worker's result reaches this thread as a
        // queued event, so events processed before the pool is done could miss it. Work that the
        // hand-over itself starts on the pool needs another settle().
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // Writes image as a PNG under a fresh name, item-1.png for the first call, and returns its
    // path. A negative keepBytes writes the whole file; 200 keeps just the first 200 bytes, which
    // gives a damaged file.
    QString writePNG(const QImage& image, qsizetype keepBytes = -1)
    {
        const QString path = tempHome.file(QStringLiteral("item-%1.png").arg(++files));
        QByteArray bytes;
        {
            // The block closes the buffer before bytes is read below.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(keepBytes < 0 ? bytes : bytes.left(keepBytes));
        return path;
    }

    vq::test::TempHome tempHome;
    PirkApp app;
    int files = 0;
};

// Builds a picture whose pixels tell its rows and columns apart: every seventh column has a red
// dot at row x % height, so at 640 × 360 column 364 has its dot in row 4. The colours are opaque,
// so premultiplying leaves them as they are and a PNG round trip can be compared exactly. The
// height must not be zero.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(40, 90, 160));
    for (int x = 0; x < size.width(); x += 7) {
        image.setPixel(x, x % size.height(), qRgb(250, 10, 10));
    }
    return image;
}

} // namespace

TEST_F(EditorOpeningTest, OpensOnTheCardsPictureThenTakesTheDecodedImage)
{
    const QImage image = picture(QSize(640, 360));
    shelf::ShelfOpening opening;
    opening.path = writePNG(image);
    opening.size = image.size();
    opening.reduced = image.scaled(160, 90);
    shell(app).editors().openRecord(QUuid::createUuid(), opening, true, std::nullopt, {});
    editor::Editor* editor = shell(app).editors().current();
    ASSERT_TRUE(editor) << "open before the decode";
    EXPECT_TRUE(editor->waitingForImage());
    // The canvas has the full 640 × 360 already, although the picture handed over is only 160 ×
    // 90: its size comes from opening.size.
    EXPECT_EQ(editor->surface()->canvas()->image().size(), image.size());
    EXPECT_FALSE(editor->annotating()) << "annotate mode waits for the image";

    settle();
    // The same pointer as before: the image is taken into the open window, not shown in a new one.
    // The assertion also guards the uses of editor below.
    ASSERT_EQ(shell(app).editors().current(), editor);
    EXPECT_FALSE(editor->waitingForImage());
    // QImage's comparison fails on differing formats alone, and a decoded PNG need not have the
    // format the picture was built in, hence the conversion.
    EXPECT_EQ(editor->document()->displayed().convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
    EXPECT_TRUE(editor->annotating()) << "the \"编辑\" row's annotate mode";
}

TEST_F(EditorOpeningTest, AFileThatDoesNotDecodeClosesTheWindowAndAnotherOpeningWins)
{
    const QImage image = picture(QSize(640, 360));
    shelf::ShelfOpening broken;
    broken.path = writePNG(image, 200); // the header reads, the pixels do not
    broken.size = image.size();
    broken.reduced = image.scaled(160, 90);
    shell(app).editors().openRecord(QUuid::createUuid(), broken, false, std::nullopt, {});
    ASSERT_TRUE(shell(app).editors().current());
    settle();
    EXPECT_FALSE(shell(app).editors().current()) << "nothing is edited on the card's picture";

    // Without a card picture the window opens once the image is there; a later opening wins.
    shelf::ShelfOpening first;
    first.path = writePNG(picture(QSize(320, 200)));
    first.size = QSize(320, 200);
    shell(app).editors().openRecord(QUuid::createUuid(), first, false, std::nullopt, {});
    EXPECT_FALSE(shell(app).editors().current());
    shelf::ShelfOpening second;
    // This opening carries its image, so it needs no file and no decode and its window is there at
    // once.
    second.image = picture(QSize(100, 80));
    shell(app).editors().openRecord(QUuid::createUuid(), second, false, std::nullopt, {});
    editor::Editor* shown = shell(app).editors().current();
    ASSERT_TRUE(shown);
    // The first opening's decode ends only now, behind the second window; its 320 × 200 image must
    // replace neither the window nor the 100 × 80 image in it.
    settle();
    EXPECT_EQ(shell(app).editors().current(), shown);
    EXPECT_EQ(shown->document()->displayed().size(), QSize(100, 80));
}

TEST_F(EditorOpeningTest, ASecondDoubleClickWhileDecodingKeepsTheWaitingWindowAndReducesOnlyTheImage)
{
    using editor::MotionImageCache;
    const QImage image = picture(QSize(2400, 1200));
    shelf::ShelfOpening opening;
    opening.path = writePNG(image);
    opening.size = image.size();
    opening.reduced = image.scaled(240, 120);
    const QUuid id = QUuid::createUuid();
    // The cache is shared beyond this test, so only the growth of its count is checked, not its
    // value.
    const int reductions = MotionImageCache::shared().reductions();
    shell(app).editors().openRecord(id, opening, false, std::nullopt, {});
    editor::Editor* editor = shell(app).editors().current();
    ASSERT_TRUE(editor);
    // Taken while the window still waits, so that the cache can be asked about this very image
    // once the decoded one is in.
    const QImage standIn = editor->surface()->canvas()->image();

    shell(app).editors().openRecord(id, opening, false, std::nullopt, {});
    EXPECT_EQ(shell(app).editors().current(), editor) << "the waiting window stays";
    EXPECT_FALSE(editor->closing());

    settle();
    ASSERT_EQ(shell(app).editors().current(), editor);
    EXPECT_FALSE(editor->waitingForImage());
    settle(); // the reduction starts once the image is in
    EXPECT_FALSE(MotionImageCache::shared().contains(standIn)) << "the empty stand-in is never reduced";
    EXPECT_TRUE(MotionImageCache::shared().contains(editor->document()->displayed()));
    // One reduction in all, though the item was opened twice.
    EXPECT_EQ(MotionImageCache::shared().reductions(), reductions + 1);
}

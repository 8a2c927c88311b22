// Saving, save as, sharing and card copies of an edit, on a document with a recording host.
#include "editor/EditorActionHost.h"
#include "editor/EditorDocument.h"
#include "editor/output/CardPresentation.h"
#include "editor/output/EditorOutput.h"
#include "editor/output/ShareFile.h"
#include "editor/output/SharePopup.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeMounts.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include "support/TempHome.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

using namespace vq;
using namespace vq::editor;

namespace {

// The colour depends on the position through three different moduli, so a shifted, mirrored or
// scaled copy fails a pixel comparison. Pixel (500, 300), for example, is 500 % 251 = 249, 300 %
// 241 = 59 and 1800 % 239 = 127.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // qRgb sets full alpha, so the premultiplied value equals the plain colour and
            // survives a conversion to ARGB32 exactly.
            image.setPixel(x, y, qRgb(x % 251, y % 241, (x * 3 + y) % 239));
        }
    }
    return image;
}

// Stands in for the editor window. Each outcome adds one entry to both badges and failures, so the
// last entries of the two lists describe the same message; the flags let a test make the host busy
// or unwilling.
struct RecordingHost final : EditorActionHost {
    QStringList badges;
    QList<bool> failures;
    bool busy = false;
    // Makes finishPendingEdits() answer false, as if an edit in progress could not be closed.
    bool pendingRefuses = false;
    int modesLeft = 0;

    void showOutcome(const QString& text, bool failure) override
    {
        badges.append(text);
        failures.append(failure);
    }
    bool finishPendingEdits() override { return !pendingRefuses; }
    bool recognizing() const override { return busy; }
    void setRecognizing(bool running) override { busy = running; }
    QWidget* dialogParent() const override { return nullptr; }
    QPointF shareAnchor() const override { return {100, 100}; }
    void leaveEditingModes() override { ++modesLeft; }
    void refreshToolbar() override {}
    QString last() const { return badges.isEmpty() ? QString() : badges.last(); }
    // Also false when nothing was reported, so a test of success checks the badge text as well.
    bool lastFailed() const { return !failures.isEmpty() && failures.last(); }
};

QStringList pngFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
}

// Member order matters here. The services exist before the guards that install them, and the
// guards come before the document and output that may look services up. Destruction runs the other
// way round, so output goes before the host and document it was given.
class EditorOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The badges are compared as Chinese text, so the language is fixed here. The override is
        // not part of the fixture and would outlast it, which is why TearDown clears it.
        foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("zh-Hans")});
        folder = home.file(QStringLiteral("Shots"));
        preferences->setValue(foundation::kScreenshotSaveFolderKey, folder);
        // Replaces the document's pasteboard writer: a copy either lands in copied or throws,
        // depending on clipboardRefuses at the time of the call. A test can therefore switch the
        // flag after SetUp.
        document.setPasteboardWriter([this](const QImage& image) {
            if (clipboardRefuses) {
                throw foundation::PirkError(QStringLiteral("refused"));
            }
            copied.append(image);
        });
    }
    void TearDown() override { foundation::overrideUILanguagesForTesting(std::nullopt); }

    test::TempHome home;
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    platform::ScopedService<platform::Workspace> workspaceGuard{workspace};
    QString folder;
    // A small image keeps the sizes easy to follow: with 64 pixels added on every side, its card
    // measures 168 x 158.
    EditorDocument document{pattern(40, 30)};
    RecordingHost host;
    EditorOutput output{document, host};
    QList<QImage> copied;
    bool clipboardRefuses = false;
};

} // namespace

// Checks the card by size and by single pixels, in both themes. The size follows from the margins:
// 1000 + 2 * 64 = 1128 and 600 + 2 * 64 = 728.
TEST(CardPresentation, FramesTheImageWithA64PixelMarginOnAPlate)
{
    const QImage image = pattern(1000, 600);
    struct Case {
        bool dark;
        QRgb background;
    };
    for (const Case c : {Case{false, qRgb(246, 243, 237)}, Case{true, qRgb(27, 27, 27)}}) {
        SCOPED_TRACE(c.dark);
        const QImage card = renderCardPresentation(image, c.dark).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(card.size(), QSize(1128, 728));
        // The margin shows the background; the shadow stays near the plate.
        for (const QPoint p : {QPoint(2, 2), QPoint(1125, 2), QPoint(2, 725), QPoint(1125, 725), QPoint(10, 364)}) {
            // A tolerance of 2 per channel leaves room for rounding and for the faint outer end of
            // the shadow.
            const QColor got = card.pixelColor(p);
            EXPECT_NEAR(got.red(), qRed(c.background), 2) << p.x() << "," << p.y();
            EXPECT_NEAR(got.blue(), qBlue(c.background), 2) << p.x() << "," << p.y();
        }
        // The image sits at 64 px from every edge, unscaled, its rounded corners clipped.
        for (const QPoint p : {QPoint(500, 300), QPoint(30, 300), QPoint(970, 20), QPoint(500, 590)}) {
            // Image point (500, 300) is expected at card point (564, 364). The comparison is
            // exact, so any scaling or smoothing of the image would fail it. All four points lie
            // clear of the rounded corners.
            EXPECT_EQ(card.pixel(p + QPoint(64, 64)), image.pixel(p)) << p.x() << "," << p.y();
        }
        // Card point (64, 64) is the image's own corner, which the rounding cuts away, so
        // something other than the image has to show there.
        EXPECT_NE(card.pixel(64, 64), image.pixel(0, 0));
        // Below the plate the shadow darkens the margin more than above it.
        EXPECT_LT(card.pixelColor(564, 664 + 4).lightness(), card.pixelColor(564, 64 - 4).lightness());
    }
}

TEST(CardPresentation, RefusesACardBeyondTheBitmapBounds)
{
    // With its margins this card would be 40,028 x 138 pixels. The refusal must arrive as a
    // PirkError, not as a null image that a caller could go on to save.
    EXPECT_THROW(renderCardPresentation(QImage(39'900, 10, QImage::Format_ARGB32_Premultiplied), false),
                 foundation::PirkError);
}

TEST(ShareFileName, CarriesTheTimeAndFourHexDigitsOfTheId)
{
    // Every part of the time has a single digit somewhere, which checks the zero padding: 7 March
    // gives 0307 and 9:05:04 gives 090504. The id contributes its first four digits in upper case,
    // abcd becoming ABCD.
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4));
    const QUuid id = QUuid::fromString(QStringLiteral("{abcd1234-0000-4000-8000-000000000000}"));
    EXPECT_EQ(shareFileName(when, id), QStringLiteral("Vorquell_20260307_090504_ABCD.png"));
}

TEST_F(EditorOutputTest, SaveWritesTheDisplayedImageAsANewShotIntoTheScreenshotFolder)
{
    // Saving the same unchanged edit twice has to give two files, so a save takes a new name and
    // never replaces an earlier one. Nothing in the test creates the folder; the first save has to
    // do it.
    output.save();
    output.save();
    const QStringList files = pngFiles(folder);
    ASSERT_EQ(files.size(), 2);
    // The name carries an upper-case UUID without braces: 32 hex digits and 4 hyphens make the 36
    // characters.
    const QRegularExpression name(QStringLiteral("^Shot_[0-9A-F-]{36}\\.png$"));
    for (const QString& file : files) {
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
        const QImage written(QDir(folder).filePath(file));
        // Both sides are brought to one format because QImage equality needs equal formats, and
        // the PNG reader may choose another one than the document uses.
        EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32),
                  document.displayed().convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(host.last(), QStringLiteral("已保存到「Shots」"));
    EXPECT_FALSE(host.lastFailed());
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(EditorOutputTest, AFailedSaveKeepsTheEditAndSaysSo)
{
    // A folder that cannot be made: its parent is a file.
    QFile blocker(home.file(QStringLiteral("blocker")));
    // Opening for writing creates the empty file. A directory cannot be made beneath a plain file,
    // so the save fails even for a privileged user, whom permissions would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    preferences->setValue(foundation::kScreenshotSaveFolderKey, home.file(QStringLiteral("blocker/Shots")));
    const QImage before = document.displayed();
    output.save();
    EXPECT_EQ(host.last(), QStringLiteral("保存失败，图片仍保留在预览中"));
    EXPECT_TRUE(host.lastFailed());
    EXPECT_TRUE(isSameImage(document.displayed(), before));

    // The opener's own save failing reads the same.
    output.setSaveHandler([]() -> QUrl { throw foundation::PirkError(QStringLiteral("gone")); });
    // The handler's own text, "gone", must not reach the user; the badge is the general one for a
    // failed save.
    output.save();
    EXPECT_EQ(host.last(), QStringLiteral("保存失败，图片仍保留在预览中"));
}

// A screenshot folder on a disk that is read-only or too full for the image: the save fails like
// any other, the edit stays, and nothing is left in the folder, not even half a file.
TEST_F(EditorOutputTest, ASaveOntoAReadOnlyOrFullDiskKeepsTheEditAndLeavesNothing)
{
    // Random pixels barely compress, so the PNG stays near 200 * 200 * 3 = 120,000 bytes and
    // cannot fit on the 8 KiB disk. The fixed seed makes each run use the same picture.
    QImage noise(200, 200, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // RGB32 expects the top byte to be 0xFF, so the random value has it forced on.
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
        }
    }
    document.setDisplayed(noise);
    struct Case {
        const char* what;
        unsigned long flags;
        const char* options; // the full disk holds a few KiB; the image needs over 100
    };
    for (const Case& c : {Case{"read-only", MS_RDONLY, "size=1m"}, Case{"full", 0, "size=8k"}}) {
        SCOPED_TRACE(c.what);
        const QString disk = home.file(QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkpath(disk));
        // Mounting needs a privilege that many test machines do not grant. The skip leaves the
        // whole test, including any case still to come.
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", c.flags, c.options) != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        }
        // The destructor unmounts at the end of each round, and also when the test is left early,
        // so the temporary home can be removed afterwards. MNT_DETACH takes the mount out of the
        // tree even if something still holds a file open on it.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(disk)};
        preferences->setValue(foundation::kScreenshotSaveFolderKey, disk);
        // Without this the second case could pass on the first case's message.
        host.badges.clear();
        output.save();
        EXPECT_EQ(host.last(), QStringLiteral("保存失败，图片仍保留在预览中"));
        EXPECT_TRUE(host.lastFailed());
        EXPECT_TRUE(isSameImage(document.displayed(), noise));
        // Hidden entries are included because a temporary file may start with a dot. The dot
        // entries are left out because every directory has them.
        EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST_F(EditorOutputTest, SaveGoesThroughTheOpenerAndIsHeldBackWhileRecognising)
{
    int calls = 0;
    // The handler returns an address without writing a file. The empty screenshot folder below
    // then shows that the handler replaces the built-in writing and does not add to it.
    output.setSaveHandler([&calls] {
        ++calls;
        return QUrl::fromLocalFile(QStringLiteral("/elsewhere/x.png"));
    });
    host.busy = true;
    // While recognition runs, save() does nothing and says nothing: no handler call and no badge.
    output.save();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(host.badges.isEmpty());
    host.busy = false;
    host.pendingRefuses = true;
    // Pending edits must be finished before the image is taken. When the host cannot finish them,
    // the save stops before it reaches the handler.
    output.save();
    EXPECT_EQ(calls, 0);
    host.pendingRefuses = false;
    output.save();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pngFiles(folder).isEmpty());
    // The badge names the screenshot folder even so.
    EXPECT_EQ(host.last(), QStringLiteral("已保存到「Shots」"));
}

TEST_F(EditorOutputTest, SaveAsWritesTheChosenFileAndReportsTheOwnersBookkeeping)
{
    // The parent folder has to exist: save as does not create it, as the missing/folder case
    // further down shows.
    QDir().mkpath(folder);
    const QString chosen = QDir(folder).filePath(QStringLiteral("Chosen.png"));
    host.busy = true; // save as does not wait for recognition
    output.finishSaveAs(chosen);
    EXPECT_EQ(QImage(chosen).size(), document.displayed().size());
    EXPECT_EQ(host.last(), QStringLiteral("已保存"));

    QStringList recorded;
    output.setSavedAsHandler([&recorded](const QUrl& url) {
        recorded.append(url.toLocalFile());
        // The throw comes after the image is on disk, so the message must say that the file was
        // saved and only its recorded state is behind. It still counts as a failure.
        throw foundation::PirkError(QStringLiteral("index"));
    });
    output.finishSaveAs(chosen);
    EXPECT_EQ(recorded, QStringList{chosen});
    EXPECT_EQ(host.last(), QStringLiteral("图片已另存，保存状态暂未更新"));
    EXPECT_TRUE(host.lastFailed());

    output.finishSaveAs(home.file(QStringLiteral("missing/folder/x.png")));
    EXPECT_EQ(host.last(), QStringLiteral("保存失败"));
    // The empty path must add no badge, so the count is taken after the failed attempt and
    // compared.
    const qsizetype shown = host.badges.size();
    output.finishSaveAs({}); // a cancelled dialog
    EXPECT_EQ(host.badges.size(), shown);
}

TEST_F(EditorOutputTest, TwoSharesLeaveOnlyTheSecondFileInAPrivateFolder)
{
    output.share();
    const QString first = output.shareFile();
    ASSERT_FALSE(first.isEmpty()) << host.last().toStdString();
    // A new share gets a new name and removes the file of the previous one, so at most one shared
    // image stays on disk.
    output.share();
    const QString second = output.shareFile();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first));
    const QFileInfo folderInfo(QFileInfo(second).absolutePath());
    EXPECT_EQ(folderInfo.fileName(), QStringLiteral("Vorquell-Share"));
    // Qt reports the current user's rights twice, as owner bits and as user bits. The mask 0x7077
    // drops the user bits 0x0700 and keeps owner, group and others, so the result matches only if
    // group and others have no access.
    EXPECT_EQ(QFile::permissions(folderInfo.absoluteFilePath()) & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(folderInfo.absoluteFilePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(second).fileName()});
    EXPECT_EQ(QImage(second).size(), document.displayed().size());
    // Each share opens a popup; closing it here keeps it from reaching into the next test.
    skin::PirkPopup::dismissOpenPopups();
}

TEST_F(EditorOutputTest, TheSharePopupHandsTheFileToOtherPrograms)
{
    output.share();
    const QString file = output.shareFile();
    skin::PirkPopup::dismissOpenPopups();
    // The rows are built directly from the file path, so their actions can run without clicking in
    // a window. The callback sends their messages to the recording host.
    const skin::PirkMenuRows rows =
        shareMenuRows(file, [this](const QString& text, bool failure) { host.showOutcome(text, failure); });
    ASSERT_EQ(rows.size(), 4);
    // Every row runs once. The lists below must each hold exactly one entry, so no row may open,
    // reveal or mail on behalf of another.
    for (const skin::PirkMenuRow& row : rows) {
        row.action();
    }
    EXPECT_EQ(workspace->opened(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(workspace->revealed(), QStringList{file});
    EXPECT_EQ(workspace->mailed(), QStringList{file});
    // The text/uri-list format ends every line with CR LF, even a single one, and wants the
    // address percent-encoded.
    EXPECT_EQ(clipboard->read(QStringLiteral("text/uri-list")), QUrl::fromLocalFile(file).toEncoded() + "\r\n");
    EXPECT_EQ(host.last(), QStringLiteral("已拷贝文件"));

    workspace->succeeds = false;
    rows.first().action();
    EXPECT_EQ(host.last(), QStringLiteral("无法完成分享，请重试"));
    EXPECT_TRUE(host.lastFailed());
}

TEST_F(EditorOutputTest, AShareFolderThatIsNotOursIsRefused)
{
    // Something else where the folder goes: sharing says so and writes nothing.
    QDir().mkpath(home.file(QStringLiteral("runtime/vorquell")));
    // With the parent limited to its owner, the plain file made next, which stands where a
    // directory is needed, is the one obstacle.
    QFile::setPermissions(home.file(QStringLiteral("runtime/vorquell")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile squatter(home.file(QStringLiteral("runtime/vorquell/Vorquell-Share")));
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();
    output.share();
    EXPECT_EQ(host.last(), QStringLiteral("无法准备分享图片，请重试"));
    EXPECT_TRUE(host.lastFailed());
    // After a refusal no path is kept, so a caller can tell from the empty string that there is
    // nothing to share.
    EXPECT_TRUE(output.shareFile().isEmpty());
}

TEST_F(EditorOutputTest, ACardCopyIsShownCopiedAndSavedUntilUndoLeavesIt)
{
    // One call leaves the editing modes, switches the displayed image to the card, copies it and
    // reports. The checks below follow each of these effects.
    output.copyCard(CardTheme::dark);
    EXPECT_EQ(document.cardTheme(), CardTheme::dark);
    EXPECT_EQ(document.displayed().size(), QSize(40 + 128, 30 + 128));
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(isSameImage(copied.last(), document.displayed()));
    EXPECT_EQ(host.modesLeft, 1);
    EXPECT_EQ(host.last(), QStringLiteral("卡片已复制 · 可点保存保留"));

    // save() writes what is displayed, so while the card is shown the file is the 168 x 158 card
    // and not the 40 x 30 image.
    output.save();
    const QStringList files = pngFiles(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImage(QDir(folder).filePath(files.first())).size(), QSize(168, 158));

    // The card preview is what this undo leaves. The result carries the badge to show, and the
    // plain image is displayed again.
    const auto left = document.undo();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->badge, QStringLiteral("已退出卡片预览"));
    EXPECT_EQ(document.displayed().size(), QSize(40, 30));
}

TEST_F(EditorOutputTest, ACardThatCannotBeCopiedStaysShownWithTheReason)
{
    // The card is displayed before the copy is tried, so a refused copy does not take it away.
    // Unlike a failed save, the badge shows the exception's own text.
    clipboardRefuses = true;
    output.copyCard(CardTheme::light);
    EXPECT_EQ(host.last(), QStringLiteral("refused"));
    EXPECT_TRUE(host.lastFailed());
    EXPECT_EQ(document.cardTheme(), CardTheme::light);
    EXPECT_EQ(document.displayed().size(), QSize(168, 158));

    // While recognition runs, copyCard() is ignored without a badge, just as save() is.
    host.busy = true;
    const qsizetype shown = host.badges.size();
    output.copyCard(CardTheme::dark);
    EXPECT_EQ(host.badges.size(), shown);
}

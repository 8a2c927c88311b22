// The shell with the real shelf controller and capture operation on fakes: the shelf created at
// launch (or missing), the full-screen hot key delivering, the menu header, files handed over.
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/InstanceRequests.h"
#include "app/PirkApp.h"
#include "app/ShellPeers.h"
#include "app/ShelfWiring.h"
#include "app/StatusMenuContent.h"
#include "app/shortcuts/ShortcutManager.h"
#include "capture/CaptureController.h"
#include "capture/CaptureFlash.h"
#include "foundation/Localized.h"
#include "shelf/store/FilmIndex.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/FolderLock.h"
#include "support/TempHome.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

using test::shell;

namespace p = platform;

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    return image;
}

// The records of the index on disk (read, not opened as a second store), or -1.
qsizetype recordsOnDisk()
{
    QFile index(QDir(shelf::FilmStore::defaultFolder()).filePath(QStringLiteral("index.json")));
    try {
        return index.open(QIODevice::ReadOnly) ? shelf::decodeFilmIndex(index.readAll()).size() : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

struct NullPanel : capture::FlashPanel {
    void show() override {}
    void fadeOut(double) override {}
    void orderOut() override {}
};

class ShellWiring : public ::testing::Test, protected test::ShellFakes {
protected:
    ShellWiring()
    {
        screens->setScreens(
            {p::FakeScreens::display(11, {0, 0, 400, 300}, 1.0), p::FakeScreens::display(22, {400, 0, 200, 150}, 1.0)});
        screens->setMouseLocation({450, 50}); // on the second display
        p::ShareableContent content;
        content.displays = {p::CaptureDisplay{11, "A", QRect(0, 0, 400, 300)},
                            p::CaptureDisplay{22, "B", QRect(400, 150, 200, 150)}};
        capture->setContent(content);
        capture->setImage(11, pattern({400, 300}));
        capture->setImage(22, pattern({200, 150}).mirrored());
    }

    void launch(PirkApp& app)
    {
        app.launch();
        ASSERT_NE(shell(app).captures().wiring(), nullptr);
        shell(app).captures().wiring()->controller().flash().setPanelFactory(
            [](auto...) { return std::make_unique<NullPanel>(); });
    }

    // The full-screen hot key, as the X server would deliver it.
    void pressFullScreen(PirkApp& app)
    {
        const auto binding = shell(app).shortcuts().bindings()[2];
        ASSERT_TRUE(binding.has_value());
        hotKeys->press(binding->keyCode, binding->modifiers);
    }

    // Runs queued results, pool work and due clock work until the condition holds.
    // Runs the program until condition holds: fake time moves on by up to 10 s, and real time
    // then waits on (up to 20 s) for work on threads outside the global pool, such as the store's
    // index writer, which a loaded machine may run late.
    bool settleUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer waited;
        waited.start();
        for (int i = 0; !condition(); ++i) {
            if (i >= 500 && waited.hasExpired(20000)) {
                return false;
            }
            QThreadPool::globalInstance()->waitForDone(10);
            QCoreApplication::processEvents();
            if (i < 500) {
                clock->advance(0.02);
            } else {
                QThread::msleep(5); // a poll's pause, not a wait for the result
            }
        }
        return true;
    }

    vq::test::TempHome home;
};

TEST_F(ShellWiring, TheFullScreenHotKeyHangsTheCaptureAndTheHeaderOffersIt)
{
    PirkApp app;
    launch(app);
    ASSERT_NE(shell(app).peers().shelf(), nullptr);
    EXPECT_EQ(shell(app).menuContent().menuHeaderContent().statusText,
              foundation::localized("{0} 项暂存 · {1}", {0, foundation::localized("就绪")}));
    EXPECT_FALSE(shell(app).menuContent().menuHeaderContent().showsRecentButton());

    pressFullScreen(app);
    ASSERT_TRUE(settleUntil([&] {
        return shell(app).peers().shelf()->recordCount() == 1 && !shell(app).captures().wiring()->controller().busy();
    }));
    const auto png = clipboard->read(QStringLiteral("image/png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32), pattern({200, 150}).mirrored())
        << "the display under the pointer only";
    // The toast confirms the capture once its record is on disk.
    ASSERT_TRUE(settleUntil([&] { return shell(app).peers().captureToast().panel() != nullptr; }))
        << "no toast confirms the copy";

    const skin::MenuHeaderContent header = shell(app).menuContent().menuHeaderContent();
    EXPECT_EQ(header.statusText, foundation::localized("{0} 项暂存 · {1}", {1, foundation::localized("就绪")}));
    ASSERT_TRUE(header.showsRecentButton());
    EXPECT_FALSE(header.recentThumbnail->isNull());

    header.openRecent(QRectF(10, 10, 40, 30));
    EXPECT_TRUE(errors.isEmpty()) << "the newest capture opens for editing";
    // The index reaches the disk just after the record is taken.
    EXPECT_TRUE(settleUntil([&] { return recordsOnDisk() == 1; })) << "the record is on disk";
}

TEST_F(ShellWiring, AStoreThatCannotOpenLeavesAShelflessProgramThatStillCaptures)
{
    // Another program holds the store.
    QDir().mkpath(shelf::FilmStore::defaultFolder());
    shelf::FolderLock otherProgram(shelf::FilmStore::defaultFolder());
    QFile index(QDir(shelf::FilmStore::defaultFolder()).filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[]");
    index.close();

    PirkApp app;
    launch(app);
    EXPECT_EQ(shell(app).peers().shelf(), nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(foundation::localized("展示架暂时无法载入：{0}", {QString()})))
        << errors.first().toStdString();
    EXPECT_EQ(shell(app).menuContent().menuHeaderContent().statusText,
              foundation::localized("{0} 项暂存 · {1}", {0, foundation::localized("就绪")}));
    std::optional<p::InstanceAnswer> answer;
    shell(app).requests().handleInstanceRequest({p::InstanceRequest::Command::openFiles, {index.fileName()}},
                                                [&answer](const p::InstanceAnswer& given) { answer = given; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);

    pressFullScreen(app);
    ASSERT_TRUE(settleUntil([&] { return clipboard->read(QStringLiteral("image/png")).has_value(); }))
        << "without a shelf the capture still reaches the clipboard";
}

TEST_F(ShellWiring, FilesFromALaterStartHangOnTheShelf)
{
    const QString file = home.file(QStringLiteral("given.png"));
    pattern({30, 20}).save(file, "PNG");
    PirkApp app;
    launch(app);
    std::optional<p::InstanceAnswer> answer;
    qsizetype recordsWhenAnswered = -1;
    shell(app).requests().handleInstanceRequest({p::InstanceRequest::Command::openFiles, {file}},
                                                [&](const p::InstanceAnswer& given) {
                                                    answer = given;
                                                    recordsWhenAnswered = recordsOnDisk();
                                                });
    ASSERT_TRUE(settleUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, p::InstanceAnswer{});
    EXPECT_EQ(recordsWhenAnswered, 1) << "answered before the index holding the file was on disk";
    const auto recent = shell(app).peers().shelf()->recentItem();
    ASSERT_TRUE(recent.has_value());
    EXPECT_TRUE(shell(app).peers().shelf()->openItem(recent->id, {}));
    EXPECT_FALSE(shell(app).peers().shelf()->openItem(QUuid::createUuid(), {}));
    shell(app).shelfWiring().openRecentFromMenu(QUuid::createUuid(), {});
    EXPECT_EQ(errors, QStringList{foundation::localized("最近截图已更新，请重新打开菜单。")});
}

// The menu's "挂入剪贴板图片" hangs the clipboard's picture through the shelf's own import, as
// the shelf's "+" button does.
TEST_F(ShellWiring, TheMenusPasteRowHangsTheClipboardPicture)
{
    PirkApp app;
    launch(app);
    ASSERT_NE(shell(app).peers().shelf(), nullptr);
    const auto pasteRow = [&app]() -> skin::PirkMenuRow {
        for (const skin::PirkMenuRow& row : shell(app).menuContent().statusMenuRows()) {
            if (row.title == foundation::localized("挂入剪贴板图片")) {
                return row;
            }
        }
        return {};
    };
    const skin::PirkMenuRow row = pasteRow();
    ASSERT_TRUE(row.action) << "the row is in the menu and does something";
    EXPECT_FALSE(row.disabled);

    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(pattern({30, 20}).save(&buffer, "PNG"));
    ASSERT_TRUE(clipboard->write(QStringLiteral("image/png"), png));
    row.action();
    ASSERT_TRUE(settleUntil([&] { return shell(app).peers().shelf()->recordCount() == 1; }));
    EXPECT_TRUE(settleUntil([&] { return recordsOnDisk() == 1; })) << "kept in the store";
}

} // namespace
} // namespace vq::app

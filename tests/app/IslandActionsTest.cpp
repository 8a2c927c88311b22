// The island's buttons after a capture, in the shell on fakes, when the capture is not on the
// shelf (the program runs without one): annotate, save and share fall back on the capture's
// image the capture flow kept; a capture that is not kept fails as it should.
#include "app/EditorWiring.h"
#include "app/IslandActions.h"
#include "app/IslandWiring.h"
#include "app/PirkApp.h"
#include "app/ShellPeers.h"
#include "editor/EditorDocument.h"
#include "editor/window/Editor.h"
#include "support/TempHome.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

using test::shell;

class IslandActionsTest : public ::testing::Test, protected test::ShellFakes {
protected:
    void SetUp() override
    {
        // A file where the shelf's folder belongs: the program runs without a shelf.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir().mkpath(data + QStringLiteral("/Vorquell"));
        QFile stand(data + QStringLiteral("/Vorquell/FilmShelf"));
        ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
        stand.write("not a folder");
        stand.close();
        app.launch();
        ASSERT_EQ(shell(app).peers().shelf(), nullptr);
        actions = &shell(app).peers().islandWiring()->actions();
        image = QImage(64, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(20, 120, 220));
        actions->setCapturedImageSource([this](const QUuid& id) { return id == kept ? image : QImage(); });
    }
    void TearDown() override
    {
        if (editor::Editor* open = shell(app).editors().current()) {
            open->prepareToClose();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // The island's captured actions for id, as a capture's delivery shows them.
    void announce(const QUuid& id)
    {
        shell(app).peers().islandWiring()->showCapturedActions(id, image.scaled(32, 20), QStringLiteral("copied"),
                                                               nullptr);
    }
    QStringList savedShots() const
    {
        QStringList found;
        QDirIterator it(tempHome.path(), {QStringLiteral("Shot_*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.append(it.next());
        }
        return found;
    }

    vq::test::TempHome tempHome;
    PirkApp app;
    IslandActions* actions = nullptr;
    QImage image;
    const QUuid kept = QUuid::createUuid();
};

TEST_F(IslandActionsTest, SaveWritesTheKeptCaptureAndFailsForOneNotKept)
{
    announce(kept);
    actions->perform(kept, IslandActions::Action::save, {});
    const QStringList shots = savedShots();
    ASSERT_EQ(shots.size(), 1);
    EXPECT_EQ(QImage(shots.first()).convertToFormat(image.format()), image);

    // The island shows another capture than the one asked for: nothing is written.
    const QUuid other = QUuid::createUuid();
    announce(other);
    actions->perform(other, IslandActions::Action::save, {});
    EXPECT_EQ(savedShots().size(), 1);
}

TEST_F(IslandActionsTest, AnnotateOpensTheKeptCaptureInTheEditorReadyToDraw)
{
    announce(kept);
    actions->perform(kept, IslandActions::Action::annotate, {});
    editor::Editor* opened = shell(app).editors().current();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->document()->state().source.size(), image.size());
    EXPECT_TRUE(opened->annotating());

    // Once the island has gone (its dismissal animated), the capture is forgotten: a late press
    // opens nothing new.
    clock->advance(5);
    QCoreApplication::processEvents();
    const QPointer<editor::Editor> first = opened;
    actions->perform(kept, IslandActions::Action::annotate, {});
    EXPECT_EQ(shell(app).editors().current(), first.data());
}

TEST_F(IslandActionsTest, ShareWritesThePrivateShareFileAndTheEmptyShelfButtonsNeedNoShelf)
{
    announce(kept);
    actions->perform(kept, IslandActions::Action::share, {});
    ASSERT_FALSE(actions->shareFile().isEmpty());
    EXPECT_EQ(QImage(actions->shareFile()).size(), image.size());
    EXPECT_EQ(QFileInfo(QFileInfo(actions->shareFile()).path()).permissions() & 0x0077, 0);

    actions->emptyShelfPaste();
    actions->emptyShelfUndo();
    EXPECT_EQ(shell(app).peers().shelf(), nullptr);
}

} // namespace
} // namespace vq::app

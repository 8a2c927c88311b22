// The comparison window opened for shelf items: a shelf or a wiring gone while the images are
// read or while the window shows them is heard by nobody; the window's edits then go nowhere
// instead of reaching a deleted shelf, and a save writes the pane as it shows.
#include "app/ComparisonWiring.h"
#include "app/PirkApp.h"
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "editor/window/MotionImageCache.h"
#include "foundation/Localized.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmIndex.h"
#include "shelf/store/FilmStore.h"
#include "skin/HUDLabel.h"
#include "support/TempHome.h"
#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;
using vq::app::test::shell;
using vq::editor::ToolId;

namespace {

class ComparisonOpeningTest : public ::testing::Test, protected vq::app::test::ShellFakes {
protected:
    void TearDown() override
    {
        shell(app).comparisons().closeImmediately();
        settle();
        editor::MotionImageCache::shared().purge();
    }
    // Waits for the pool's reads and the hand-over queued after them.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A shelf over two image records whose files are on disk.
    std::unique_ptr<shelf::FilmShelfController> shelfOfTwo()
    {
        const QString folder = home.file(QStringLiteral("shelf-%1").arg(++shelves));
        QDir().mkpath(folder);
        QList<shelf::FilmRecord> records;
        for (const QColor colour : {QColor(Qt::white), QColor(Qt::gray)}) {
            shelf::FilmRecord record;
            record.id = QUuid::createUuid();
            record.created = 100 + records.size();
            record.width = 120;
            record.height = 80;
            QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
            image.fill(colour);
            image.save(QDir(folder).filePath(record.posterFileName()), "PNG");
            records.prepend(record);
            ids.prepend(record.id);
        }
        QFile index(QDir(folder).filePath(QStringLiteral("index.json")));
        index.open(QIODevice::WriteOnly);
        index.write(shelf::encodeFilmIndex(records));
        index.close();
        return std::make_unique<shelf::FilmShelfController>(folder, *preferences);
    }

    vq::test::TempHome home;
    PirkApp app;
    QList<QUuid> ids;
    int shelves = 0;
};

} // namespace

TEST_F(ComparisonOpeningTest, AShelfOrAWiringGoneWhileTheImagesAreReadOpensNothing)
{
    // No thumbnail is cached yet: the window waits for the images.
    auto shelf = shelfOfTwo();
    shell(app).comparisons().openRecords(ids, shelf.get());
    EXPECT_FALSE(shell(app).comparisons().current());
    shelf.reset();
    settle();
    EXPECT_FALSE(shell(app).comparisons().current()) << "nothing opens for a shelf that is gone";

    ids.clear();
    shelf = shelfOfTwo();
    auto wiring = std::make_unique<ComparisonWiring>(shell(app).captures(), shell(app).editors(), shell(app).menu());
    wiring->openRecords(ids, shelf.get());
    wiring.reset();
    settle(); // the images read reach nobody
    EXPECT_FALSE(shell(app).comparisons().current());
}

TEST_F(ComparisonOpeningTest, EditsReachTheShelfWhileItIsThereAndFailOrGoNowhereOnceItIsGone)
{
    auto shelf = shelfOfTwo();
    QList<QImage> images;
    for (const QUuid& id : ids) {
        images.append(shelf->store().loadImage(id));
    }
    comparison::ComparisonController* controller =
        shell(app).comparisons().open(images, std::nullopt, ids, shelf.get());
    ASSERT_TRUE(controller);
    comparison::ComparisonSurface& surface = *controller->surface();
    surface.commitStroke({{10, 10}, {60, 40}}, ToolId::box, QColor(Qt::red), 0);
    ASSERT_EQ(surface.pane(0).document().history().size(), 1);
    EXPECT_TRUE(shelf->store().hasPendingImage(ids[0])) << "the edit replaced the item's image";

    shelf.reset();
    surface.commitStroke({{10, 10}, {60, 40}}, ToolId::box, QColor(Qt::red), 1);
    EXPECT_EQ(surface.pane(1).document().history().size(), 1) << "the pane keeps its edit";
    // The item is gone with its shelf: the pane is saved as it shows, as a capture would be.
    surface.saveActiveImage();
    EXPECT_FALSE(surface.badge()->failure()) << surface.badge()->text().toStdString();
    QStringList saved;
    QDirIterator files(home.path(), {QStringLiteral("Shot*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        saved << files.next();
    }
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(saved.first()).size(), QSize(120, 80));

    // Without the cards to close into, the window closes into its own frame, and once.
    int closed = 0;
    QObject::connect(controller, &comparison::ComparisonController::closed, [&closed] { ++closed; });
    controller->closeWithMotion();
    clock->advance(2); // past the closing motion, when there is one
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(shell(app).comparisons().current());
}

TEST_F(ComparisonOpeningTest, APaneWhoseItemLeftTheShelfIsStillSaved)
{
    auto shelf = shelfOfTwo();
    QList<QImage> images;
    for (const QUuid& id : ids) {
        images.append(shelf->store().loadImage(id));
    }
    comparison::ComparisonController* controller =
        shell(app).comparisons().open(images, std::nullopt, ids, shelf.get());
    ASSERT_TRUE(controller);
    shelf->removeRecord(ids[0]);
    ASSERT_FALSE(shelf->store().record(ids[0]));
    comparison::ComparisonSurface& surface = *controller->surface();
    surface.saveActiveImage();
    EXPECT_FALSE(surface.badge()->failure()) << surface.badge()->text().toStdString();
    QDirIterator files(home.path(), {QStringLiteral("Shot*.png")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    EXPECT_EQ(QImage(files.next()).pixelColor(5, 5), QColor(Qt::gray)) << "the first pane, the newest item";
    EXPECT_FALSE(files.hasNext());
}

#include "capture/ShelfCaptureTarget.h"

#include "platform/FakeClock.h"
#include "platform/FakePointer.h"
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vq::capture {
namespace {

// A capture handed to the open shelf is kept and swings its new card in, as every other
// arrival does.
TEST(ShelfCaptureTarget, ACaptureHandedToTheShelfSwingsItsNewCardIn)
{
    test::TempHome home;
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    platform::ScopedService<platform::Pointer> pointerGuard(std::make_shared<platform::FakePointer>());
    platform::MemoryPreferences preferences;
    shelf::FilmShelfController controller(home.file(QStringLiteral("store")), preferences);
    ShelfCaptureTarget target(controller);

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QUuid older = controller.store().appendImage(image, false, std::nullopt, 100);
    // The older card is on the shelf before the capture arrives, so it can show that existing
    // cards get no arrival motion.
    controller.reloadCards();
    std::optional<shelf::CaptureArrivalOutcome> outcome;
    target.acceptCapture(image, std::nullopt, false, [&](const shelf::CaptureArrivalOutcome& o) { outcome = o; });
    // The limit runs on real time, as the fake clock is not advanced here. Each round gives pool
    // threads up to 10 ms, then delivers the events posted to this thread.
    const QDeadlineTimer deadline(10000);
    while (!outcome && !deadline.hasExpired()) {
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents();
        controller.store().waitForIndex();
    }
    // Stops here if the wait ran out, before the outcome is read below.
    ASSERT_TRUE(outcome && outcome->kept);
    ASSERT_EQ(controller.view().cards().size(), 2);
    for (const shelf::FilmCard* card : controller.view().cards()) {
        // Compares both ways: motion on the card whose id the outcome names, none on the other.
        EXPECT_EQ(card->hasMotion(shelf::CardMotion::Key::arrival), card->record().id == outcome->id)
            << (card->record().id == older ? "the older card stays still" : "the new card swings in");
    }
}

} // namespace
} // namespace vq::capture

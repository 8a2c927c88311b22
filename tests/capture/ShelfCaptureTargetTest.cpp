#include "capture/ShelfCaptureTarget.h"

#include "platform/FakeClock.h"
#include "platform/FakePointer.h"
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "support/TempHome.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vq {
namespace {

// A capture hung on the open shelf swings its new card in, as every other arrival does.
TEST(ShelfCaptureTarget, ACapturesArrivalSwingsItsNewCard)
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
    const QUuid id = controller.store().appendImage(image, false, std::nullopt, 101);
    controller.reloadCards();
    controller.reveal(5);
    target.playArrival(id);
    for (const shelf::FilmCard* card : controller.view().cards()) {
        EXPECT_EQ(card->hasMotion(shelf::CardMotion::Key::arrival), card->record().id == id)
            << (card->record().id == older ? "the older card stays still" : "the new card swings in");
    }
}

} // namespace
} // namespace vq

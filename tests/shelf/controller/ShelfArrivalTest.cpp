/*
 * Checks what the shelf shows when something new arrives, and which switches a failed paste
 * changes. hangOne() puts in its own image loader, so the pasted bytes need not be a picture, then
 * runs the event loop until the new record and its card are both there. The first test calls it
 * under a foreign drag and again once the buttons are up, and compares the effects on card and
 * handle.
 */
#include "PointerFixture.h"

#include "shelf/controller/ShelfSettings.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfHandle.h"

#include <QCoreApplication>
#include <QMimeData>

namespace vq::shelf {
namespace {

class ShelfArrival : public test::PointerFixture {
protected:
    // One more image hung from pasted bytes; the card that shows it.
    const FilmCard* hangOne()
    {
        const qsizetype before = m_controller->store().records().size();
        m_controller->setImageLoader(
            [](const ShelfImageSource&, const CancelToken*) { return test::filledImage(40, 30); });
        m_controller->importSource(ShelfImageSource::fromData("bytes"));
        const FilmCard* hung = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            QCoreApplication::processEvents();
            // The record can be in the store before a card shows it, so the wait goes on until
            // both are there.
            if (m_controller->store().records().size() != before + 1) {
                return false;
            }
            // The store keeps the newest record first, so first() is the one just imported.
            const QUuid id = m_controller->store().records().first().id;
            for (const FilmCard* card : m_controller->view().cards()) {
                if (card->record().id == id) {
                    hung = card;
                }
            }
            return hung != nullptr;
        }));
        if (hung) {
            return hung;
        }
        ADD_FAILURE() << "no card for the new record";
        return nullptr;
    }
};

TEST_F(ShelfArrival, ANewCardSwingsInAndPulsesTheHandleButNotUnderADragAndThePasteButtonLands)
{
    open();
    const FilmShelfView& view = m_controller->view();
    // A drag from another program is over the open shelf while the item arrives.
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    m_pointer->setButtons(true, true);
    m_pointer->startForeignDrag();
    m_clock->advance(0.2);
    // Asserted before the import, because the two negative checks below mean something only while
    // the drag is over the shelf.
    ASSERT_TRUE(view.acceptingDrop());
    const FilmCard* dropped = hangOne();
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->hasMotion(CardMotion::Key::arrival));
    EXPECT_FALSE(view.handle()->accentRunning());
    EXPECT_TRUE(view.effectsEngine().plusLandStart().has_value()) << "the open shelf shows its paste button landing";

    m_pointer->setButtons(false, false);
    m_clock->advance(0.2);
    ASSERT_FALSE(view.acceptingDrop());
    const FilmCard* pasted = hangOne();
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->hasMotion(CardMotion::Key::arrival));
    EXPECT_TRUE(view.handle()->accentRunning());
}

// A paste that finds nothing switches a switched-off shelf on to say so, but leaves a paused one
// paused: nothing came that the user silenced it for.
TEST_F(ShelfArrival, AFailedPasteEnablesTheShelfButLeavesItPaused)
{
    struct Case {
        const char* name;
        bool enabled;
        bool paused;
    };
    for (const Case& c : {Case{"switched off", false, false}, Case{"paused", true, true}}) {
        m_preferences.setValue(ShelfSettings::enabled.key, c.enabled);
        m_preferences.setValue(ShelfSettings::paused.key, c.paused);
        open();
        // Empty mime data holds neither picture nor file, so the paste has nothing to hang.
        QMimeData nothing;
        m_controller->paste(MimePasteboard(nothing));
        EXPECT_TRUE(m_preferences.boolValue(ShelfSettings::enabled.key)) << c.name;
        EXPECT_EQ(m_preferences.boolValue(ShelfSettings::paused.key), c.paused) << c.name;
        EXPECT_FALSE(status().isEmpty()) << c.name;
        // Ends this controller, and its hold on the store, before the next case opens the same
        // folder.
        m_controller.reset();
    }
}

} // namespace
} // namespace vq::shelf

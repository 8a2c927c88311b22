#include "PointerFixture.h"

#include "foundation/Png.h"
#include "shelf/controller/CaptureArrival.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/FilmCard.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace vq::shelf {
namespace {

class CaptureArrivalTest : public test::PointerFixture {
protected:
    // Hands the capture to the shelf; the outcome lands in the returned slot, later.
    std::shared_ptr<std::optional<CaptureArrivalOutcome>> send(const QImage& image, bool quiet = false,
                                                               std::optional<QByteArray> png = std::nullopt)
    {
        auto outcome = std::make_shared<std::optional<CaptureArrivalOutcome>>();
        m_controller->captureArrival().acceptCapture(image, png, quiet,
                                                     [outcome](const CaptureArrivalOutcome& o) { *outcome = o; });
        EXPECT_FALSE(*outcome) << "the outcome comes later, never inside the call";
        return outcome;
    }

    CaptureArrivalOutcome accept(const QImage& image, bool quiet = false)
    {
        auto outcome = send(image, quiet);
        EXPECT_TRUE(test::waitUntil([&] { return outcome->has_value(); }));
        return outcome->value_or(CaptureArrivalOutcome{});
    }

    const FilmCard* cardOf(const QUuid& id) const
    {
        for (const FilmCard* card : m_controller->view().cards()) {
            if (card->record().id == id) {
                return card;
            }
        }
        return nullptr;
    }

    static QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

    double heldFor() const { return m_controller->revealState().holdUntil - m_clock->uptime(); }
};

// Each capture gets its card, focused and swinging in, and the shelf shows itself for a time
// that grows as it fills; a full shelf says so on its pill.
TEST_F(CaptureArrivalTest, ACaptureIsKeptAndGreetedAndAFullShelfSaysSo)
{
    storeImages(8);
    open();
    const struct Case {
        const char* name;
        qint64 evicted;
        bool reachedCapacity;
        double hold;
        const char* status; // also the outcome's notice
    } cases[] = {
        {"ninth", 0, false, 3.0, ""},
        {"tenth", 0, true, 3.6, "挂架已满 10/10 · 再新增将自动顶掉最早一项"},
        {"eleventh", 1, false, 3.8, "挂架已满 10 项 · 已自动顶掉最早 1 项"},
    };
    for (const Case& c : cases) {
        m_clock->advance(10); // the last reveal and status are over
        const QImage image = test::filledImage(60, 40 + int(&c - cases), Qt::darkCyan);
        const CaptureArrivalOutcome outcome = accept(image);
        ASSERT_TRUE(outcome.kept) << c.name;
        EXPECT_EQ(outcome.evicted, c.evicted) << c.name;
        EXPECT_EQ(outcome.reachedCapacity, c.reachedCapacity) << c.name;
        EXPECT_EQ(outcome.capacityNotice, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(m_controller->store().records().first().id, outcome.id) << c.name;
        EXPECT_EQ(rgb(m_controller->store().loadImage(outcome.id)), rgb(image)) << c.name;
        EXPECT_TRUE(m_controller->isRevealed()) << c.name;
        EXPECT_NEAR(heldFor(), c.hold, 1e-9) << c.name;
        EXPECT_EQ(status(), QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(m_controller->selectedID(), outcome.id) << c.name;
        const FilmCard* card = cardOf(outcome.id);
        ASSERT_TRUE(card) << c.name;
        EXPECT_TRUE(card->hasMotion(CardMotion::Key::arrival)) << c.name;
    }
    EXPECT_EQ(m_controller->store().records().size(), FilmStore::kCapacity);
    m_clock->advance(3.5);
    EXPECT_FALSE(status().isEmpty()) << "the word about the eviction stays 3.6 s";
    m_clock->advance(0.2);
    EXPECT_TRUE(status().isEmpty());
}

// A quiet capture (confirmed by the island) hangs its card without showing the shelf, and says
// nothing on the shelf about being full; the outcome carries that word for the caller.
TEST_F(CaptureArrivalTest, AQuietCaptureHangsItsCardWithoutShowingTheShelf)
{
    storeImages(9);
    open();
    const CaptureArrivalOutcome outcome = accept(test::filledImage(50, 30), true);
    ASSERT_TRUE(outcome.kept);
    EXPECT_TRUE(outcome.reachedCapacity);
    EXPECT_EQ(outcome.capacityNotice, QStringLiteral("挂架已满 10/10 · 再新增将自动顶掉最早一项"));
    const FilmCard* card = cardOf(outcome.id);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->hasMotion(CardMotion::Key::arrival));
    EXPECT_FALSE(m_controller->isRevealed());
    EXPECT_TRUE(status().isEmpty());
}

// The writes run away from the main thread and may finish in any order; the store adopts them
// in the order the captures came, and the PNG handed over is the one stored.
TEST_F(CaptureArrivalTest, CapturesAreAdoptedInTheOrderTheyCame)
{
    open();
    QList<std::function<void()>> jobs;
    m_controller->captureArrival().setRunner([&jobs](std::function<void()> job) { jobs.append(std::move(job)); });
    const QImage first = test::filledImage(40, 30, Qt::red);
    const QImage second = test::filledImage(20, 10, Qt::blue);
    auto firstOutcome = send(first, false, foundation::pngData(first));
    auto secondOutcome = send(second);
    ASSERT_EQ(jobs.size(), 2);
    jobs[1](); // the later write finishes first
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(m_controller->store().records().isEmpty()) << "held back until the earlier one is in";
    EXPECT_FALSE(*secondOutcome);
    jobs[0]();
    ASSERT_TRUE(test::waitUntil([&] { return firstOutcome->has_value() && secondOutcome->has_value(); }));
    const QList<FilmRecord> records = m_controller->store().records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id, (*secondOutcome)->id) << "the later capture is the newest";
    EXPECT_EQ(records[1].id, (*firstOutcome)->id);
    EXPECT_EQ(rgb(m_controller->store().loadImage(records[1].id)), rgb(first));
    m_controller->store().waitForIndex(); // the index's own temporary file goes once it is in place
    const QStringList leftovers = QDir(folder()).entryList({QStringLiteral(".partial-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();
}

// Captures and the store's own imports share one clock, so a file hung after a run of captures
// is the newest record and not the next one evicted.
TEST_F(CaptureArrivalTest, CapturesAreDatedOnTheStoresClock)
{
    open();
    for (int i = 0; i < 9; ++i) {
        accept(test::filledImage(8, 8));
        m_clock->advance(1);
    }
    EXPECT_DOUBLE_EQ(m_controller->store().records().first().created, referenceDateNow() - 1);
    const QUuid imported =
        m_controller->store().appendImage(test::filledImage(8, 8), true, std::nullopt, referenceDateNow());
    m_clock->advance(1);
    accept(test::filledImage(8, 8));
    accept(test::filledImage(8, 8)); // the eleventh record evicts the first capture
    const QList<FilmRecord> records = m_controller->store().records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const FilmRecord& r) { return r.id == imported; }));
}

// A capture is confirmed (card, reveal) only once the index that holds it is on disk: a power
// cut after the confirmation must not take it back. An index or a file that cannot be written
// is said as the refusal it is, not as a success.
TEST_F(CaptureArrivalTest, ACaptureIsConfirmedOnlyOnceItsRecordIsOnDisk)
{
    open();
    std::mutex mutex;
    std::condition_variable opened;
    bool held = true;
    setFileFaultHook([&](const char* operation, const QString& target) {
        if (QByteArray(operation) == "fsync" && target.endsWith(QStringLiteral("/index.json"))) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return !held; });
        }
        return 0;
    });
    auto outcome = send(test::filledImage(40, 30));
    ASSERT_TRUE(test::waitUntil([&] { return m_controller->store().records().size() == 1; }));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(*outcome) << "confirmed while the index was still on its way";
    EXPECT_TRUE(m_controller->view().cards().isEmpty());
    EXPECT_FALSE(m_controller->isRevealed());
    {
        std::lock_guard lock(mutex);
        held = false;
    }
    opened.notify_all();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->has_value(); }));
    setFileFaultHook({});
    EXPECT_TRUE((*outcome)->kept);
    EXPECT_TRUE(cardOf((*outcome)->id));

    setFileFaultHook([](const char* operation, const QString& target) {
        return QByteArray(operation) == "fsync" && target.endsWith(QStringLiteral("/index.json")) ? EIO : 0;
    });
    const CaptureArrivalOutcome unkept = accept(test::filledImage(40, 30));
    setFileFaultHook({});
    EXPECT_FALSE(unkept.kept);
    EXPECT_EQ(m_controller->view().cards().size(), 1) << "no card for a record that is not on disk";

    QDir(folder()).removeRecursively();
    EXPECT_FALSE(accept(test::filledImage(40, 30)).kept) << "the file could not be written";
}

// A write that returns after the shelf is gone (a quit during a capture) reaches nothing.
TEST_F(CaptureArrivalTest, AWriteThatReturnsAfterTheShelfIsGoneReachesNothing)
{
    open();
    QList<std::function<void()>> jobs;
    m_controller->captureArrival().setRunner([&jobs](std::function<void()> job) { jobs.append(std::move(job)); });
    auto outcome = send(test::filledImage(40, 30));
    ASSERT_EQ(jobs.size(), 1);
    m_controller.reset();
    jobs.takeFirst()();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(*outcome);
}

} // namespace
} // namespace vq::shelf

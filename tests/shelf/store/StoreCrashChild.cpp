// Helper of the crash test: opens the store in the folder given as its argument and changes it
// without pause until it is killed, on a slow disk (every flush waits a few milliseconds, now
// and then much longer), so that indexes are often still on their way when the kill comes.
// Prints "begin <change> <ids>" before each change and "done <ids of the store, in order>"
// after it.
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmStore.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

using namespace vq;
using namespace vq::shelf;

namespace {

QImage randomImage(std::mt19937& random)
{
    std::uniform_int_distribution<int> side(16, 700);
    QImage image(side(random), side(random), QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor::fromRgb(random() & 0xFFFFFF));
    QPainter painter(&image);
    for (int i = 0; i < 20; ++i) {
        painter.fillRect(int(random() % image.width()), int(random() % image.height()), 40, 40,
                         QColor::fromRgb(random() & 0xFFFFFF));
    }
    return image;
}

QUuid anyId(const FilmStore& store, std::mt19937& random)
{
    if (store.records().isEmpty()) {
        return QUuid::createUuid();
    }
    return store.records()[int(random() % store.records().size())].id;
}

void say(const char* what, const QList<QUuid>& ids)
{
    QByteArray line(what);
    for (const QUuid& id : ids) {
        line += ' ' + id.toByteArray(QUuid::WithoutBraces);
    }
    std::puts(line.constData());
    std::fflush(stdout);
}

QList<QUuid> idsOf(const FilmStore& store)
{
    QList<QUuid> ids;
    for (const FilmRecord& record : store.records()) {
        ids.append(record.id);
    }
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    const unsigned seed = static_cast<unsigned>(std::atoi(argv[2]));
    std::mt19937 random(seed);
    setFileFaultHook([seed](const char* operation, const QString&) {
        if (std::strcmp(operation, "fsync") == 0) {
            thread_local std::mt19937 slow(seed);
            std::this_thread::sleep_for(std::chrono::microseconds(slow() % 10 == 0 ? 40'000 : slow() % 4'000));
        }
        return 0;
    });

    FilmStore store(QString::fromLocal8Bit(argv[1]));
    say("done", idsOf(store));
    // Dates move on from round to round, as a wall clock does: the shelf's order is by date.
    for (double created = 1000 + 100'000.0 * seed;; created += 1) {
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            say("begin append", {});
            store.appendImage(randomImage(random), random() % 2, std::nullopt, created);
            break;
        case 3: {
            const QUuid a = anyId(store, random);
            const QUuid b = anyId(store, random);
            say("begin discard", {a, b});
            store.discard({a, b});
            break;
        }
        case 4:
            say("begin undo", {});
            if (store.canUndoDiscard()) {
                store.undoDiscard();
            }
            break;
        case 5: {
            const QUuid id = anyId(store, random);
            say("begin edit", {id});
            store.updateImage(id, randomImage(random), std::nullopt);
            store.flushPendingImage(id);
            break;
        }
        case 6: {
            const QUuid id = anyId(store, random);
            say("begin compare", {id});
            store.markCompared({id});
            break;
        }
        default: {
            const QUuid id = anyId(store, random);
            say("begin remove", {id});
            store.remove(id);
            break;
        }
        }
        // One line per finished change, so the test can kill after a chosen amount of progress
        // however slow the machine is, and knows what the store reported.
        say("done", idsOf(store));
    }
}

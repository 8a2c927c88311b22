// Helper of the crash test: opens the store in the folder given as its argument and changes it
// without pause until it is killed. Prints "ready" once the store is open and "done" after
// every change.
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/store/FilmStore.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <random>

using namespace vq;

namespace {

QImage randomImage(std::mt19937& random)
{
    std::uniform_int_distribution<int> side(16, 700);
    QImage image(side(random), side(random), QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor::fromRgb(random() & 0xFFFFFF));
    QPainter painter(&image);
    for (int i = 0; i < 20; ++i) {
        painter.fillRect(int(random() % image.width()), int(random() % image.height()), 40, 40, QColor::fromRgb(random() & 0xFFFFFF));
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));

    FilmStore store(QString::fromLocal8Bit(argv[1]));
    std::puts("ready");
    std::fflush(stdout);
    for (double created = 1000;; created += 1) {
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            store.appendImage(randomImage(random), random() % 2, std::nullopt, created);
            break;
        case 3:
            store.discard({anyId(store, random), anyId(store, random)});
            break;
        case 4:
            if (store.canUndoDiscard()) {
                store.undoDiscard();
            }
            break;
        case 5: {
            const QUuid id = anyId(store, random);
            store.updateImage(id, randomImage(random), std::nullopt);
            store.flushPendingImage(id);
            break;
        }
        case 6:
            store.markCompared({anyId(store, random)});
            break;
        default:
            store.remove(anyId(store, random));
            break;
        }
        // One line per finished change, so the test can kill after a chosen amount of progress
        // however slow the machine is.
        std::puts("done");
        std::fflush(stdout);
    }
}

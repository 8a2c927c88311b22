/*
 * Runs a store on a temporary folder for tests, either opened through FilmStore or laid out by
 * hand as posters and an index. The open store and the writing helpers share that folder, so the
 * helpers first let the store's index writes settle. Faults are injected through a file hook, and
 * asynchronous results are awaited by pumping the pool and the event loop.
 */
#include "StoreFixture.h"

#include "foundation/Png.h"
#include "platform/Services.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

namespace vq::shelf::test {

StoreFixture::StoreFixture() : m_clock(std::make_shared<platform::FakeClock>()), m_clockGuard(m_clock)
{
    QDir().mkpath(folder());
}

StoreFixture::~StoreFixture()
{
    // The hook is set through a free function and belongs to no fixture member, so without this a
    // test's fault would carry over into the next test.
    setFileFaultHook({});
}

FilmStore& StoreFixture::openStore()
{
    // emplace destroys a store already held before it builds the new one, so references from an
    // earlier call must not be used afterwards.
    m_store.emplace(folder());
    return *m_store;
}

FilmStore& StoreFixture::reopen()
{
    m_store.reset();
    return openStore();
}

// The poster is on disk but no index lists it until the record is passed to writeIndex.
FilmRecord StoreFixture::writeImageRecord(qint64 width, qint64 height, double created)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = created;
    record.width = width;
    record.height = height;
    writeFile(record.posterFileName(), foundation::pngData(filledImage(int(width), int(height))));
    return record;
}

void StoreFixture::writeIndex(const QList<FilmRecord>& records)
{
    writeFile(QStringLiteral("index.json"), encodeFilmIndex(records));
}

void StoreFixture::writeFile(const QString& name, const QByteArray& bytes)
{
    // An index write still under way could otherwise land after this one and replace a
    // hand-written index.json.
    settleIndex();
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

void StoreFixture::settleIndex()
{
    if (m_store) {
        m_store->waitForIndex();
    }
}

QStringList StoreFixture::entries()
{
    settleIndex();
    // Hidden entries are included so that dot-named temporary files show up too.
    QStringList names = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

void StoreFixture::breakIndexWrites()
{
    setFileFaultHook([](const char* operation, const QString& target) {
        // The error number makes the operation fail, and 0 lets it through.
        return QByteArray(operation) == "write" && target.endsWith(QStringLiteral("/index.json")) ? ENOSPC : 0;
    });
}

QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

QList<QUuid> idsOf(const QList<FilmRecord>& records)
{
    QList<QUuid> ids;
    for (const FilmRecord& record : records) {
        ids.append(record.id);
    }
    return ids;
}

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10'000) {
            return false;
        }
        // Pool jobs may post their results as events, so the pool gets its turn first and the
        // events follow.
        QThreadPool::globalInstance()->waitForDone(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace vq::shelf::test

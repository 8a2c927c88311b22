#pragma once

#include "platform/FakeClock.h"
#include "shelf/store/FilmRecord.h"
#include "shelf/store/FilmStore.h"
#include "support/TempHome.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vq::shelf::test {

// A private home with a fake clock, and a store folder that tests fill or open.
class StoreFixture : public ::testing::Test {
public:
    StoreFixture();
    ~StoreFixture() override;

    QString folder() const { return m_home.file(QStringLiteral("data/Vorquell/FilmShelf")); }
    QString path(const QString& name) const { return folder() + u'/' + name; }
    FilmStore& openStore();
    // Reopens on the same folder, as a restart would.
    FilmStore& reopen();

    // An image record of the given size and date with its poster written into the folder.
    FilmRecord writeImageRecord(qint64 width = 40, qint64 height = 30, double created = 100);
    void writeIndex(const QList<FilmRecord>& records);
    void writeFile(const QString& name, const QByteArray& bytes = "x");
    // Every entry of the store folder, sorted, once the open store's index is in place.
    QStringList entries();
    // Waits for the open store's index writes, so that what a test writes comes after them.
    void settleIndex();
    // Makes every later write of "index.json" fail.
    void breakIndexWrites();

    vq::test::TempHome m_home;
    std::shared_ptr<platform::FakeClock> m_clock;
    platform::ScopedService<platform::Clock> m_clockGuard;
    std::optional<FilmStore> m_store;
};

QImage filledImage(int width, int height, QColor color = Qt::red);
// Waits (without sleeping blind, at most 10 s) until the condition holds, running the pool's
// work and the events it posts; false when it never does.
bool waitUntil(const std::function<bool()>& condition);
QList<QUuid> idsOf(const QList<FilmRecord>& records);

} // namespace vq::shelf::test

// Imports shown by their card before their files are written: no index names them until the
// files are in place, whatever happens meanwhile.
#include "StoreFixture.h"
#include "foundation/Png.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmIndex.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vq::shelf::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ArrivingImport : public StoreFixture {
protected:
    // A photo file in the home and its import item, decoded as the worker decodes it.
    ResolvedShelfImport photo(const QString& name, QColor color)
    {
        QDir().mkpath(m_home.file("in"));
        const QString file = m_home.file("in/" + name);
        filledImage(60, 40, color).save(file, "JPEG");
        ResolvedShelfImport item;
        item.kind = ResolvedShelfImport::Kind::image;
        item.path = file;
        item.image = QImage(file);
        return item;
    }
    // The ids the index on disk names.
    QList<QUuid> indexedIds()
    {
        settleIndex();
        return idsOf(decodeFilmIndex(readAll(path("index.json"))));
    }
    // Inserts item as arriving; its files are prepared only when the store asks for them.
    QUuid insertArriving(FilmStore& store, const ResolvedShelfImport& item, int* asked = nullptr, bool fails = false)
    {
        FilmRecord record = FilmStore::importRecord(item);
        record.created = 10 + store.records().size();
        const QString folder = store.folder();
        store.insertArriving(record,
                             [folder, item, record, asked, fails]() -> std::shared_ptr<FilmStore::PreparedImport> {
                                 if (asked) {
                                     ++*asked;
                                 }
                                 return fails ? nullptr : FilmStore::prepareImport(folder, item, record);
                             });
        return record.id;
    }
    static QStringList hidden(const QStringList& names)
    {
        QStringList found;
        for (const QString& name : names) {
            if (name.startsWith(QStringLiteral(".partial-"))) {
                found.append(name);
            }
        }
        return found;
    }
};

TEST_F(ArrivingImport, IsHeldAtOnceAndIndexedOnlyWithItsFiles)
{
    FilmStore& store = openStore();
    const QUuid earlier = store.importImageFile(photo("a.jpg", Qt::red).path.value(), filledImage(60, 40), 1);
    int asked = 0;
    const ResolvedShelfImport item = photo("b.jpg", Qt::blue);
    const QUuid id = insertArriving(store, item, &asked);

    ASSERT_NE(store.record(id), nullptr);
    EXPECT_EQ(store.record(id)->width, 60);
    EXPECT_TRUE(store.isArriving(id));
    EXPECT_EQ(asked, 0) << "the files are asked for only when needed";
    EXPECT_EQ(indexedIds(), QList<QUuid>{earlier}) << "no index names a record whose files are not there";
    store.markCompared({earlier}); // a later change writes the index without it too
    EXPECT_EQ(indexedIds(), QList<QUuid>{earlier});

    EXPECT_EQ(store.settleArriving(id), FilmStore::Arrival::stored);
    EXPECT_EQ(store.settleArriving(id), FilmStore::Arrival::stored) << "settling twice changes nothing";
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(store.isArriving(id));
    EXPECT_EQ(indexedIds().size(), 2);
    const FilmRecord record = *store.record(id);
    EXPECT_EQ(readAll(path(record.payloadFileName())), readAll(*item.path));
    EXPECT_EQ(QImage(path(record.posterFileName())).size(), QSize(60, 40));
    EXPECT_TRUE(hidden(entries()).isEmpty());
}

TEST_F(ArrivingImport, WhatNeedsItsFilesSettlesItFirst)
{
    FilmStore& store = openStore();
    using Use = std::function<void(FilmStore&, const QUuid&)>;
    const QList<std::pair<const char*, Use>> uses{
        {"its image", [](FilmStore& s, const QUuid& id) { EXPECT_EQ(s.loadImage(id).size(), QSize(60, 40)); }},
        {"its file", [](FilmStore& s, const QUuid& id) { EXPECT_TRUE(s.payloadURL(id).has_value()); }},
        {"an edit",
         [](FilmStore& s, const QUuid& id) {
             EXPECT_TRUE(s.updateImage(id, filledImage(6, 4), std::nullopt).has_value());
         }},
        {"a discard", [](FilmStore& s, const QUuid& id) { EXPECT_EQ(s.discard({id}), 1); }},
    };
    for (const auto& [what, use] : uses) {
        int asked = 0;
        const QUuid id = insertArriving(store, photo("c.jpg", Qt::green), &asked);
        use(store, id);
        EXPECT_EQ(asked, 1) << what;
        EXPECT_FALSE(store.isArriving(id)) << what;
    }
    // The edit's picture is the one kept, not the import's written after it.
    store.flushPendingImage(store.records().front().id);
    EXPECT_EQ(store.loadImage(store.records().front().id).size(), QSize(6, 4));
    EXPECT_EQ(store.undoDiscard(), 1);
    EXPECT_EQ(reopen().records().size(), 4);
}

TEST_F(ArrivingImport, AFailedWriteTakesTheRecordOutAndLeavesNothing)
{
    FilmStore& store = openStore();
    const QStringList before = entries();
    const QUuid failed = insertArriving(store, photo("d.jpg", Qt::red), nullptr, true);
    EXPECT_EQ(store.settleArriving(failed), FilmStore::Arrival::failed);
    EXPECT_EQ(store.record(failed), nullptr);

    // A record evicted or removed while its files were written: they go with the prepared import.
    const QUuid removed = insertArriving(store, photo("e.jpg", Qt::red));
    store.remove(removed);
    EXPECT_EQ(store.settleArriving(removed), FilmStore::Arrival::gone);

    // Moving the files in fails: nothing of them stays, and no index ever named the record.
    const QUuid refused = insertArriving(store, photo("f.jpg", Qt::red));
    breakIndexWrites();
    EXPECT_EQ(store.settleArriving(refused), FilmStore::Arrival::failed);
    setFileFaultHook({});
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(reopen().records().isEmpty());
}

TEST_F(ArrivingImport, TheStoresEndStoresWhatIsStillArriving)
{
    FilmStore& store = openStore();
    int asked = 0;
    const QUuid id = insertArriving(store, photo("g.jpg", Qt::blue), &asked);
    m_store.reset(); // the quit
    EXPECT_EQ(asked, 1);
    FilmStore& again = reopen();
    ASSERT_NE(again.record(id), nullptr);
    EXPECT_EQ(again.loadImage(id).size(), QSize(60, 40));
}

} // namespace
} // namespace vq::shelf::test

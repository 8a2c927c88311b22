// Imports shown before their files are written.
#include "shelf/store/FilmStore.h"

#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

namespace vq {

FilmStore::AppendOutcome FilmStore::insertArriving(const FilmRecord& record, ArrivingFiles files)
{
    m_arriving.insert(record.id, std::move(files));
    try {
        return insert(record);
    } catch (...) {
        m_arriving.remove(record.id);
        throw;
    }
}

FilmStore::Arrival FilmStore::settleArriving(const QUuid& id)
{
    const auto found = m_arriving.constFind(id);
    if (found == m_arriving.cend()) {
        return record(id) ? Arrival::stored : Arrival::gone;
    }
    const ArrivingFiles files = *found;
    std::shared_ptr<PreparedImport> prepared;
    try {
        prepared = files();
    } catch (const std::exception& error) {
        qCWarning(lcShelf) << "the files of an arriving import were not written:" << error.what();
    }
    m_arriving.remove(id);
    const int at = indexOf(id);
    if (at < 0) {
        return Arrival::gone;  // evicted or removed meanwhile: its files go with prepared
    }
    if (!prepared || !prepared->m_record || prepared->m_record->id != id || prepared->m_folder != m_folder) {
        // No index ever named it: taking it out of the held records is all there is to undo.
        m_records.removeAt(at);
        m_pendingImages.remove(id);
        return Arrival::failed;
    }
    QList<FilmRecord> next = m_records;
    // The picture written is the one the record describes from now on.
    next[at].width = prepared->m_record->width;
    next[at].height = prepared->m_record->height;
    QStringList placed;
    try {
        // Fresh UUIDs name the files, so nothing may already stand there.
        for (const auto& [temporary, name] : prepared->m_files) {
            renameWithoutReplacing(temporary, filePath(name));
            placed.append(name);
        }
        saveIndex(next);  // its index write also flushes the folder, and with it the renames
    } catch (const std::exception& error) {
        qCWarning(lcShelf) << "an arriving import could not be stored:" << error.what();
        for (const QString& name : placed) {
            removeItem(filePath(name));
        }
        m_records.removeAt(at);
        m_pendingImages.remove(id);
        return Arrival::failed;
    }
    prepared->m_files.clear();
    m_records = next;
    qCInfo(lcShelf).noquote() << "stored the files of" << m_records[at].idText();
    return Arrival::stored;
}

void FilmStore::settleAllArriving()
{
    for (const QUuid& id : m_arriving.keys()) {
        settleArriving(id);
    }
}

} // namespace vq

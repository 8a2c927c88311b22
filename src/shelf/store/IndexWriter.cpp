#include "shelf/store/IndexWriter.h"

#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

namespace vq {

IndexWriter::IndexWriter(QString indexPath) : m_path(std::move(indexPath))
{
    m_thread = std::thread([this] { run(); });
}

IndexWriter::~IndexWriter()
{
    flush();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void IndexWriter::submit(const QByteArray& data, QSet<QString> names)
{
    Job job{writeTemporaryBeside(m_path, data, 0600), data, std::move(names)};
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void IndexWriter::writeNow(const QByteArray& data, QSet<QString> names)
{
    flush();
    writeFileAtomically(m_path, data, 0600);
    std::lock_guard lock(m_mutex);
    m_onDisk = std::move(names);
    m_failed.reset();
}

bool IndexWriter::flush()
{
    std::optional<Job> failed;
    {
        std::unique_lock lock(m_mutex);
        m_settled.wait(lock, [this] { return m_queue.empty() && !m_writing; });
        failed = std::move(m_failed);
        m_failed.reset();
    }
    if (!failed) {
        return true;
    }
    try {
        writeFileAtomically(m_path, failed->data, 0600);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the shelf index could not be written, again:" << error.message();
        std::lock_guard lock(m_mutex);
        m_failed = std::move(failed);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_onDisk = std::move(failed->names);
    return true;
}

QSet<QString> IndexWriter::heldNames() const
{
    std::lock_guard lock(m_mutex);
    QSet<QString> held = m_onDisk;
    if (m_writing) {
        held.unite(m_writing->names);
    }
    for (const Job& job : m_queue) {
        held.unite(job.names);
    }
    if (m_failed) {
        held.unite(m_failed->names);
    }
    return held;
}

int IndexWriter::pending() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size()) + (m_writing ? 1 : 0);
}

void IndexWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // stopping, with nothing left
        }
        m_writing = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::optional<PirkError> error;
        try {
            commitTemporary(m_writing->temporary, m_path);
        } catch (const PirkError& e) {
            error = e;
        }
        lock.lock();
        if (error) {
            // The store's state is already the new one: the next index holds it too, and a flush
            // tries this one again when none follows.
            qCWarning(lcShelf) << "the shelf index could not be put in place:" << error->message();
            m_failed = std::move(m_writing);
        } else {
            m_onDisk = std::move(m_writing->names);
            m_failed.reset();
        }
        m_writing.reset();
        const std::function<void()> settled = onSettled;
        lock.unlock();
        if (settled) {
            settled();
        }
        m_settled.notify_all();
        lock.lock();
    }
}

} // namespace vq

#include "platform/PreferencesFileWriter.h"

namespace vq::platform {

PreferencesFileWriter::PreferencesFileWriter(std::function<bool(const QVariantMap&)> write) : m_write(std::move(write))
{
}

PreferencesFileWriter::~PreferencesFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void PreferencesFileWriter::post(QVariantMap values)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(values);
        ++m_posted;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_changed.notify_all();
}

bool PreferencesFileWriter::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_written == m_posted; });
    return m_lastSucceeded;
}

void PreferencesFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending) {
            return; // stopping with nothing left to write
        }
        // The values are implicitly shared: this copy reads them while the main thread goes on
        // with its own, which detaches at its next change.
        const QVariantMap values = std::move(*m_pending);
        m_pending.reset();
        const quint64 number = m_posted;
        lock.unlock();
        const bool succeeded = m_write(values);
        lock.lock();
        m_written = number;
        m_lastSucceeded = succeeded;
        m_changed.notify_all();
    }
}

} // namespace vq::platform

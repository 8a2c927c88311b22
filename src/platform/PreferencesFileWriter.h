#pragma once

#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vq::platform {

// Writes the preferences file on a thread of its own, so no change waits for the disk: the main
// thread hands over a snapshot of the values and goes on. A snapshot not yet started is replaced
// by a later one (the file only ever needs the newest), and snapshots are written in order.
class PreferencesFileWriter {
public:
    // write: encodes and writes one snapshot (atomically); false when it could not.
    explicit PreferencesFileWriter(std::function<bool(const QVariantMap&)> write);
    // Writes what is still pending, then ends the thread.
    ~PreferencesFileWriter();
    PreferencesFileWriter(const PreferencesFileWriter&) = delete;
    PreferencesFileWriter& operator=(const PreferencesFileWriter&) = delete;

    void post(QVariantMap values);
    // Waits until everything posted so far is on disk; false when the last write failed.
    bool wait();

private:
    void run();

    std::function<bool(const QVariantMap&)> m_write;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QVariantMap> m_pending;
    quint64 m_posted = 0;
    quint64 m_written = 0; // the number of the last snapshot finished
    bool m_lastSucceeded = true;
    bool m_stopping = false;
    std::thread m_thread; // started by the first post
};

} // namespace vq::platform

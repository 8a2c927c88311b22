#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct AVIOContext;

namespace vq::recording {

// The output of a fragmented MP4 as the muxer sees it: what the muxer writes stays in memory until
// commit() puts it into the file with one write, so the file only ever grows by whole fragments.
// A write the disk refuses (full, too large, an I/O error) cuts the file back to its last whole
// fragment, which stays playable, and is reported at once; nothing reaches the file afterwards.
class FragmentFile {
public:
    // Creates or empties the file (0600); throws PlatformError.
    explicit FragmentFile(const QString& path);
    ~FragmentFile();
    FragmentFile(const FragmentFile&) = delete;
    FragmentFile& operator=(const FragmentFile&) = delete;

    // The muxer's output; owned here.
    AVIOContext* io() const { return m_io; }
    // Flushes the muxer's buffer and writes what it held; throws PlatformError. After a failure
    // every later call throws the same error.
    void commit();
    // Commits and closes the file; throws PlatformError. The file is not synced: a killed program
    // loses nothing that reached the file, and the saved recording is moved, never rewritten.
    void close();
    int64_t committedBytes() const { return m_committed; }

private:
    static int writeBytes(void* opaque, uint8_t* data, int size);
    static int64_t seekTo(void* opaque, int64_t offset, int whence);
    [[noreturn]] void fail(int code);

    QString m_path;
    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    int64_t m_committed = 0; // bytes in the file, all of them whole fragments
    std::vector<uint8_t> m_pending; // what follows them, not written yet
    int64_t m_position = 0; // where the muxer writes next, counted from the file's start
    int m_failure = 0; // errno of the write that failed
};

} // namespace vq::recording

/*
 * Gathers a muxer's output in memory and appends it to the file one commit at a time. libavformat
 * calls writeBytes and seekTo, which work on m_pending, the bytes that follow m_committed; commit
 * flushes the context into it, writes it out and then advances m_committed. A failed write goes
 * through fail, which keeps the code so that later commits throw it again. The destructor does not
 * commit, so bytes still pending then are dropped.
 */
#include "recording/media/FragmentFile.h"

#include "platform/PlatformError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace vq::recording {

namespace {

constexpr int kBufferSize = 1 << 16;

} // namespace

FragmentFile::FragmentFile(const QString& path) : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // Saved before the message is built, which could change errno.
        const int code = errno;
        throw platform::PlatformError(platform::kFileErrorDomain, code,
                                      QStringLiteral("open ") + path + QStringLiteral(": ")
                                          + QString::fromLocal8Bit(std::strerror(code)));
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    m_io = buffer
        ? avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &FragmentFile::writeBytes, &FragmentFile::seekTo)
        : nullptr;
    if (!m_io) {
        // The destructor does not run when the constructor throws, so both are released here;
        // av_free accepts null.
        av_free(buffer);
        ::close(m_fd);
        throw platform::PlatformError(platform::kFileErrorDomain, ENOMEM, QStringLiteral("output buffer"));
    }
    // Not seekable for the muxer's choices; the seeks it still makes land in the pending bytes.
    m_io->seekable = 0;
}

FragmentFile::~FragmentFile()
{
    if (m_io) {
        // Freed through the context, since libavformat may have replaced the buffer allocated in
        // the constructor; avio_context_free leaves it alone.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int FragmentFile::writeBytes(void* opaque, uint8_t* data, int size)
{
    auto* self = static_cast<FragmentFile*>(opaque);
    if (self->m_position < self->m_committed) {
        return AVERROR(ESPIPE); // the file's bytes are never rewritten
    }
    // With 1000 bytes committed and the position at 1200, 100 bytes go to pending offsets 200 to
    // 299; the vector grows only if it is shorter than 300.
    const auto offset = static_cast<size_t>(self->m_position - self->m_committed);
    if (self->m_pending.size() < offset + static_cast<size_t>(size)) {
        self->m_pending.resize(offset + static_cast<size_t>(size));
    }
    std::memcpy(self->m_pending.data() + offset, data, static_cast<size_t>(size));
    self->m_position += size;
    return size;
}

int64_t FragmentFile::seekTo(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<FragmentFile*>(opaque);
    const int64_t end = self->m_committed + static_cast<int64_t>(self->m_pending.size());
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return end;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->m_position;
        break;
    case SEEK_END:
        offset += end;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // The end itself is allowed but nothing past it, so a write after a seek leaves no gap in
    // m_pending.
    if (offset < self->m_committed || offset > end) {
        return AVERROR(ESPIPE);
    }
    self->m_position = offset;
    return offset;
}

void FragmentFile::fail(int code)
{
    m_failure = code;
    m_pending.clear();
    // Back to the last whole fragment: a torn one at the end would make the file unreadable there.
    if (::ftruncate(m_fd, m_committed) != 0) {
        // Nothing more to do: the write's own error below is what the user learns.
    }
    throw platform::PlatformError(platform::kFileErrorDomain, code,
                                  QStringLiteral("write ") + m_path + QStringLiteral(": ")
                                      + QString::fromLocal8Bit(std::strerror(code)));
}

void FragmentFile::commit()
{
    if (m_failure) {
        fail(m_failure);
    }
    avio_flush(m_io);
    // Errors from writeBytes stay in the context as negative AVERROR codes; fail expects a plain
    // errno.
    if (m_io->error < 0) {
        fail(AVUNERROR(m_io->error));
    }
    size_t done = 0;
    while (done < m_pending.size()) {
        // write may take only a part: if it takes 40000 of 65536 bytes, the next round asks for
        // the other 25536.
        const ssize_t written = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        if (written == 0) {
            fail(EIO);
        }
        done += static_cast<size_t>(written);
    }
    // Moved only after the whole fragment is written, so that until then fail cuts back to the
    // previous end.
    m_committed += static_cast<int64_t>(m_pending.size());
    m_pending.clear();
}

void FragmentFile::close()
{
    commit();
    const int fd = m_fd;
    // Cleared before closing, so the destructor does not close the same number again, even when
    // close reports an error.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        throw platform::PlatformError(platform::kFileErrorDomain, code,
                                      QStringLiteral("close ") + m_path + QStringLiteral(": ")
                                          + QString::fromLocal8Bit(std::strerror(code)));
    }
}

} // namespace vq::recording

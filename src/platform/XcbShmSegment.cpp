/*
 * Creates a System V segment, maps it into this process and has the X server attach it by id,
 * undoing the earlier steps when a later one fails.
 */
#include "platform/XcbShmSegment.h"

#include "platform/XcbReply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>

namespace vq::platform {

namespace {

XcbShmSegment::Failure kernelFailure(int code)
{
    return {code, QStringLiteral("shared memory: ") + QString::fromLocal8Bit(std::strerror(code))};
}

} // namespace

XcbShmSegment::~XcbShmSegment()
{
    release();
}

std::optional<XcbShmSegment::Failure> XcbShmSegment::attach(xcb_connection_t* connection, std::size_t bytes)
{
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return kernelFailure(errno);
    }
    void* address = shmat(id, nullptr, 0);
    // Saved at once, since shmctl may overwrite errno.
    const int attachError = errno;
    // Linux still lets the server attach by id after this mark, because the mapping above keeps
    // the segment alive.
    shmctl(id, IPC_RMID, nullptr); // freed once both sides detach
    if (address == reinterpret_cast<void*>(-1)) {
        return kernelFailure(attachError);
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The checked request waits for the server, so a refusal is known before the members are set.
    const XcbReply<xcb_generic_error_t> refused(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0)));
    if (refused) {
        shmdt(address);
        return Failure{-1, QStringLiteral("the X server refused the shared memory")};
    }
    m_connection = connection;
    m_data = static_cast<std::uint8_t*>(address);
    m_size = bytes;
    m_segment = segment;
    return std::nullopt;
}

void XcbShmSegment::release()
{
    // m_data marks a completed attach, so releasing twice, or before any attach, does nothing.
    if (!m_data) {
        return;
    }
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        xcb_shm_detach(m_connection, m_segment);
        xcb_flush(m_connection);
    }
    shmdt(m_data);
    m_connection = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_segment = 0;
}

} // namespace vq::platform

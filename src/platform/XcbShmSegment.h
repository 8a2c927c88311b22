#pragma once

#include <QString>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vq::platform {

// A shared-memory segment attached to this process and to the X server, the memory behind an
// XcbShmImage. The kernel frees it once both sides detach, also when this process crashes.
class XcbShmSegment final {
public:
    struct Failure {
        int code; // errno when the kernel refused, -1 when the server did
        QString reason; // for the log
    };

    XcbShmSegment() = default;
    ~XcbShmSegment();
    XcbShmSegment(const XcbShmSegment&) = delete;
    XcbShmSegment& operator=(const XcbShmSegment&) = delete;

    // Replaces the segment by one of the given size, attached on both sides. The connection must
    // stay open until release().
    std::optional<Failure> attach(xcb_connection_t* connection, std::size_t bytes);
    // Detaches from the server (while the connection lasts) and from this process.
    void release();

    bool isAttached() const { return m_data != nullptr; }
    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    xcb_shm_seg_t id() const { return m_segment; }

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    xcb_shm_seg_t m_segment = 0;
};

} // namespace vq::platform

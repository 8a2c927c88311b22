#pragma once

#include "platform/RecycledImageBuffers.h"
#include "platform/ScreenCapture.h"
#include "platform/XcbShmSegment.h"

#include <QHash>

#include <mutex>

struct xcb_connection_t;

namespace vq::platform {

// Screen capture on X11: one display per RandR monitor, pictures read from the root window through
// MIT-SHM (GetImage in bands where the server has no shared memory, e.g. a remote display), and the
// window list from the EWMH stacking order. X11 cannot leave single windows out of a root picture,
// so excludesWindows is false and the caller hides its own windows first.
class XcbScreenCapture final : public ScreenCapture {
public:
    XcbScreenCapture();
    ~XcbScreenCapture() override;

    CaptureCapabilities capabilities() const override;
    bool hasPermission() override { return true; }
    void requestPermission() override {}
    ShareableContent shareableContent() override;
    QList<CaptureDisplay> displays() override;
    // Attaches the shared-memory segment and takes one picture of each display, so the pages of
    // the segment are in place on both sides before the first capture, and so are those of the
    // recycled buffers the captures' pictures are taken into.
    void prepare() override;
    // Detaches the grab's segment and frees the idle picture buffers.
    void relinquish() override;
    QList<quint32> windowOrder() override;
    QImage screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows,
                      const QRectF& sourceRect, const QSize& outputSize) override;

    // Reads a rectangle of the root window in device pixels (clipped to the root by the caller).
    QImage grabRoot(const QRect& pixels);

private:
    quint32 atom(const char* name);
    QList<CaptureDisplay> monitors();
    QList<quint32> stackingBottomToTop();
    std::optional<CaptureWindow> describeWindow(quint32 window, quint32 currentDesktop);
    QImage grabShared(const QRect& pixels);
    QImage grabPlain(const QRect& pixels);

    // The shared-memory segment of the grabs, kept attached between them: a fresh segment costs
    // a page fault per 4 KiB on both sides (the server writing, this process reading), which
    // took longer than the grab itself. It grows to the largest picture asked for.
    bool ensureSegment(size_t bytes);
    void releaseSegment();

    xcb_connection_t* m_connection = nullptr;
    std::mutex m_grabMutex;  // the segment serves one grab at a time
    XcbShmSegment m_segment;
    // The pictures the grabs copy into: a new one would page-fault its megabytes in on the copy,
    // at times slower than the rest of the capture.
    RecycledImageBuffers m_pictures;
    quint32 m_root = 0;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
    bool m_shm = false;
    std::mutex m_mutex;  // atoms cache
    QHash<QByteArray, quint32> m_atoms;
};

} // namespace vq::platform

#pragma once

#include "platform/ScreenCapture.h"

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
    QList<quint32> windowOrder() override;
    QImage screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows,
                      const QRectF& sourceRect, const QSize& outputSize) override;

    // Reads a rectangle of the root window in device pixels (clipped to the root by the caller).
    QImage grabRoot(const QRect& pixels);

private:
    quint32 atom(const char* name);
    QList<CaptureDisplay> displays();
    QList<quint32> stackingBottomToTop();
    std::optional<CaptureWindow> describeWindow(quint32 window, quint32 currentDesktop);
    QImage grabShared(const QRect& pixels);
    QImage grabPlain(const QRect& pixels);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
    bool m_shm = false;
    std::mutex m_mutex;  // atoms cache
    QHash<QByteArray, quint32> m_atoms;
};

} // namespace vq::platform

#pragma once

#include "platform/RecycledImageBuffers.h"
#include "platform/ScreenCapture.h"
#include "platform/XcbAtomCache.h"
#include "platform/XcbConnection.h"
#include "platform/XcbShmImage.h"

#include <QHash>

#include <condition_variable>

#include <xcb/randr.h>

#include <functional>
#include <mutex>
#include <optional>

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
    // The windows are asked about a few at a time, the next few on their way while the last
    // answers are read: a stop leaves the rest unasked.
    ShareableContent shareableContentUntil(const std::stop_token& stop) override;
    QList<CaptureDisplay> displays() override;
    // Attaches the shared-memory segment and takes one picture of each display, so the pages of
    // the segment are in place on both sides before the first capture, and so are those of the
    // recycled buffers the captures' pictures are taken into.
    void prepare() override;
    // Detaches the grab's segment and frees the idle picture buffers.
    void relinquish() override;
    QList<quint32> windowOrder() override;
    QImage screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows, const QRectF& sourceRect,
                      const QSize& outputSize) override;
    // The display's picture asked for where it was at the last one, with the displays as they
    // are now: one round trip when it has not moved.
    std::unique_ptr<ScreenFrame> displayFrame(quint32 displayID, const QList<quint32>& excludedWindows,
                                              const QRectF& sourceRect, const QSize& outputSize) override;
    // The shared-memory picture itself, lent until its image is taken: the next grab waits for it.
    std::unique_ptr<ScreenFrame> screenshotFrame(const CaptureDisplay& display, const QList<quint32>& excludedWindows,
                                                 const QRectF& sourceRect, const QSize& outputSize) override;

    // Reads a rectangle of the root window in device pixels (clipped to the root by the caller).
    QImage grabRoot(const QRect& pixels);

private:
    QList<CaptureDisplay> monitors();
    // The displays from an answer to a RandR monitors request sent earlier.
    QList<CaptureDisplay> monitorsFrom(xcb_randr_get_monitors_cookie_t cookie);
    // A monitor's name: atoms keep their names while the server runs, so each is asked once.
    QString monitorName(xcb_atom_t atom);
    QList<quint32> stackingBottomToTop();
    // Sends every request about a window; the function returned reads the answers (nullopt when
    // the window went away meanwhile), or with false throws them away unread. Answers are read in
    // the order the windows were asked about.
    std::function<std::optional<CaptureWindow>(bool wanted)> askAboutWindow(quint32 window, quint32 currentDesktop);
    // The area of the root a picture of the display covers; throws when the request is empty.
    QRect areaOf(const CaptureDisplay& display, const QRectF& sourceRect, const QSize& outputSize) const;
    // What of an area of the display lies on the display and the root.
    QRect readableArea(const CaptureDisplay& display, const QRect& area) const;
    // Waits (holding the lock) until no frame holds the shared picture.
    void waitForSharedPicture(std::unique_lock<std::mutex>& lock);
    QImage grabShared(const QRect& pixels);
    std::unique_ptr<ScreenFrame> lendShared(const QRect& pixels);
    // Lends the shared picture just read (the lock held).
    std::unique_ptr<ScreenFrame> lendRead(const QRect& pixels);
    QImage grabPlain(const QRect& pixels);

    XcbConnection m_x;
    XcbAtomCache m_atoms{m_x.get()};
    std::mutex m_grabMutex; // the shared picture serves one grab at a time
    std::condition_variable m_sharedReturned;
    bool m_sharedLent = false; // a frame holds the shared picture (guarded by m_grabMutex)
    QList<CaptureDisplay> m_lastDisplays; // as displayFrame last found them (guarded by m_grabMutex)
    // Kept attached between grabs (the first one pays for its pages on both sides).
    XcbShmImage m_shared{m_x.get()};
    // The pictures the grabs copy into: a new one would page-fault its megabytes in on the copy,
    // at times slower than the rest of the capture.
    RecycledImageBuffers m_pictures;
    std::mutex m_namesMutex; // guards m_monitorNames (displays are listed from pool threads)
    QHash<xcb_atom_t, QString> m_monitorNames;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
    bool m_shm = false;
};

} // namespace vq::platform

/*
 * Answers capture queries from state the test prepares, counting or recording most calls on the
 * way. One mutex guards all of that state, so setters may run on another thread than the code
 * being tested. The two calls with a hook run it with the mutex released and only then choose
 * their answer, which lets a test change the content, the error or the stop state in the middle of
 * a call.
 */
#include "platform/FakeScreenCapture.h"

#include <QPainter>

namespace vq::platform {

CaptureCapabilities FakeScreenCapture::capabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_caps;
}

bool FakeScreenCapture::hasPermission()
{
    std::lock_guard lock(m_mutex);
    return m_permission;
}

void FakeScreenCapture::requestPermission()
{
    std::lock_guard lock(m_mutex);
    ++m_permissionRequests;
}

ShareableContent FakeScreenCapture::shareableContent()
{
    std::lock_guard lock(m_mutex);
    ++m_contentRequests;
    // The same error also fails displays(). The call is counted before the throw, so failed
    // listings show up in the totals.
    if (m_contentError) {
        throw *m_contentError;
    }
    return m_content;
}

ShareableContent FakeScreenCapture::shareableContentUntil(const std::stop_token& stop)
{
    std::function<void()> during;
    {
        std::lock_guard lock(m_mutex);
        // The hook is copied out and run unlocked: std::mutex is not recursive, so a hook calling
        // a setter of this object would deadlock if the lock were still held.
        during = m_duringContent;
    }
    if (during) {
        during();
    }
    // Checked after the hook, so a stop requested by the hook itself takes effect.
    // shareableContent() takes the lock on its own, so none may be held here.
    if (!stop.stop_requested()) {
        return shareableContent();
    }
    std::lock_guard lock(m_mutex);
    ++m_stoppedContentRequests;
    // A stopped listing returns the displays with no windows, does not throw a configured content
    // error, and leaves the ordinary content count alone.
    return ShareableContent{m_content.displays, {}};
}

QList<CaptureDisplay> FakeScreenCapture::displays()
{
    std::lock_guard lock(m_mutex);
    ++m_displayRequests;
    if (m_contentError) {
        throw *m_contentError;
    }
    return m_content.displays;
}

QList<quint32> FakeScreenCapture::windowOrder()
{
    std::lock_guard lock(m_mutex);
    ++m_orderRequests;
    return m_order;
}

QImage FakeScreenCapture::screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows,
                                     const QRectF& sourceRect, const QSize& outputSize)
{
    std::function<void()> during;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the hook and the error check, so requests that end in an exception are
        // listed too.
        m_requests.append(Request{display.displayID, excludedWindows, sourceRect, outputSize});
        during = m_during;
    }
    if (during) {
        during();
    }
    std::lock_guard lock(m_mutex);
    if (m_screenshotError) {
        throw *m_screenshotError;
    }
    const QImage full = m_images.value(display.displayID);
    if (full.isNull()) {
        QImage grey(outputSize, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        return grey;
    }
    // The cut is made in output pixels, without resampling: a source rect at (50, 20) sized 100 x
    // 50 with an output of 200 x 100 gives factors of 2 and a cut at (100, 40) sized 200 x 100.
    // sourceRect must have a non-zero width and height.
    const double sx = outputSize.width() / sourceRect.width();
    const double sy = outputSize.height() / sourceRect.height();
    const QRect cut(qRound(sourceRect.x() * sx), qRound(sourceRect.y() * sy), outputSize.width(), outputSize.height());
    return full.copy(cut);
}

void FakeScreenCapture::setCapabilities(const CaptureCapabilities& caps)
{
    std::lock_guard lock(m_mutex);
    m_caps = caps;
}

void FakeScreenCapture::setContent(const ShareableContent& content)
{
    std::lock_guard lock(m_mutex);
    m_content = content;
}

void FakeScreenCapture::setWindowOrder(const QList<quint32>& order)
{
    std::lock_guard lock(m_mutex);
    m_order = order;
}

void FakeScreenCapture::setImage(quint32 displayID, const QImage& image)
{
    std::lock_guard lock(m_mutex);
    m_images.insert(displayID, image);
}

void FakeScreenCapture::setPermission(bool granted)
{
    std::lock_guard lock(m_mutex);
    m_permission = granted;
}

void FakeScreenCapture::setContentError(std::optional<PlatformError> error)
{
    std::lock_guard lock(m_mutex);
    m_contentError = std::move(error);
}

void FakeScreenCapture::setScreenshotError(std::optional<PlatformError> error)
{
    std::lock_guard lock(m_mutex);
    m_screenshotError = std::move(error);
}

void FakeScreenCapture::setDuringScreenshot(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_during = std::move(hook);
}

void FakeScreenCapture::setDuringContent(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_duringContent = std::move(hook);
}

QList<FakeScreenCapture::Request> FakeScreenCapture::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeScreenCapture::contentRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_contentRequests;
}

int FakeScreenCapture::displayRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_displayRequests;
}

int FakeScreenCapture::windowOrderRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_orderRequests;
}

int FakeScreenCapture::stoppedContentRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_stoppedContentRequests;
}

int FakeScreenCapture::permissionRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_permissionRequests;
}

} // namespace vq::platform

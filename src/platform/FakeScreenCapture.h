#pragma once

#include "platform/PlatformError.h"
#include "platform/ScreenCapture.h"

#include <QHash>

#include <functional>
#include <mutex>

namespace vq::platform {

// Serves prepared displays, windows and images. Pictures are cut from the display's prepared image
// (scaled to the asked size), or are a plain grey image. Records what it was asked. Thread-safe.
class FakeScreenCapture final : public ScreenCapture {
public:
    struct Request {
        quint32 displayID;
        QList<quint32> excluded;
        QRectF sourceRect;
        QSize outputSize;
    };

    CaptureCapabilities capabilities() const override;
    bool hasPermission() override;
    void requestPermission() override;
    ShareableContent shareableContent() override;
    // Runs the hook set by setDuringContent, then answers as shareableContent() does, or with
    // the displays alone once stop is requested.
    ShareableContent shareableContentUntil(const std::stop_token& stop) override;
    QList<CaptureDisplay> displays() override;
    QList<quint32> windowOrder() override;
    QImage screenshot(const CaptureDisplay& display, const QList<quint32>& excludedWindows, const QRectF& sourceRect,
                      const QSize& outputSize) override;

    void setCapabilities(const CaptureCapabilities& caps);
    void setContent(const ShareableContent& content);
    void setWindowOrder(const QList<quint32>& order);
    // The full picture of a display, at its pixel size.
    void setImage(quint32 displayID, const QImage& image);
    void setPermission(bool granted);
    // The next calls throw this error (nullopt: succeed again).
    void setContentError(std::optional<PlatformError> error);
    void setScreenshotError(std::optional<PlatformError> error);
    // Runs inside screenshot() before it answers (tests change state "during" a snapshot).
    void setDuringScreenshot(std::function<void()> hook);
    // Runs inside shareableContentUntil() before it answers (a listing stopped meanwhile).
    void setDuringContent(std::function<void()> hook);

    QList<Request> requests() const;
    int contentRequests() const;
    // Calls of displays(), which lists no windows.
    int displayRequests() const;
    int windowOrderRequests() const;
    // Calls of shareableContentUntil() that found their stop requested.
    int stoppedContentRequests() const;
    int permissionRequests() const;

private:
    mutable std::mutex m_mutex;
    CaptureCapabilities m_caps{true, true, false, true, false};
    ShareableContent m_content;
    QList<quint32> m_order;
    QHash<quint32, QImage> m_images;
    bool m_permission = true;
    std::optional<PlatformError> m_contentError;
    std::optional<PlatformError> m_screenshotError;
    std::function<void()> m_during;
    std::function<void()> m_duringContent;
    QList<Request> m_requests;
    int m_contentRequests = 0;
    int m_displayRequests = 0;
    int m_orderRequests = 0;
    int m_stoppedContentRequests = 0;
    int m_permissionRequests = 0;
};

} // namespace vq::platform

#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vq::scroll {

// What a scrolling capture needs of the program around it: frames of the region, work away
// from the main thread, the island and the frame, toasts and the delivery. Main thread.
class CaptureSessionHost {
public:
    virtual ~CaptureSessionHost() = default;

    // A fresh picture of the region with the program's own windows out of it; done on the main
    // thread with the image or what the grab threw.
    virtual void grabFrame(std::function<void(QImage, std::exception_ptr)> done) = 0;
    // Runs work away from the main thread and done back on it.
    virtual void runOffMain(std::function<void()> work, std::function<void()> done) = 0;
    // The automatic-scrolling speed index, 0 to 3.
    virtual int speedIndex() const = 0;
    // The island's scrolling state and the frame's look.
    virtual void showState(int frames, int height, const QImage& latest, bool paused) = 0;
    // One blink of the frame after a join.
    virtual void pulse() = 0;
    // A short toast at the region.
    virtual void showToast(const QString& text, double seconds) = 0;
    // The island's panel on screen (global y-up points), none when hidden.
    virtual std::optional<QRectF> islandFrame() const = 0;
    // The long image goes where captures go; notice, when set, is shown besides.
    virtual void deliver(const QImage& image, const QString& text, const std::optional<QString>& notice) = 0;
    // Nothing is delivered: the capture operation ends, the island says so.
    virtual void cancelled() = 0;
    // Last: the frame and keys go, the island's scrolling state is cleared.
    virtual void finished() = 0;
};

} // namespace vq::scroll

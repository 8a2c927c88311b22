#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vq::platform {
class Clipboard;
} // namespace vq::platform

namespace vq::capture {

// The PNG of a full-screen capture on its way from the worker that took the picture to the
// clipboard. The worker claims the clipboard the moment the picture exists, where the clipboard
// can hold a paste until the data comes, and hands it the PNG the moment it is encoded (else it
// puts the PNG there then), so a paste never waits for the main thread, unless the operation was
// voided first; the main thread then goes on with the rest of the delivery. A cancel that comes
// after the claim (or the PNG) went to the clipboard is too late: the capture is delivered as if
// the cancel had come after the delivery.
class CapturePNGHandOff {
public:
    struct Outcome {
        std::optional<QByteArray> png; // nullopt: the encoding failed
        bool onClipboard = false; // the worker put it on the clipboard
        QImage picture; // the picture the PNG was made of
    };

    // clipboard: where the worker puts the PNG; null when the delivery does not write the
    // clipboard (the editor takes the image), the main thread then decides alone.
    explicit CapturePNGHandOff(std::shared_ptr<platform::Clipboard> clipboard);

    // Worker thread, once, before encoding: takes the clipboard for the PNG to come, unless
    // voided; blocks for the clipboard's answer.
    void claim();
    // Worker thread, once: the PNG is done. Puts it on the clipboard unless voided; blocks for
    // the clipboard's answer. The worker then has finish() run on the main thread.
    void encoded(std::optional<QByteArray> png);

    // Main thread. The operation ended: the PNG must not reach the clipboard. False when that is
    // too late (it is there, or on its way): the operation then has to be delivered.
    bool voidHandOff();
    // The worker is done with the picture, which it encoded from where the screen was read and
    // copied out after the PNG.
    void finish(QImage picture);
    void whenFinished(std::function<void(Outcome)> then);

private:
    std::mutex m_mutex; // guards the five fields below
    std::shared_ptr<platform::Clipboard> m_clipboard;
    bool m_voided = false;
    bool m_offering = false;
    bool m_claimed = false;
    Outcome m_outcome;

    // Main thread only.
    bool m_finished = false;
    std::function<void(Outcome)> m_then;
};

} // namespace vq::capture

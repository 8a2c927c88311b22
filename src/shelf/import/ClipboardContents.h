#pragma once

#include <QMimeData>

#include <memory>

namespace vq::platform {
class Clipboard;
} // namespace vq::platform

namespace vq::shelf {

// What the shelf's paste rules read of the clipboard, gathered into a QMimeData for a
// MimePasteboard: the URI list, the plain text, the shelf's own drag type, and of the image
// types the first that holds data in the order the rules prefer (a larger image under a later
// type is never read).
std::unique_ptr<QMimeData> clipboardContents(const platform::Clipboard& clipboard);

} // namespace vq::shelf

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace vq {

inline const QString kPNGMimeType = QStringLiteral("image/png");

// Puts image on the clipboard as "image/png": png unchanged when given, else the image encoded.
// The previous contents are replaced in one step and never cleared first, so when the write is
// refused the user's previous clipboard stays. Throws PirkError("剪贴板写入失败，请重试复制")
// on refusal; an encoding error is thrown unchanged and leaves the clipboard alone. Main thread.
void copyPNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png = std::nullopt);

// The same for a capture just taken: a paste is answered off the main thread, so it never waits
// for what the program does after the capture (see platform::Clipboard::writeServed).
void copyCapturePNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png = std::nullopt);

// The capture's PNG was put on the clipboard by the thread that encoded it
// (platform::Clipboard::writeServedOffMain); does on the main thread what a copy here does besides
// the write itself.
void noteCapturePNGOnPasteboard();

// The editor keeps its lazily encoded clipboard image and registers here how to forget it;
// copyPNGToPasteboard runs this first so the editor never takes the new contents for its own.
void setRetainedLazyPNGProviderReset(std::function<void()> reset);

} // namespace vq

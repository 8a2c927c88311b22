#pragma once

#include "platform/Clipboard.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <mutex>
#include <optional>

namespace vq::foundation {

// The data provider of one lazy PNG copy: the image is encoded when a reader first asks (or when
// the editor closes), once, and the PNG is cached; the image is released as soon as it is.
// copyImageToPasteboard (Pasteboard.h) makes one per copy.
class LazyPNGPasteboardProvider final : public platform::ClipboardDataProvider {
public:
    explicit LazyPNGPasteboardProvider(QImage image);

    // The PNG for "image/png", encoding it first if needed; nothing for any other type.
    std::optional<QByteArray> provideData(const QString& mimeType) override;

    // Encodes and caches the PNG unless that happened already. Any thread, any number of times:
    // encoding runs once, under its own lock, so a second caller waits for the first one's
    // result instead of encoding again. A failed encoding keeps the image for the next request.
    void prepare();

    std::optional<quint64> expectedChangeCount() const;
    void setExpectedChangeCount(quint64 count);
    bool hasCachedPNG() const;
    bool holdsImage() const;
    // How many encodings ran (tests and the log).
    int encodeCount() const;

private:
    mutable std::mutex m_lock; // guards the fields below
    std::mutex m_encodeLock; // held for the one encoding
    QImage m_image;
    std::optional<QByteArray> m_cachedPNG;
    std::optional<quint64> m_expectedChangeCount;
    int m_encodes = 0;
};

} // namespace vq::foundation

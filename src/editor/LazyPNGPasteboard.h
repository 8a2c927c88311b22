#pragma once

#include "platform/Clipboard.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <mutex>
#include <optional>

namespace vq {

// The data provider of one lazy PNG copy: the image is encoded when a reader first asks (or when
// the editor closes), once, and the PNG is cached; the image is released as soon as it is.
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
    mutable std::mutex m_lock;   // guards the fields below
    std::mutex m_encodeLock;     // held for the one encoding
    QImage m_image;
    std::optional<QByteArray> m_cachedPNG;
    std::optional<quint64> m_expectedChangeCount;
    int m_encodes = 0;
};

// Puts image on the clipboard as a lazily encoded "image/png" (the only type offered) and keeps
// its provider as the current one. Returns at once. Throws PirkError("剪贴板写入失败，请重试复制")
// when the clipboard refuses. Main thread.
void copyImageToPasteboard(const QImage& image);

// The provider of the last lazy copy, or none.
std::shared_ptr<LazyPNGPasteboardProvider> currentLazyPNGProvider();

// Forgets the current provider when another write has happened since its copy.
void dropStaleLazyPNGProvider();

// When an editor closes: drops a stale provider, and has a remaining one encode its PNG on the
// thread pool at low priority, so the clipboard keeps small PNG data instead of the image.
void prepareLazyPNGInBackground();

// When the program quits: encodes the current lazy copy if that has not happened, and hands the
// clipboard to a running clipboard manager, so a paste still works after the program ends.
// Waits at most timeoutMs for the manager. Main thread.
bool handLazyPNGToClipboardManager(int timeoutMs = 5000);

// Puts saved clipboard items back (annotate mode or a stitch abandoned) and forgets the current
// provider. Only while the clipboard still holds the program's own contents: when another
// program copied since, its newer contents stay. An empty list leaves the clipboard empty.
// Returns whether anything was restored or cleared.
bool restorePasteboardItems(const QList<platform::ClipboardItem>& items);

// The clipboard as it was when annotate mode or a stitch began: the program's own lazy copy (kept
// as it is, nothing encoded), or the data of the common types another program offered, in the
// order of those types, up to kPasteboardSnapshotLimit bytes: the type whose data would pass the
// limit is left out, and so is every type after it.
inline constexpr qint64 kPasteboardSnapshotLimit = 48'000'000;
struct PasteboardSnapshot {
    std::shared_ptr<LazyPNGPasteboardProvider> ownCopy;
    QList<platform::ClipboardItem> items;
};
PasteboardSnapshot snapshotPasteboard();

// Puts a snapshot back, with the rule of restorePasteboardItems: only while the clipboard still
// holds the program's own contents. Returns whether anything was restored or cleared.
bool restorePasteboard(const PasteboardSnapshot& snapshot);

} // namespace vq

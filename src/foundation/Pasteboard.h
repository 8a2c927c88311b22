#pragma once

#include "foundation/LazyPNGPasteboardProvider.h"
#include "platform/Clipboard.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace vq::foundation {

inline const QString kPNGMimeType = QStringLiteral("image/png");

// Puts image on the clipboard as "image/png": png unchanged when given, else the image encoded.
// The previous contents are replaced in one step and never cleared first, so when the write is
// refused the user's previous clipboard stays; the last lazy copy is forgotten first. Throws
// PirkError("剪贴板写入失败，请重试复制") on refusal; an encoding error is thrown unchanged and leaves the clipboard
// alone. Main thread.
void copyPNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png = std::nullopt);

// The same for a capture just taken: a paste is answered off the main thread, so it never waits
// for what the program does after the capture (see platform::Clipboard::writeServed).
void copyCapturePNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png = std::nullopt);

// The capture's PNG was put on the clipboard by the thread that encoded it
// (platform::Clipboard::writeServedOffMain); does on the main thread what a copy here does besides
// the write itself.
void noteCapturePNGOnPasteboard();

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

} // namespace vq::foundation

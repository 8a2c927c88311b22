/*
 * Puts images on the clipboard as PNG, either encoded at once or on demand, and saves and restores
 * what was there before. One process-wide slot holds the provider of the last lazy copy, and the
 * change count stored in that provider tells whether the clipboard still carries it. Eager copies
 * and restores empty the slot; a lazy copy fills it once the clipboard has accepted the write.
 * Preparing, handing over and taking a snapshot first drop a provider whose count no longer
 * matches. The slot has no lock, so these calls belong on one thread.
 */
#include "foundation/Pasteboard.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

#include <QThreadPool>

namespace vq::foundation {

namespace {

platform::Clipboard& clipboard()
{
    return platform::service<platform::Clipboard>();
}

std::shared_ptr<LazyPNGPasteboardProvider>& currentSlot()
{
    static std::shared_ptr<LazyPNGPasteboardProvider> slot;
    return slot;
}

// The memory relief drops a stale copy; registered with the first lazy copy.
void registerMemoryRelief()
{
    // The static's initialiser runs on the first call only, so repeated lazy copies add a single
    // handler; the comma expression turns the registration into the value true.
    static const bool registered =
        (addMemoryReliefHandler(MemoryReliefStage::lazyPasteboard, [] { dropStaleLazyPNGProvider(); }), true);
    Q_UNUSED(registered);
}

// An eager copy replaces the lazy one: the slot must not take the new contents for its own.
void forgetLazyCopy()
{
    currentSlot().reset();
}

void copyPNG(const QImage& image, const std::optional<QByteArray>& png, bool served)
{
    // Emptied before the encoding, so the lazy provider is no longer current even when pngData
    // throws or the write is refused.
    forgetLazyCopy();
    const QByteArray data = png ? *png : pngData(image);
    if (!(served ? clipboard().writeServed(kPNGMimeType, data) : clipboard().write(kPNGMimeType, data))) {
        qCWarning(lcFoundation) << "the clipboard refused the PNG; its previous contents stay";
        throw PirkError(localized(QStringLiteral("剪贴板写入失败，请重试复制")));
    }
}

} // namespace

void copyPNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png)
{
    copyPNG(image, png, false);
}

void copyCapturePNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png)
{
    copyPNG(image, png, true);
}

void noteCapturePNGOnPasteboard()
{
    forgetLazyCopy();
}

void copyImageToPasteboard(const QImage& image)
{
    registerMemoryRelief();
    auto provider = std::make_shared<LazyPNGPasteboardProvider>(image);
    if (!clipboard().writeLazy(kPNGMimeType, provider)) {
        throw PirkError(localized(QStringLiteral("剪贴板写入失败，请重试复制")));
    }
    // Read after the write, so the count includes this copy. The slot is filled last: a refusal
    // above leaves the earlier provider current.
    provider->setExpectedChangeCount(clipboard().changeCount());
    currentSlot() = std::move(provider);
}

std::shared_ptr<LazyPNGPasteboardProvider> currentLazyPNGProvider()
{
    return currentSlot();
}

void dropStaleLazyPNGProvider()
{
    auto& slot = currentSlot();
    if (!slot) {
        return;
    }
    const auto expected = slot->expectedChangeCount();
    // A provider without an expected count is kept. With 7 stored and 8 on the clipboard now,
    // something else was written and the slot lets go; other holders of the shared pointer keep
    // the provider alive.
    if (expected && *expected != clipboard().changeCount()) {
        slot.reset();
    }
}

void prepareLazyPNGInBackground()
{
    dropStaleLazyPNGProvider();
    if (auto provider = currentSlot()) {
        // The lambda holds its own shared pointer, so the provider survives a slot emptied while
        // the task waits or runs. Priority -1 queues it behind tasks started at the default 0.
        QThreadPool::globalInstance()->start([provider] { provider->prepare(); }, -1);
    }
}

bool handLazyPNGToClipboardManager(int timeoutMs)
{
    dropStaleLazyPNGProvider();
    if (auto provider = currentSlot()) {
        // Encodes on the calling thread before the handover starts, so this time comes on top of
        // timeoutMs.
        provider->prepare();
    }
    const bool handed = clipboard().handOverToManager(timeoutMs);
    qCInfo(lcFoundation) << (handed ? "clipboard handed to the clipboard manager"
                                    : "no clipboard manager took the clipboard");
    return handed;
}

bool restorePasteboardItems(const QList<platform::ClipboardItem>& items)
{
    // The slot is emptied even when the restore is then skipped or refused.
    currentSlot().reset();
    if (!clipboard().ownsContents()) {
        // Another program copied since the snapshot: its newer contents win.
        qCInfo(lcFoundation) << "clipboard restore skipped: another program's contents are newer";
        return false;
    }
    platform::ClipboardItem merged;
    // writeAll takes a single item, so the pairs of all items are joined in order: [a, b] and [c]
    // become [a, b, c].
    for (const auto& item : items) {
        for (const auto& pair : item) {
            merged.append(pair);
        }
    }
    if (merged.isEmpty()) {
        clipboard().clear();
        return true;
    }
    if (!clipboard().writeAll(merged)) {
        qCWarning(lcFoundation) << "clipboard restore was refused";
        return false;
    }
    return true;
}

PasteboardSnapshot snapshotPasteboard()
{
    dropStaleLazyPNGProvider();
    if (auto own = currentSlot(); own && clipboard().ownsContents()) {
        // The items stay empty on this path; restorePasteboard looks at ownCopy first and does not
        // read them.
        return {own, {}};
    }
    // The clipboard offers no list of its types here; these are the ones worth putting back.
    static const QStringList types = {kPNGMimeType, QStringLiteral("text/uri-list"),
                                      QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"),
                                      QStringLiteral("text/html")};
    platform::ClipboardItem item;
    qint64 total = 0;
    for (const QString& type : types) {
        if (const auto data = clipboard().read(type)) {
            // Added before the check: 30,000,000 bytes of PNG and 20,000,000 of a later type make
            // 50,000,000, so the loop ends with the PNG alone. A total of exactly 48,000,000 still
            // fits.
            total += data->size();
            if (total > kPasteboardSnapshotLimit) {
                // This piece and every later one would only add to the total: they are left out.
                qCInfo(lcFoundation) << "clipboard snapshot stops before" << type << "at" << total << "bytes";
                break;
            }
            item.append({type, *data});
        }
    }
    PasteboardSnapshot snapshot;
    // When nothing was read, items stays empty, and restoring such a snapshot clears the
    // clipboard.
    if (!item.isEmpty()) {
        snapshot.items.append(item);
    }
    return snapshot;
}

bool restorePasteboard(const PasteboardSnapshot& snapshot)
{
    if (!snapshot.ownCopy) {
        return restorePasteboardItems(snapshot.items);
    }
    currentSlot().reset();
    if (!clipboard().ownsContents()) {
        qCInfo(lcFoundation) << "clipboard restore skipped: another program's contents are newer";
        return false;
    }
    if (!clipboard().writeLazy(kPNGMimeType, snapshot.ownCopy)) {
        qCWarning(lcFoundation) << "clipboard restore was refused";
        return false;
    }
    // The provider still has the count of its first copy. Without a new one, the next stale check
    // could take the restored copy for a foreign write and drop it.
    snapshot.ownCopy->setExpectedChangeCount(clipboard().changeCount());
    currentSlot() = snapshot.ownCopy;
    return true;
}

} // namespace vq::foundation

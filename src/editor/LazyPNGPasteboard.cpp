/*
 * Puts an image on the clipboard as a PNG that is encoded on demand, and saves and restores
 * clipboard contents around an operation. A copy hands a provider to the clipboard and keeps the
 * same provider in one static slot, marked with the clipboard's change count. Later steps compare
 * that count to see whether the copy is still the current one before they encode it, hand it over
 * or snapshot it. The slot has no lock, so the functions that touch it belong on one thread; the
 * provider locks its own state because encoding also runs on the thread pool.
 */
#include "editor/LazyPNGPasteboard.h"

#include "editor/EditorLog.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/Services.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

namespace vq {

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

// Eager copies and the memory relief reach the slot through foundation's hooks, set once.
void registerHooks()
{
    // The initialiser of a function-local static runs once, so the first copy registers both hooks
    // and later copies pass through without adding another handler.
    static const bool registered = [] {
        setRetainedLazyPNGProviderReset([] { currentSlot().reset(); });
        addMemoryReliefHandler(MemoryReliefStage::lazyPasteboard, [] { dropStaleLazyPNGProvider(); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

LazyPNGPasteboardProvider::LazyPNGPasteboardProvider(QImage image) : m_image(std::move(image)) {}

std::optional<QByteArray> LazyPNGPasteboardProvider::provideData(const QString& mimeType)
{
    if (mimeType != kPNGMimeType) {
        return std::nullopt;
    }
    // When encoding fails, prepare() only logs it, so m_cachedPNG is still empty below and the
    // reader gets nullopt rather than an exception.
    prepare();
    std::lock_guard lock(m_lock);
    return m_cachedPNG;
}

void LazyPNGPasteboardProvider::prepare()
{
    // Lock order: m_encodeLock first, then m_lock for short moments inside it. The getters take
    // m_lock alone, so they never wait for a whole encoding. A caller that waited here finds
    // m_cachedPNG set and returns.
    std::lock_guard encoding(m_encodeLock);
    QImage image;
    {
        std::lock_guard lock(m_lock);
        if (m_cachedPNG || m_image.isNull()) {
            return;
        }
        // This shares the pixels instead of copying them, and lets the slow encoding run with
        // m_lock released.
        image = m_image;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray png;
    try {
        png = pngData(image);
    } catch (const PirkError& error) {
        // The image stays, so the next request tries again.
        qCWarning(lcEditor) << "clipboard PNG could not be encoded:" << error.message();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // The PNG arrives and the image goes under one lock, so no reader can see the provider
        // with neither of them.
        m_cachedPNG = png;
        m_image = QImage();
        ++m_encodes;
    }
    qCInfo(lcEditor).nospace() << "encoded clipboard PNG " << image.width() << "x" << image.height() << ", "
                               << png.size() << " bytes in " << timer.elapsed() << " ms";
    // The local reference must go before the trim, or these pixels would still be allocated when
    // malloc_trim runs. It goes after the log line, which needs the size.
    image = QImage();
    malloc_trim(0);
}

std::optional<quint64> LazyPNGPasteboardProvider::expectedChangeCount() const
{
    std::lock_guard lock(m_lock);
    return m_expectedChangeCount;
}

void LazyPNGPasteboardProvider::setExpectedChangeCount(quint64 count)
{
    std::lock_guard lock(m_lock);
    m_expectedChangeCount = count;
}

bool LazyPNGPasteboardProvider::hasCachedPNG() const
{
    std::lock_guard lock(m_lock);
    return m_cachedPNG.has_value();
}

bool LazyPNGPasteboardProvider::holdsImage() const
{
    std::lock_guard lock(m_lock);
    return !m_image.isNull();
}

int LazyPNGPasteboardProvider::encodeCount() const
{
    std::lock_guard lock(m_lock);
    return m_encodes;
}

void copyImageToPasteboard(const QImage& image)
{
    registerHooks();
    auto provider = std::make_shared<LazyPNGPasteboardProvider>(image);
    if (!clipboard().writeLazy(kPNGMimeType, provider)) {
        throw PirkError(localized(QStringLiteral("剪贴板写入失败，请重试复制")));
    }
    // Read after the write, so the count includes this copy; any later difference then means that
    // someone else wrote.
    provider->setExpectedChangeCount(clipboard().changeCount());
    // A refused write throws before this line, so this function replaces the slot only for a copy
    // that succeeded.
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
    // With a recorded count of 7, a clipboard still at 7 keeps the provider and one at 8 drops it.
    // A provider without a recorded count is kept.
    if (expected && *expected != clipboard().changeCount()) {
        slot.reset();
    }
}

void prepareLazyPNGInBackground()
{
    dropStaleLazyPNGProvider();
    if (auto provider = currentSlot()) {
        // The lambda holds its own shared_ptr, so the provider survives a slot reset while the
        // task is queued. Priority -1 puts it behind tasks of the default priority 0.
        QThreadPool::globalInstance()->start([provider] { provider->prepare(); }, -1);
    }
}

bool handLazyPNGToClipboardManager(int timeoutMs)
{
    dropStaleLazyPNGProvider();
    if (auto provider = currentSlot()) {
        // Encoded on the calling thread, so the PNG is ready before the manager asks for it. The
        // hand-over is tried even without a provider, for contents that were written in another
        // way.
        provider->prepare();
    }
    const bool handed = clipboard().handOverToManager(timeoutMs);
    qCInfo(lcEditor) << (handed ? "clipboard handed to the clipboard manager" : "no clipboard manager took the clipboard");
    return handed;
}

bool restorePasteboardItems(const QList<platform::ClipboardItem>& items)
{
    currentSlot().reset();
    if (!clipboard().ownsContents()) {
        // Another program copied since the snapshot: its newer contents win.
        qCInfo(lcEditor) << "clipboard restore skipped: another program's contents are newer";
        return false;
    }
    // All items are flattened into one, in order, because writeAll takes a single item. A list
    // that holds only empty items therefore also ends in clear().
    platform::ClipboardItem merged;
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
        qCWarning(lcEditor) << "clipboard restore was refused";
        return false;
    }
    return true;
}

PasteboardSnapshot snapshotPasteboard()
{
    dropStaleLazyPNGProvider();
    // For the program's own copy the snapshot just shares the provider: no data is read and items
    // stays empty.
    if (auto own = currentSlot(); own && clipboard().ownsContents()) {
        return {own, {}};
    }
    // The clipboard offers no list of its types here; these are the ones worth putting back.
    static const QStringList types = {kPNGMimeType,           QStringLiteral("text/uri-list"),
                                      QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"),
                                      QStringLiteral("text/html")};
    platform::ClipboardItem item;
    qint64 total = 0;
    for (const QString& type : types) {
        if (const auto data = clipboard().read(type)) {
            total += data->size();
            // Exactly 48,000,000 bytes still fit. With 30,000,000 bytes of PNG and 20,000,000 of
            // the next type the total reaches 50,000,000, so the snapshot keeps the PNG alone.
            if (total > kPasteboardSnapshotLimit) {
                // This piece and every later one would only add to the total: they are left out.
                qCInfo(lcEditor) << "clipboard snapshot stops before" << type << "at" << total << "bytes";
                break;
            }
            item.append({type, *data});
        }
    }
    PasteboardSnapshot snapshot;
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
    // Only the slot lets go here; snapshot.ownCopy still keeps the provider alive for the write
    // below.
    currentSlot().reset();
    if (!clipboard().ownsContents()) {
        qCInfo(lcEditor) << "clipboard restore skipped: another program's contents are newer";
        return false;
    }
    if (!clipboard().writeLazy(kPNGMimeType, snapshot.ownCopy)) {
        qCWarning(lcEditor) << "clipboard restore was refused";
        return false;
    }
    // Putting the copy back is a new write, so the count from the first copy no longer matches.
    // Without this update the next stale check would drop the provider.
    snapshot.ownCopy->setExpectedChangeCount(clipboard().changeCount());
    currentSlot() = snapshot.ownCopy;
    return true;
}

} // namespace vq

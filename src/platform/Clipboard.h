#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace vq::platform {

// One clipboard item as it was saved: its (type, data) pairs in the item's order.
using ClipboardItem = QList<std::pair<QString, QByteArray>>;

// Produces the data of a lazy offer when a reader asks for it (a paste). On X11 the requests are
// served by the main thread's event loop.
class ClipboardDataProvider {
public:
    virtual ~ClipboardDataProvider() = default;
    // The data for mimeType, or nullopt when there is none this time (the reader gets nothing).
    virtual std::optional<QByteArray> provideData(const QString& mimeType) = 0;
};

// The general clipboard (the X11 CLIPBOARD selection). Main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Offers data under mimeType in place of the current contents. Returns true only when the
    // program now holds the clipboard with that data; on false the previous contents (another
    // program's) are still there, because nothing is cleared beforehand.
    virtual bool write(const QString& mimeType, const QByteArray& data) = 0;

    // As write(), with the readers answered on a thread of the platform's own, so a paste is
    // served at once whatever the main thread is doing. The claim carries the X server's time
    // of the call, not of the last event the program handled. For a capture just taken.
    virtual bool writeServed(const QString& mimeType, const QByteArray& data) { return write(mimeType, data); }

    // writeServed made from any thread, for data finished off the main thread: the clipboard is
    // taken without waiting for the main thread. True when the data is on the clipboard; false
    // when it is not (no serving thread here, or it could not take the clipboard), and then
    // nothing changed: the caller writes on the main thread as usual.
    virtual bool writeServedOffMain(const QString& mimeType, const QByteArray& data)
    {
        Q_UNUSED(mimeType);
        Q_UNUSED(data);
        return false;
    }

    // Takes the clipboard for mimeType before its data is made, from any thread, so that a paste
    // waits for the data rather than getting the clipboard's earlier contents: for a capture
    // whose PNG is still being encoded. True when the program now holds the clipboard (then
    // provideClaimed must follow); false changes nothing (no serving thread here, or the claim
    // was refused), and the caller writes the data as usual once it has it.
    virtual bool claimServedOffMain(const QString& mimeType)
    {
        Q_UNUSED(mimeType);
        return false;
    }
    // A claim is about to come (a capture has begun), from any thread; returns at once. What the
    // claim needs of the display server is asked for now, so that the claim is quicker.
    virtual void prepareClaim() {}
    // The data of a claim, from any thread: the waiting readers get it. Nullopt: there is none;
    // the readers are refused and the clipboard is left empty. False when the claim no longer
    // stood (another program took the clipboard meanwhile) or there was none.
    virtual bool provideClaimed(const QString& mimeType, const std::optional<QByteArray>& data)
    {
        Q_UNUSED(mimeType);
        Q_UNUSED(data);
        return false;
    }

    // The data offered under mimeType, if any (read from whichever program holds the clipboard).
    virtual std::optional<QByteArray> read(const QString& mimeType) const = 0;

    // The program's own count of clipboard changes, by anyone; grows by at least one per change.
    virtual quint64 changeCount() const = 0;

    // Offers mimeType without its data: the provider is asked when a reader wants it, and kept
    // as long as the offer stands. Returns at once; true as for write().
    virtual bool writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider)
    {
        const auto data = provider->provideData(mimeType);
        return data && write(mimeType, *data);
    }

    // Offers several types at once (a saved item put back); true as for write().
    virtual bool writeAll(const ClipboardItem& contents)
    {
        return !contents.isEmpty() && write(contents.first().first, contents.first().second);
    }

    // Gives up the program's contents, leaving the clipboard empty. Only what the program owns
    // is cleared; another program's contents stay.
    virtual void clear() {}

    // Whether the clipboard holds the program's own last write (no other program wrote since).
    virtual bool ownsContents() const { return false; }

    // Before the program quits: asks a running clipboard manager to take over the program's
    // contents (it reads them like a paste) and waits until it has, at most timeoutMs. True when
    // the manager took them; false without a manager, or when the program owns nothing.
    virtual bool handOverToManager(int timeoutMs)
    {
        Q_UNUSED(timeoutMs);
        return false;
    }
};

template <>
std::shared_ptr<Clipboard> makeDefaultService<Clipboard>();

} // namespace vq::platform

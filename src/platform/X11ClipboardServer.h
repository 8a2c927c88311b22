#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace vq::platform {

// Holds the X11 CLIPBOARD selection for data the program puts there and answers the readers on
// a thread and X connection of its own: a paste is served at once even while the main thread
// paints, writes files or is busy otherwise. Answers TARGETS, TIMESTAMP and the offered type,
// large data in INCR steps; anything else is refused, as ICCCM asks.
class X11ClipboardServer {
public:
    // Null without an X server (or when its thread cannot start).
    static std::unique_ptr<X11ClipboardServer> start();
    ~X11ClipboardServer();
    X11ClipboardServer(const X11ClipboardServer&) = delete;
    X11ClipboardServer& operator=(const X11ClipboardServer&) = delete;

    // Takes the clipboard with data under mimeType. True when the server now holds it; false
    // leaves the clipboard as it was. Waits at most a moment for the X server's answer.
    bool offer(const QString& mimeType, const QByteArray& data);
    // The same with several types at once, in their order.
    bool offer(const QList<std::pair<QString, QByteArray>>& contents);
    // Takes the clipboard for mimeType before its data exists: TARGETS is answered at once, and a
    // reader that asks for the type waits until provide(). True when the server now holds it.
    bool claim(const QString& mimeType);
    // A claim is about to come (a capture has begun): the X server's time it is made with is
    // fetched now, without waiting, so that the claim itself takes one round trip instead of two.
    // A claim within a second after takes the clipboard with that time.
    void prepareClaim();
    // The data of a standing claim: the waiting readers get it, and so does every later one.
    // Nullopt: there is none; the waiting readers are refused and the clipboard is given up.
    // False, and nothing happens, when the claim no longer stands (another offer, another
    // program's copy).
    bool provide(const QString& mimeType, const std::optional<QByteArray>& data);
    // Gives the clipboard up (empty) when this server holds it.
    void release();
    // The window that holds the selection while this server owns it.
    quint32 window() const;

private:
    class Worker;
    explicit X11ClipboardServer(std::unique_ptr<Worker> worker);
    std::unique_ptr<Worker> m_worker;
};

} // namespace vq::platform

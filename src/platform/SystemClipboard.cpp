#include "platform/SystemClipboard.h"

#include "platform/FakeClipboard.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"
#include "platform/X11ClipboardServer.h"
#include "platform/XcbAtoms.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>

namespace vq::platform {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

enum class ClipboardOwner { none, qt, server, other };

// Who holds the X11 CLIPBOARD selection, asked of the X server: one of Qt's windows, the
// serving thread's (server), or another program. QClipboard::ownsClipboard() cannot tell: it
// still answers true after the server ignored the ownership change (a request stamped earlier
// than another program's, for example). Nothing without X.
std::optional<ClipboardOwner> x11ClipboardOwner(const X11ClipboardServer* server)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return std::nullopt;
    }
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    if (clipboard == XCB_NONE) {
        return std::nullopt;
    }
    const xcb_window_t owner = selectionOwner(connection, clipboard);
    if (owner == XCB_NONE) {
        return ClipboardOwner::none;
    }
    if (server && owner == server->window()) {
        return ClipboardOwner::server;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Every window this connection creates has an id in its resource range.
    return (owner & ~setup->resource_id_mask) == setup->resource_id_base ? ClipboardOwner::qt : ClipboardOwner::other;
}

// Whether a window of this process (Qt's or the serving thread's) holds the selection.
std::optional<bool> ownsX11Clipboard(const X11ClipboardServer* server)
{
    const auto owner = x11ClipboardOwner(server);
    if (!owner) {
        return std::nullopt;
    }
    return *owner == ClipboardOwner::qt || *owner == ClipboardOwner::server;
}

// An offer whose data is asked of a provider only when a reader wants it. Qt's X11 clipboard
// asks formats() for TARGETS and retrieveData() for a paste, and keeps this object (and so the
// provider) while the program owns the selection; at exit it hands the contents to a running
// clipboard manager the same way.
class LazyMimeData final : public QMimeData {
public:
    LazyMimeData(QString type, std::shared_ptr<ClipboardDataProvider> provider)
        : m_type(std::move(type)), m_provider(std::move(provider))
    {
    }

    QStringList formats() const override { return {m_type}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == m_type; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType != m_type) {
            return {};
        }
        const auto data = m_provider->provideData(mimeType);
        return data ? QVariant(*data) : QVariant();
    }

private:
    QString m_type;
    std::shared_ptr<ClipboardDataProvider> m_provider;
};

} // namespace

SystemClipboard::SystemClipboard()
{
    if (x11Connection()) {
        m_server = X11ClipboardServer::start();
    }
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            ++m_changeCount;
        }
    });
}

SystemClipboard::~SystemClipboard() = default;

bool SystemClipboard::offer(QMimeData* mime, const QString& probeType, const std::optional<QByteArray>& probeData)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const quint64 before = m_changeCount;
    // Replaces the contents in one step: the X server refuses the ownership change (for example
    // when another program took the selection later) or grants it; it is never cleared first.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    bool written = false;
    if (const auto owner = x11ClipboardOwner(m_server.get())) {
        written = *owner == ClipboardOwner::qt;
    } else {
        // Platforms without selection ownership (offscreen) keep the data in the process.
        const QMimeData* now = clipboard->mimeData(QClipboard::Clipboard);
        written = now == mime || (now && probeData && now->data(probeType) == *probeData);
    }
    // Qt reports a change even when the server ignored it; the contents did not change then.
    m_changeCount = written ? std::max(m_changeCount.load(), before + 1) : before;
    return written;
}

bool SystemClipboard::writeServedOffMain(const QString& mimeType, const QByteArray& data)
{
    if (!m_server || !m_server->offer(mimeType, data)) {
        return false;
    }
    ++m_changeCount;
    return true;
}

bool SystemClipboard::claimServedOffMain(const QString& mimeType)
{
    if (!m_server || !m_server->claim(mimeType)) {
        return false;
    }
    ++m_changeCount;
    return true;
}

void SystemClipboard::prepareClaim()
{
    if (m_server) {
        m_server->prepareClaim();
    }
}

bool SystemClipboard::provideClaimed(const QString& mimeType, const std::optional<QByteArray>& data)
{
    return m_server && m_server->provide(mimeType, data);
}

bool SystemClipboard::writeServed(const QString& mimeType, const QByteArray& data)
{
    if (m_server) {
        const quint64 before = m_changeCount;
        if (m_server->offer(mimeType, data)) {
            m_changeCount = std::max(m_changeCount.load(), before + 1);
            return true;
        }
        qCInfo(lcPlatform) << "clipboard: the serving thread could not take the clipboard; Qt offers the copy";
    }
    return write(mimeType, data);
}

bool SystemClipboard::write(const QString& mimeType, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(mimeType, data);
    return offer(mime, mimeType, data);
}

bool SystemClipboard::writeAll(const ClipboardItem& contents)
{
    if (contents.isEmpty()) {
        return false;
    }
    auto* mime = new QMimeData;
    for (const auto& [type, data] : contents) {
        if (!mime->hasFormat(type)) {
            mime->setData(type, data);
        }
    }
    return offer(mime, contents.first().first, contents.first().second);
}

bool SystemClipboard::writeLazy(const QString& mimeType, std::shared_ptr<ClipboardDataProvider> provider)
{
    if (offer(new LazyMimeData(mimeType, provider), mimeType, std::nullopt)) {
        return true;
    }
    // Qt stamps its claim with the time of the last event it saw, which can be older than the
    // serving thread's claim; the X server then ignores it. The data is made now instead.
    if (m_server && x11ClipboardOwner(m_server.get()) == ClipboardOwner::server) {
        if (const auto data = provider->provideData(mimeType)) {
            return write(mimeType, *data);
        }
    }
    return false;
}

void SystemClipboard::clear()
{
    // Clearing sets the selection's owner to none whoever holds it: only our own contents go.
    if (m_server) {
        m_server->release();
    }
    if (ownsContents()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
}

bool SystemClipboard::ownsContents() const
{
    if (const auto owned = ownsX11Clipboard(m_server.get())) {
        return *owned;
    }
    return QGuiApplication::clipboard()->ownsClipboard();
}

std::optional<QByteArray> SystemClipboard::read(const QString& mimeType) const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(mimeType)) {
        return std::nullopt;
    }
    return mime->data(mimeType);
}

bool SystemClipboard::handOverToManager(int timeoutMs)
{
    xcb_connection_t* connection = x11Connection();
    const X11ClipboardServer* server = m_server.get();
    if (!connection || !ownsX11Clipboard(server).value_or(false)) {
        return false;
    }
    const xcb_atom_t manager = internAtom(connection, "CLIPBOARD_MANAGER");
    const xcb_window_t ourWindow = selectionOwner(connection, internAtom(connection, "CLIPBOARD"));
    if (manager == XCB_NONE || selectionOwner(connection, manager) == XCB_NONE) {
        return false;
    }
    // The clipboard-manager convention: converting CLIPBOARD_MANAGER to SAVE_TARGETS asks the
    // manager to read the contents (all targets) and own the clipboard itself. The event loop
    // keeps running meanwhile, so the manager's reads are served like any paste. (Qt makes the
    // same request at exit, but then serves no reads while it waits.)
    xcb_convert_selection(connection, ourWindow, manager, internAtom(connection, "SAVE_TARGETS"),
                          internAtom(connection, "_VQ_SAVE_TARGETS"), XCB_CURRENT_TIME);
    xcb_flush(connection);
    // Done once the server names the manager as owner AND Qt has handled the SelectionClear:
    // until then Qt still believes it owns the clipboard and, at exit, would ask the manager to
    // save a second time, now from the manager itself.
    const auto handedOver = [server] {
        return !ownsX11Clipboard(server).value_or(true) && !QGuiApplication::clipboard()->ownsClipboard();
    };
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &handedOver] {
        if (handedOver()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !ownsX11Clipboard(server).value_or(true);
}

template <>
std::shared_ptr<Clipboard> makeDefaultService<Clipboard>()
{
    if (useFakes()) {
        return std::make_shared<FakeClipboard>();
    }
    return std::make_shared<SystemClipboard>();
}

} // namespace vq::platform

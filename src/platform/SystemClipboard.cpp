#include "platform/SystemClipboard.h"

#include "platform/FakeClipboard.h"
#include "platform/Services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <algorithm>

namespace vq::platform {

namespace {

// Whether a window of this process owns the X11 CLIPBOARD selection, asked of the X server.
// QClipboard::ownsClipboard() cannot tell: it still answers true after the server ignored the
// ownership change (a request stamped earlier than another program's, for example).
std::optional<bool> ownsX11Clipboard()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return std::nullopt;
    }
    const QByteArray name("CLIPBOARD");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    free(atom);
    if (!owner) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Every window this connection creates has an id in its resource range.
    const bool ours = owner->owner != XCB_NONE
        && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
    free(owner);
    return ours;
}

} // namespace

SystemClipboard::SystemClipboard()
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            ++m_changeCount;
        }
    });
}

bool SystemClipboard::write(const QString& mimeType, const QByteArray& data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const quint64 before = m_changeCount;
    auto* mime = new QMimeData;
    mime->setData(mimeType, data);
    // Replaces the contents in one step: the X server refuses the ownership change (for example
    // when another program took the selection later) or grants it; it is never cleared first.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    bool written = false;
    if (const auto owned = ownsX11Clipboard()) {
        written = *owned;
    } else {
        // Platforms without selection ownership (offscreen) keep the data in the process.
        const QMimeData* now = clipboard->mimeData(QClipboard::Clipboard);
        written = now && now->data(mimeType) == data;
    }
    // Qt reports a change even when the server ignored it; the contents did not change then.
    m_changeCount = written ? std::max(m_changeCount, before + 1) : before;
    return written;
}

std::optional<QByteArray> SystemClipboard::read(const QString& mimeType) const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(mimeType)) {
        return std::nullopt;
    }
    return mime->data(mimeType);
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

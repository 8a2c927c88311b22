#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <xcb/xcb.h>

#include <mutex>

namespace vq::platform {

// The atoms one connection has asked for, each interned once: the first lookup of a name costs a
// round trip, later ones none. A name the server did not answer for is asked again next time.
// Several threads may look up at once.
class XcbAtomCache final {
public:
    explicit XcbAtomCache(xcb_connection_t* connection = nullptr) : m_connection(connection) {}
    XcbAtomCache(const XcbAtomCache&) = delete;
    XcbAtomCache& operator=(const XcbAtomCache&) = delete;

    // XCB_ATOM_NONE without a connection or when the server does not answer.
    xcb_atom_t operator()(QByteArrayView name);

private:
    xcb_connection_t* const m_connection;
    std::mutex m_mutex;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace vq::platform

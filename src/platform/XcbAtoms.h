#pragma once

#include <QByteArrayView>
#include <QString>

#include <xcb/xcb.h>

namespace vq::platform {

// The atom of a name (one round trip). onlyIfExists: XCB_ATOM_NONE when no client ever interned
// the name, instead of creating it. XCB_ATOM_NONE as well when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* c, QByteArrayView name, bool onlyIfExists = false);

// The name of an atom (one round trip); empty when the server does not know it or does not answer.
QString atomName(xcb_connection_t* c, xcb_atom_t atom);

// The window owning a selection now (one round trip); XCB_WINDOW_NONE when nobody owns it, the
// selection is XCB_ATOM_NONE or the server does not answer.
xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection);

} // namespace vq::platform

/*
 * Wraps three X requests about atoms and selections, each of which blocks until its reply arrives.
 * A null connection and a missing reply both end in the same "none" or empty result, so callers
 * test one value.
 */
#include "platform/XcbAtoms.h"

#include "platform/XcbReply.h"

namespace vq::platform {

xcb_atom_t internAtom(xcb_connection_t* c, QByteArrayView name, bool onlyIfExists)
{
    if (!c) {
        return XCB_ATOM_NONE;
    }
    // With nullptr for the error, a protocol error is discarded and shows up only as a null reply.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    if (!c || atom == XCB_ATOM_NONE) {
        return {};
    }
    XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) {
        return {};
    }
    // The name in the reply has no terminating zero, so its length is passed along; the QString
    // copies the text before the reply is freed.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    if (!c || selection == XCB_ATOM_NONE) {
        return XCB_WINDOW_NONE;
    }
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace vq::platform

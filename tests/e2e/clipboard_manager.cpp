// A minimal X11 clipboard manager for the end-to-end tests (not part of the product), following
// the freedesktop clipboard-manager convention: it owns CLIPBOARD_MANAGER; when a program asks
// it to convert that selection to SAVE_TARGETS, it reads every target of the CLIPBOARD from that
// program (INCR transfers included), takes the CLIPBOARD over and serves what it read.
// Debian's clipboard managers either keep text only or did not take the PNG over.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The connection and the window are shared by all functions below; main() sets both before it
// calls any of them.
xcb_connection_t* c;
xcb_window_t window;

// Passing 0 for only-if-exists makes the server create a missing atom. A failed request gives
// XCB_NONE.
xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

// One target's value as the owner delivered it. The format is the unit size in bits (8, 16 or 32),
// the data is raw bytes, and serve() passes type and format on unchanged.
struct Saved {
    xcb_atom_t type;
    uint8_t format;
    std::vector<uint8_t> data;
};

// PROPERTY is the single property through which every conversion to our window passes, so fetch()
// must finish one target before it starts the next.
xcb_atom_t CLIPBOARD, MANAGER, SAVE_TARGETS, TARGETS, MULTIPLE, TIMESTAMP, INCR, ATOM, PROPERTY, DELETE_;
std::map<xcb_atom_t, Saved> saved;

// Events that arrive while a transfer waits are kept and handled afterwards.
std::vector<xcb_generic_event_t*> deferred;

// Blocks until the wanted event arrives; the caller frees it. Other events are queued in order for
// main(). A property event must also name the atom and carry a new value, because our own
// deletions raise property events too and would otherwise pass for a chunk.
xcb_generic_event_t* waitFor(uint8_t type, xcb_atom_t propertyAtom = XCB_NONE)
{
    for (;;) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event) {
            std::exit(1);
        }
        // The top bit marks events sent by another client, as selection replies are, so it is
        // masked off before comparing.
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == type
            && (type != XCB_PROPERTY_NOTIFY
                || (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == propertyAtom
                    && reinterpret_cast<xcb_property_notify_event_t*>(event)->state == XCB_PROPERTY_NEW_VALUE))) {
            return event;
        }
        deferred.push_back(event);
    }
}

// Appends to the data but replaces type and format. The length is counted in 4-byte units, so one
// request covers about 2 GB. With remove set, the server deletes the property once it is read,
// which asks an INCR sender for the next chunk.
bool readProperty(xcb_atom_t property, Saved& out, bool remove)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
    if (!reply) {
        return false;
    }
    out.type = reply->type;
    out.format = reply->format;
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(reply));
    out.data.insert(out.data.end(), bytes, bytes + xcb_get_property_value_length(reply));
    std::free(reply);
    return true;
}

// Converts CLIPBOARD to target into PROPERTY on our window and reads it, following INCR.
bool fetch(xcb_atom_t target, Saved& out)
{
    xcb_delete_property(c, window, PROPERTY);
    xcb_convert_selection(c, window, CLIPBOARD, target, PROPERTY, XCB_CURRENT_TIME);
    xcb_flush(c);
    auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(waitFor(XCB_SELECTION_NOTIFY));
    const bool converted = notify->property != XCB_NONE;
    std::free(notify);
    // Read without removing: if the type turns out to be INCR, the deletion is the signal to start
    // and must come after the reset below.
    if (!converted || !readProperty(PROPERTY, out, false)) {
        return false;
    }
    if (out.type != INCR) {
        xcb_delete_property(c, window, PROPERTY);
        xcb_flush(c);
        return true;
    }
    // An INCR property holds only a size hint, which must not end up in front of the data.
    out = Saved{};
    xcb_delete_property(c, window, PROPERTY); // starts the transfer
    xcb_flush(c);
    for (;;) {
        std::free(waitFor(XCB_PROPERTY_NOTIFY, PROPERTY));
        Saved chunk{};
        if (!readProperty(PROPERTY, chunk, true)) {
            return false;
        }
        xcb_flush(c);
        // An empty chunk ends the transfer. Data sent as 64, 64 and 22 KB takes four rounds, and
        // the last leaves type and format as they were.
        if (chunk.data.empty()) {
            return true;
        }
        out.type = chunk.type;
        out.format = chunk.format;
        out.data.insert(out.data.end(), chunk.data.begin(), chunk.data.end());
    }
}

// Answers a request; XCB_NONE as property means refusal. On success the data must already be in
// the property, since the requestor reads it on this event.
void notify(const xcb_selection_request_event_t* request, xcb_atom_t property)
{
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = request->time;
    reply.requestor = request->requestor;
    reply.selection = request->selection;
    reply.target = request->target;
    reply.property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(c);
}

xcb_window_t clipboardOwner()
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, CLIPBOARD), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

// Reads everything first and takes ownership after, because later conversions would come back to
// us. The request is answered even when nothing could be read, so the asking program does not keep
// waiting.
void saveTargets(const xcb_selection_request_event_t* request)
{
    // A second request after the take-over (a toolkit saving again at exit) has nothing new to
    // read: converting from ourselves would wait for our own reply forever.
    if (clipboardOwner() == window) {
        std::fprintf(stderr, "clipboard manager: already holds the clipboard\n");
        notify(request, request->property == XCB_NONE ? request->target : request->property);
        return;
    }
    saved.clear();
    Saved targets{};
    // A target list consists of 32-bit atoms, so 20 bytes hold five targets.
    if (fetch(TARGETS, targets) && targets.format == 32) {
        const auto* list = reinterpret_cast<const xcb_atom_t*>(targets.data.data());
        for (size_t i = 0; i < targets.data.size() / 4; ++i) {
            const xcb_atom_t target = list[i];
            // These are not content: serve() builds TARGETS itself, MULTIPLE needs parameters,
            // TIMESTAMP belongs to the old owner, and converting DELETE would ask the owner to
            // delete its selection.
            if (target == TARGETS || target == MULTIPLE || target == TIMESTAMP || target == SAVE_TARGETS
                || target == DELETE_) {
                continue;
            }
            Saved data{};
            if (fetch(target, data)) {
                saved[target] = std::move(data);
            }
        }
    }
    if (!saved.empty()) {
        xcb_set_selection_owner(c, window, CLIPBOARD, XCB_CURRENT_TIME);
    }
    std::fprintf(stderr, "clipboard manager: saved %zu targets\n", saved.size());
    notify(request, request->property == XCB_NONE ? request->target : request->property);
}

void serve(const xcb_selection_request_event_t* request)
{
    // Old clients may send no property; by convention the target's name then serves as the
    // property.
    const xcb_atom_t property = request->property == XCB_NONE ? request->target : request->property;
    if (request->selection == MANAGER) {
        if (request->target == SAVE_TARGETS) {
            saveTargets(request);
            return;
        }
        notify(request, XCB_NONE);
        return;
    }
    if (request->target == TARGETS) {
        std::vector<xcb_atom_t> list{TARGETS};
        for (const auto& [target, data] : saved) {
            list.push_back(target);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, ATOM, 32,
                            static_cast<uint32_t>(list.size()), list.data());
        notify(request, property);
        return;
    }
    const auto it = saved.find(request->target);
    if (it == saved.end()) {
        notify(request, XCB_NONE);
        return;
    }
    const Saved& data = it->second;
    // The server counts units, not bytes: 12 bytes in format 32 are 3 units.
    const uint32_t units = static_cast<uint32_t>(data.data.size() / (data.format / 8));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, data.type, data.format, units,
                        data.data.data());
    notify(request, property);
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    // INCR transfers depend on this mask, since without it no property events arrive. Selection
    // events come regardless of it.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    CLIPBOARD = atom("CLIPBOARD");
    MANAGER = atom("CLIPBOARD_MANAGER");
    SAVE_TARGETS = atom("SAVE_TARGETS");
    TARGETS = atom("TARGETS");
    MULTIPLE = atom("MULTIPLE");
    TIMESTAMP = atom("TIMESTAMP");
    INCR = atom("INCR");
    ATOM = atom("ATOM");
    DELETE_ = atom("DELETE");
    PROPERTY = atom("_VQ_MANAGER_DATA");
    // Claimed last, since requests may arrive from here on and need the atoms above.
    xcb_set_selection_owner(c, window, MANAGER, XCB_CURRENT_TIME);
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* event = nullptr;
        // Deferred events are older than those still waiting on the connection, and blocking first
        // could leave them unanswered.
        if (!deferred.empty()) {
            event = deferred.front();
            deferred.erase(deferred.begin());
        } else {
            event = xcb_wait_for_event(c);
        }
        if (!event) {
            return 0;
        }
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            serve(reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR:
            // Another program has copied something, so the saved data is out of date. Losing the
            // manager selection leaves it alone.
            if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == CLIPBOARD) {
                saved.clear();
            }
            break;
        default:
            break;
        }
        std::free(event);
    }
}

/*
 * Sends fake key events over its own X connection: key() looks up a symbol's keycode and sends one
 * event, and chord() orders those calls and ends with a round trip.
 */
#include "XTestKeys.h"

#include <xcb/xtest.h>

#include <cstdlib>

namespace benchkeys {

XTestKeyboard::XTestKeyboard()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        return;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    symbols = xcb_key_symbols_alloc(connection);
}

XTestKeyboard::~XTestKeyboard()
{
    if (symbols) {
        xcb_key_symbols_free(symbols);
    }
    // Needed after a failed connect too, since xcb_connect returns an error object rather than
    // null.
    xcb_disconnect(connection);
}

bool XTestKeyboard::ok() const
{
    return !xcb_connection_has_error(connection) && symbols;
}

void XTestKeyboard::key(xcb_keysym_t symbol, bool press) const
{
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, symbol);
    // A symbol missing from the keymap sends nothing, so a chord simply goes on without it.
    if (!codes) {
        return;
    }
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    std::free(codes);
    xcb_flush(connection);
}

void XTestKeyboard::chord(const std::vector<xcb_keysym_t>& keys, const std::function<void()>& beforeLastPress) const
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 == keys.size() && beforeLastPress) {
            beforeLastPress();
        }
        key(keys[i], true);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        key(*it, false);
    }
    // The server answers requests in order, so this reply means the key events before it were
    // processed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace benchkeys

// Presses keys on the X server with XTest, for the latency timers: a chord goes down key by key
// and comes up in reverse, and the caller learns the moment its last key (the one that completes
// a hot key) is sent.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <functional>
#include <vector>

namespace benchkeys {

struct XTestKeyboard {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;

    XTestKeyboard(); // connects to $DISPLAY; ok() tells whether that worked
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool ok() const;
    void key(xcb_keysym_t symbol, bool press) const;
    // Presses the symbols in order, releases them in reverse and waits until the server has
    // taken every event. beforeLastPress runs right before the last press goes out.
    void chord(const std::vector<xcb_keysym_t>& symbols, const std::function<void()>& beforeLastPress = {}) const;
};

} // namespace benchkeys

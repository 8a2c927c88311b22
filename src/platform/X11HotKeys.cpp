/*
 * Turns key combinations into passive grabs on the X root window and reports a press by the id it
 * was registered with. Registering translates key code and modifiers into this server's keycodes
 * and mask, grabs them, and keeps in m_grabs what the server accepted. Key events come through
 * readEvents() to handleKeyPress(), which looks them up in that list. A keyboard mapping change
 * refreshes the symbol table and modifier masks first, then moves the grabs they affect.
 */
#include "platform/X11HotKeys.h"

#include "platform/FakeHotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"
#include "platform/XcbConnection.h"

#include <QMetaObject>
#include <QWindow>

#include <xcb/xcb_keysyms.h>

#define XK_MISCELLANY
#include <X11/keysymdef.h>

namespace vq::platform {

X11HotKeys::X11HotKeys() : m_x(std::make_unique<XcbConnection>())
{
    if (!m_x->isConnected()) {
        m_x.reset();
        return; // no X server: every registration is refused
    }
    // The symbol table has to exist before the masks are read, because readModifierMasks() looks
    // keysyms up in it.
    m_symbols = xcb_key_symbols_alloc(m_x->get());
    readModifierMasks();
    m_x->watch(this, [this] { readEvents(); });
}

X11HotKeys::~X11HotKeys()
{
    // Grabs and symbol table go while the connection is still open; m_x closes it only after this
    // body.
    if (m_x) {
        unregisterAll();
        xcb_key_symbols_free(m_symbols);
    }
}

bool X11HotKeys::connected() const
{
    return m_x != nullptr;
}

// Which of Mod1..Mod5 carry Num Lock, Alt and Super on this server.
void X11HotKeys::readModifierMasks()
{
    // The usual layout, kept for whichever key is not found on Mod1 to Mod5 or when the server
    // does not answer.
    m_numLockMask = XCB_MOD_MASK_2;
    m_altMask = XCB_MOD_MASK_1;
    m_superMask = XCB_MOD_MASK_4;
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_x->get(), xcb_get_modifier_mapping(m_x->get()), nullptr));
    if (!reply) {
        return;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    bool numLock = false, alt = false, super = false;
    // The reply is a table of eight rows (Shift, Lock, Control, Mod1 to Mod5) with perModifier
    // keycodes each. With 4 per row, the second key of Mod4 is codes[6 * 4 + 1], and its mask is 1
    // << 6 = 64.
    for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 to Mod5
        const auto mask = static_cast<std::uint16_t>(1u << modifier);
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t code = codes[modifier * perModifier + k];
            // Zero marks an unused slot in the row.
            if (code == 0) {
                continue;
            }
            // The keysym may sit on a shifted or second-group position, so four columns are
            // searched. The first modifier found to carry a key wins; later ones do not replace
            // it.
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, code, column);
                if (sym == XK_Num_Lock && !numLock) {
                    m_numLockMask = mask;
                    numLock = true;
                } else if ((sym == XK_Alt_L || sym == XK_Alt_R) && !alt) {
                    m_altMask = mask;
                    alt = true;
                } else if ((sym == XK_Super_L || sym == XK_Super_R) && !super) {
                    m_superMask = mask;
                    super = true;
                }
            }
        }
    }
}

QList<std::uint8_t> X11HotKeys::xKeyCodesFor(quint16 keyCode) const
{
    QList<std::uint8_t> result;
    const auto keysym = keysymForKeyCode(keyCode);
    if (!keysym || !m_symbols) {
        return result;
    }
    // One keysym can be on several keys, and each of them has to be grabbed. The list ends with
    // XCB_NO_SYMBOL and is null when no key has the keysym, which gives an empty result.
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_symbols, *keysym));
    for (const xcb_keycode_t* c = codes.get(); c && *c != XCB_NO_SYMBOL; ++c) {
        if (!result.contains(*c)) {
            result.append(*c);
        }
    }
    return result;
}

// Alt and Super use the bits found on this server: command with shift is 64 | 1 = 65 when Super is
// on Mod4.
std::uint16_t X11HotKeys::maskFor(quint32 modifiers) const
{
    std::uint16_t mask = 0;
    if (modifiers & keymod::control) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if (modifiers & keymod::shift) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if (modifiers & keymod::option) {
        mask |= m_altMask;
    }
    if (modifiers & keymod::command) {
        mask |= m_superMask;
    }
    return mask;
}

// A passive grab matches the modifier state exactly, locks included. With Num Lock on Mod2 the
// variants are 0, 2 (Caps Lock), 16 and 18 (both).
QList<std::uint16_t> X11HotKeys::lockVariants() const
{
    QList<std::uint16_t> variants;
    for (std::uint16_t v : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), m_numLockMask,
                            std::uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask)}) {
        if (!variants.contains(v)) {
            variants.append(v);
        }
    }
    return variants;
}

bool X11HotKeys::grab(Grab& grab)
{
    // Codes and mask are stored in the grab, so that it can be released with the same values after
    // the mapping has changed.
    grab.xKeyCodes = xKeyCodesFor(grab.keyCode);
    grab.mask = maskFor(grab.modifiers);
    if (grab.xKeyCodes.isEmpty()) {
        return false; // the key does not exist on this keyboard
    }
    // All requests are sent before the first is checked: a key with four lock states costs about
    // one round trip instead of four.
    QList<xcb_void_cookie_t> cookies;
    for (std::uint8_t code : std::as_const(grab.xKeyCodes)) {
        for (std::uint16_t lock : lockVariants()) {
            cookies.append(xcb_grab_key_checked(m_x->get(), 1, m_x->root(), grab.mask | lock, code, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    // Goes on after a refusal, so that the result of every request is collected here.
    for (const auto& cookie : std::as_const(cookies)) {
        if (XcbReply<xcb_generic_error_t> error{xcb_request_check(m_x->get(), cookie)}) {
            refused = true;
        }
    }
    // All or nothing: a combination that worked only with some lock states would seem to fail at
    // random.
    if (refused) {
        ungrab(grab); // release the lock states that did succeed
    }
    // Checking waited for replies: events that came with them sit in the queue unnoticed.
    QMetaObject::invokeMethod(this, &X11HotKeys::readEvents, Qt::QueuedConnection);
    return !refused;
}

void X11HotKeys::ungrab(const Grab& grab)
{
    for (std::uint8_t code : grab.xKeyCodes) {
        for (std::uint16_t lock : lockVariants()) {
            xcb_ungrab_key(m_x->get(), code, m_x->root(), grab.mask | lock);
        }
    }
    // Ungrabbing has no reply to wait for, so without the flush the requests could stay in the
    // output buffer.
    xcb_flush(m_x->get());
}

bool X11HotKeys::registerHotKey(quint32 id, quint16 keyCode, quint32 modifiers)
{
    if (!m_x) {
        return false;
    }
    // Codes and mask start empty and are filled in by grab(). A refused combination never enters
    // m_grabs.
    Grab g{id, keyCode, modifiers, {}, 0};
    if (!grab(g)) {
        return false;
    }
    m_grabs.append(g);
    return true;
}

void X11HotKeys::unregisterAll()
{
    if (!m_x) {
        return;
    }
    for (const Grab& g : std::as_const(m_grabs)) {
        ungrab(g);
    }
    m_grabs.clear();
}

bool X11HotKeys::isKeyDown(quint16 keyCode) const
{
    if (!m_x) {
        return false;
    }
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_x->get(), xcb_query_keymap(m_x->get()), nullptr));
    // Waiting for the reply may have queued events the socket notifier will not announce.
    QMetaObject::invokeMethod(const_cast<X11HotKeys*>(this), &X11HotKeys::readEvents, Qt::QueuedConnection);
    if (!keymap) {
        return false;
    }
    for (std::uint8_t code : xKeyCodesFor(keyCode)) {
        // The keymap has one bit per keycode: code 38 is bit 6 of byte 4. One held key among those
        // with the keysym is enough.
        if (keymap->keys[code / 8] & (1u << (code % 8))) {
            return true;
        }
    }
    return false;
}

void X11HotKeys::readEvents()
{
    if (!m_x) {
        return;
    }
    // Handling an event can make round trips (a mapping change reads the modifier map and grabs
    // again), which read what arrived meanwhile off the socket: the notifier never announces it,
    // so it is taken here. The first key event from another device, such as the first synthetic
    // press, comes right after the mapping change it causes.
    for (std::vector<XcbEvent> events = m_x->takeEvents(); !events.empty(); events = m_x->takeEvents()) {
        for (const XcbEvent& event : events) {
            switch (event->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
                handleKeyPress(press->detail, press->state, press->time);
                break;
            }
            case XCB_KEY_RELEASE: {
                const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event.get());
                // Remembered for handleKeyPress(), which compares the next press with it.
                m_lastReleasedKey = release->detail;
                m_lastReleaseTime = release->time;
                break;
            }
            case XCB_MAPPING_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_mapping_notify_event_t*>(event.get());
                // Has to come before regrabMovedKeys(), which looks keycodes and modifiers up in
                // the refreshed table.
                xcb_refresh_keyboard_mapping(m_symbols, notify);
                if (notify->request == XCB_MAPPING_KEYBOARD || notify->request == XCB_MAPPING_MODIFIER) {
                    regrabMovedKeys();
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

// Programs change the keyboard mapping often (xdotool does at start) without moving our keys.
// Only a combination whose keys or modifier bits really moved is grabbed again, so the others
// never have a moment without their grab.
void X11HotKeys::regrabMovedKeys()
{
    // Taken before readModifierMasks() overwrites the mask. If Num Lock moves from Mod2 to Mod3,
    // the old grabs stand under 0, 2, 16 and 18, while lockVariants() then gives 0, 2, 32 and 34.
    const std::uint16_t oldNumLock = m_numLockMask;
    const QList<std::uint16_t> oldVariants = lockVariants();
    readModifierMasks();
    QList<quint32> lost;
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        Grab& g = *it;
        if (m_numLockMask == oldNumLock && xKeyCodesFor(g.keyCode) == g.xKeyCodes && maskFor(g.modifiers) == g.mask) {
            ++it;
            continue;
        }
        // Not ungrab(), which would use the new lock variants and leave old grabs standing.
        for (std::uint8_t code : std::as_const(g.xKeyCodes)) {
            for (std::uint16_t lock : oldVariants) {
                xcb_ungrab_key(m_x->get(), code, m_x->root(), g.mask | lock);
            }
        }
        if (grab(g)) {
            ++it;
        } else {
            qCWarning(lcPlatform) << "hot key" << g.id << "could not be grabbed again after a keyboard mapping change";
            lost.append(g.id);
            it = m_grabs.erase(it);
        }
    }
    // Announced only after the loop: a slot that registers or unregisters hot keys changes
    // m_grabs, which would break the iteration.
    for (quint32 id : std::as_const(lost)) {
        Q_EMIT registrationLost(id);
    }
}

bool X11HotKeys::interceptKeyboard(QWindow* window, bool on)
{
    if (!window) {
        return false;
    }
    // Goes through Qt's window rather than m_x, so it does not depend on this object's connection.
    const bool done = window->setKeyboardGrabEnabled(on);
    if (!done && on) {
        qCWarning(lcPlatform) << "the keyboard could not be taken for recording a combination";
    }
    return done;
}

void X11HotKeys::handleKeyPress(std::uint8_t xKeyCode, std::uint16_t state, std::uint32_t time)
{
    // A release of key 38 at time 5000 followed by its press at 5000 is a repeat; a press at 5030
    // counts as new.
    if (xKeyCode == m_lastReleasedKey && time == m_lastReleaseTime) {
        qCDebug(lcPlatform) << "key repeat skipped";
        return;
    }
    // Drops the lock and button bits before comparing. Control, Shift and Num Lock give state 21;
    // with Alt on Mod1 and Super on Mod4 the filter is 77, and 21 & 77 = 5, the mask of the grab.
    const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_superMask;
    for (const Grab& g : std::as_const(m_grabs)) {
        if (g.xKeyCodes.contains(xKeyCode) && (state & relevant) == g.mask) {
            qCDebug(lcPlatform) << "hot key" << g.id << "read";
            Q_EMIT pressed(g.id);
            // One press reports one id, the first match. Leaving at once also means the list is
            // not walked further after a slot may have changed it.
            return;
        }
    }
}

template <>
std::shared_ptr<HotKeys> makeDefaultService<HotKeys>()
{
    if (useFakes()) {
        return std::make_shared<FakeHotKeys>();
    }
    return std::make_shared<X11HotKeys>();
}

} // namespace vq::platform

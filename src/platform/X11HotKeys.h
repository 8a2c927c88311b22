#pragma once

#include "platform/HotKeys.h"

#include <QList>

#include <cstdint>
#include <memory>

struct _XCBKeySymbols;

namespace vq::platform {

class XcbConnection;

// Hot keys on X11: each combination is a passive key grab on the root window, made for the
// four states of Caps Lock and Num Lock so the locks do not get in the way. The grabs live on
// a connection of their own, read through a socket notifier on the main thread. A grab the
// server refuses (another client holds the combination) is a refused registration.
class X11HotKeys final : public HotKeys {
    Q_OBJECT
public:
    X11HotKeys();
    ~X11HotKeys() override;

    bool registerHotKey(quint32 id, quint16 keyCode, quint32 modifiers) override;
    void unregisterAll() override;
    bool isKeyDown(quint16 keyCode) const override;
    bool interceptKeyboard(QWindow* window, bool on) override;

    bool connected() const;

private:
    struct Grab {
        quint32 id;
        quint16 keyCode;
        quint32 modifiers;
        QList<std::uint8_t> xKeyCodes;
        std::uint16_t mask;
    };

    QList<std::uint8_t> xKeyCodesFor(quint16 keyCode) const;
    std::uint16_t maskFor(quint32 modifiers) const;
    QList<std::uint16_t> lockVariants() const;
    bool grab(Grab& grab);
    void ungrab(const Grab& grab);
    void readModifierMasks();
    void readEvents();
    void regrabMovedKeys();
    void handleKeyPress(std::uint8_t xKeyCode, std::uint16_t state, std::uint32_t time);

    std::unique_ptr<XcbConnection> m_x;
    _XCBKeySymbols* m_symbols = nullptr;
    QList<Grab> m_grabs;
    std::uint16_t m_numLockMask = 0;
    std::uint16_t m_altMask = 0;
    std::uint16_t m_superMask = 0;
    // Auto-repeat shows as a release and a press with the same time stamp; both are skipped.
    std::uint8_t m_lastReleasedKey = 0;
    std::uint32_t m_lastReleaseTime = 0;
};

} // namespace vq::platform

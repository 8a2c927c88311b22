#pragma once

#include "platform/Pointer.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vq::platform {

class XcbConnection;

// The pointer through a connection of its own: QueryPointer for the position and buttons, raw
// motion and button events of XInput 2 on the root window for activity (observe-only, selected
// only while someone observes), the SHAPE extension's input region for click-through, XFixes
// notices of the XDND selection's owner for drags, and the EWMH state of the active window.
class XcbPointer final : public Pointer {
public:
    XcbPointer();
    ~XcbPointer() override;

    State state() override;
    bool canObserveActivity() const override { return m_xinputOpcode != 0; }
    std::unique_ptr<Observation> observeActivity(std::function<void()> handler) override;
    void setInputRegion(QWindow* window, const QList<QRect>& region) override;
    void clearInputRegion(QWindow* window) override;
    quint64 dragChangeCount() override;
    bool fullScreenInFront() override;
    bool isFrontmostUnderPointer(const QWindow* window) override;

private:
    std::uint32_t topLevelOf(std::uint32_t window);

    class HandlerObservation;
    void select(bool on);
    void readEvents(bool fromCaller = false);

    std::unique_ptr<XcbConnection> m_x;
    int m_xinputOpcode = 0;
    // XFixes reports each new owner of the XDND selection: every drag start takes it.
    int m_xfixesFirstEvent = -1;
    quint64 m_dragChanges = 0;
    std::uint32_t m_activeWindowAtom = 0;
    std::uint32_t m_stateAtom = 0;
    std::uint32_t m_fullScreenAtom = 0;
    bool m_hasShape = false;
    // The root's child that holds a window of ours (the window manager's frame, or the window).
    std::uint32_t m_topLevelFor = 0;
    std::uint32_t m_topLevel = 0;
    std::shared_ptr<std::map<int, std::function<void()>>> m_handlers;
    int m_nextHandler = 0;
};

} // namespace vq::platform

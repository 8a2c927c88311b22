#pragma once

#include "platform/Pointer.h"

#include <QHash>

#include <optional>

#include <map>

namespace vq::platform {

// The pointer is where the test puts it; activity is delivered when the test says so.
class FakePointer final : public Pointer {
public:
    State state() override
    {
        ++queries;
        return m_state;
    }
    bool canObserveActivity() const override { return observable; }
    std::unique_ptr<Observation> observeActivity(std::function<void()> handler) override;
    void setInputRegion(QWindow* window, const QList<QRect>& region) override { inputRegions[window] = region; }
    void clearInputRegion(QWindow* window) override { inputRegions.remove(window); }
    quint64 dragChangeCount() override { return dragChanges; }
    bool fullScreenInFront() override { return fullScreen; }
    bool isFrontmostUnderPointer(const QWindow*) override { return frontmost; }

    // Moves the pointer (no activity reported: call activity() for that, as the desktop would).
    void moveTo(QPointF location) { m_state.location = location; }
    void setButtons(bool leftDown, bool anyDown)
    {
        m_state.leftDown = leftDown;
        m_state.anyDown = anyDown || leftDown;
        m_state.buttonsKnown = true;
    }
    // Moves and reports the motion to every observer.
    void move(QPointF location)
    {
        moveTo(location);
        activity();
    }
    void activity();
    int observerCount() const { return int(m_handlers->size()); }

    // A program starting a drag: the count changes (the test also holds the button down).
    void startForeignDrag() { ++dragChanges; }

    bool observable = true;
    // Where the pointer goes, unreported, while an observation starts: a motion the desktop
    // delivers before it takes the watch.
    std::optional<QPointF> movesWhileObserving;
    quint64 dragChanges = 0;
    bool fullScreen = false;
    bool frontmost = true;
    int queries = 0;
    QHash<QWindow*, QList<QRect>> inputRegions;

private:
    State m_state;
    std::shared_ptr<std::map<int, std::function<void()>>> m_handlers =
        std::make_shared<std::map<int, std::function<void()>>>();
    int m_nextHandler = 0;
};

} // namespace vq::platform

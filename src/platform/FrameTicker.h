#pragma once

#include "platform/ClockTask.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace vq::platform {

// One timer for every animation on screen. Each subscriber steps at its own interval, on a grid
// counted from the moment the ticker started, so steps of different animations that fall on the
// same instant share one wake-up of the main thread (a 20 and a 15 a second animation wake it 30
// times a second together, not 35); a step is never moved off its own grid, so each animation's
// cadence stays as even as on a timer of its own. A late wake-up skips the steps it missed
// instead of running them in a burst. Runs on the clock service, so fake time drives it in tests.
// Main thread.
class FrameTicker {
public:
    // Holds a subscriber's place; cancelling or destroying it stops the steps.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { cancel(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void cancel();
        bool active() const { return m_ticker != nullptr; }

    private:
        friend class FrameTicker;
        Subscription(FrameTicker* ticker, quint64 id) : m_ticker(ticker), m_id(id) {}
        FrameTicker* m_ticker = nullptr;
        quint64 m_id = 0;
    };

    FrameTicker() = default;
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    // The program's ticker, shared by the animations that may run together.
    static FrameTicker& shared();

    // Calls step every interval seconds (first one interval from now, or at the ticker's next
    // grid point for that interval) until the subscription ends.
    [[nodiscard]] Subscription subscribe(double interval, std::function<void()> step);
    int subscriberCount() const { return static_cast<int>(m_subscribers.size()); }

private:
    struct Subscriber {
        quint64 id;
        double interval;
        double due; // the next step, on the grid epoch + k * interval
        std::function<void()> step;
    };

    void unsubscribe(quint64 id);
    double nextOnGrid(double interval, double after) const;
    void wake();
    void arm();

    std::vector<Subscriber> m_subscribers;
    double m_epoch = 0;
    quint64 m_nextId = 1;
    ClockTask m_timer;
};

} // namespace vq::platform

#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vq::shelf {

// Lets pool work that writes into a folder run only while the folder's owner lives. Work passed
// through run() does nothing once close() has been called, and close() returns only after the
// work already running has ended: nothing is written after the owner is gone (a late write would
// make the folder again). Copies share one gate; any thread may call run().
class BackgroundWorkGate {
public:
    BackgroundWorkGate();

    // Runs work now unless the gate is closed; false when it was skipped.
    bool run(const std::function<void()>& work) const;
    // Closes the gate for every copy and waits for the work in progress.
    void close() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        bool closed = false;
        int running = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace vq::shelf

#pragma once

#include <QList>

#include <mutex>
#include <vector>

namespace vq::foundation::png {

// Holds the threads of a parallel run to a core each while it lasts. The kernel places a woken
// helper beside the thread that woke it when that core looks no busier than the others, and
// then leaves two encoder threads taking turns on one core while another idles for milliseconds:
// on a four-core machine that made an encode a third longer. Only a run with a thread for every
// core the process may use is spread (with fewer, the kernel's choice of cores is the better
// one). Threads join from inside the run; the spread's end gives each its cores back.
class CoreSpread {
public:
    explicit CoreSpread(int threads);
    ~CoreSpread();
    CoreSpread(const CoreSpread&) = delete;
    CoreSpread& operator=(const CoreSpread&) = delete;

    // The calling thread takes a core of its own (the one it runs on when still free), once per
    // spread; nothing when the run is not spread or every core is taken.
    void join();

    bool spreads() const { return m_spreads; }

private:
    struct Held;

    const unsigned m_id; // tells one spread from the next to the threads that joined an earlier one
    bool m_spreads = false;
    std::mutex m_mutex; // guards the fields below
    QList<int> m_free; // cores not yet taken
    std::vector<Held> m_held;
};

} // namespace vq::foundation::png

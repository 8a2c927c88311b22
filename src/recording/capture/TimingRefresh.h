#pragma once

#include <optional>

namespace vq::recording {

// When a sound stream asks its server for fresh timing. Between asks the library dates each chunk
// from the last answer, the local clock and the samples taken, which is exact while the server's
// latency holds; asking costs a round trip to the server for every chunk. The latency moves when
// players come and go (a sink then mixes further ahead, by a quarter of a second when the first one
// starts), and sound then comes bunched, early or after a gap: such a chunk asks, so does every
// chunk for a while after an answer that moved, and one in every few otherwise.
class TimingRefresh {
public:
    explicit TimingRefresh(double chunkSeconds) : m_chunk(chunkSeconds) {}

    // For a chunk just read: waited, the read slept until sound came (none was there already);
    // sincePrevious, seconds since the previous chunk was read (none for the first).
    bool shouldAsk(bool waited, std::optional<double> sincePrevious);
    // After an ask: how far the answer lay from the timing dated without it (none: there was none).
    void answered(std::optional<double> moved);

private:
    static constexpr int kSteadyEvery = 10; // 200 ms of 20 ms chunks
    static constexpr int kUnsettledChunks = 25; // asks after an answer that moved
    static constexpr double kMoved = 0.002; // more than the answers' own jitter

    double m_chunk;
    int m_sinceAsk = 0;
    int m_unsettled = 0;
};

} // namespace vq::recording

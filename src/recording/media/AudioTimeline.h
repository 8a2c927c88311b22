#pragma once

#include <cstdint>
#include <optional>

namespace vq::recording {

// Where one chunk of captured sound goes on its track.
struct AudioPlacement {
    int64_t silence = 0; // samples of silence before the chunk (the sound came late or a chunk was lost)
    int skip = 0; // leading samples of the chunk left out (they lie before the track's end)
};

// Keeps a track's samples on the segment's clock: each chunk is stamped with the sample position
// at which it was captured (the first video frame is position 0). Sound before position 0 is cut,
// and the track follows the stamps whenever it strays from them by more than the tolerance; within
// it, chunks simply follow each other, so the jitter of the stamps never tears the sound.
class AudioTimeline {
public:
    explicit AudioTimeline(int64_t toleranceSamples) : m_tolerance(toleranceSamples) {}

    // stampedStart: the capture position of the chunk's first sample; none: right after the last.
    AudioPlacement place(std::optional<int64_t> stampedStart, int frames);
    // Samples placed so far, silence included.
    int64_t end() const { return m_end; }

private:
    int64_t m_tolerance;
    int64_t m_end = 0;
    bool m_stamped = false; // the first stamped chunk has set the position exactly
};

} // namespace vq::recording

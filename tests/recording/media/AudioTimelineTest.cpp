/*
 * Checks how chunks of sound are laid on one track by their stamps, counted in samples from the
 * first frame. For each chunk the timeline returns the silence to put before it and the samples to
 * drop from its front, and its end grows by silence + frames - skip.
 */
#include "recording/media/AudioTimeline.h"

#include <gtest/gtest.h>

#include <vector>

using vq::recording::AudioTimeline;

namespace {

struct Chunk {
    // Empty when the chunk carries no stamp; it then starts at the current end.
    std::optional<int64_t> stamp;
    int frames;
    int64_t silence; // expected
    int skip; // expected
};

struct TimelineCase {
    const char* name;
    std::vector<Chunk> chunks;
    int64_t end;
};

} // namespace

TEST(AudioTimeline, PlacesChunksOnTheirStamps)
{
    // Tolerance 480 samples (10 ms at 48 kHz).
    const std::vector<TimelineCase> cases = {
        {"unstamped chunks follow each other", {{{}, 960, 0, 0}, {{}, 960, 0, 0}}, 1920},
        {"sound from before the first frame is cut", {{-300, 960, 0, 300}, {660, 960, 0, 0}}, 1620},
        {"a chunk wholly before the first frame places nothing",
         {{-2000, 960, 0, 960}, {-1040, 960, 0, 960}, {-80, 960, 0, 80}},
         880},
        {"late sound starts after silence", {{4800, 960, 4800, 0}}, 5760},
        {"jitter within the tolerance never tears the sound",
         {{0, 960, 0, 0}, {1300, 960, 0, 0}, {2300, 960, 0, 0}, {2500, 960, 0, 0}},
         3840},
        {"a lost chunk is filled with silence", {{0, 960, 0, 0}, {1920, 960, 960, 0}}, 2880},
        {"a track running ahead drops what overlaps", {{0, 960, 0, 0}, {300, 960, 0, 660}}, 1260},
        {"an unstamped chunk after stamped ones follows on", {{100, 960, 100, 0}, {{}, 960, 0, 0}}, 2020},
    };
    for (const TimelineCase& c : cases) {
        // With the end at 960, stamp 1300 is 340 late, within 480, so the chunk just follows on.
        // Stamp 300 overlaps by 660, so 660 samples are dropped and the end becomes 1260. Before
        // anything is placed the tolerance does not apply: stamp 100 gives 100 of silence.
        AudioTimeline timeline(480);
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const Chunk& chunk = c.chunks[i];
            const auto placement = timeline.place(chunk.stamp, chunk.frames);
            EXPECT_EQ(placement.silence, chunk.silence) << c.name << ", chunk " << i;
            EXPECT_EQ(placement.skip, chunk.skip) << c.name << ", chunk " << i;
        }
        EXPECT_EQ(timeline.end(), c.end) << c.name;
    }
}

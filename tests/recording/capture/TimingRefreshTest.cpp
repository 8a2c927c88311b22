/*
 * Checks when a capture loop should ask for fresh timing instead of trusting the steady flow of
 * chunks. Each chunk goes through shouldAsk, and after a question the result is handed to
 * answered, which decides how eagerly the next chunks ask.
 */
#include "recording/capture/TimingRefresh.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using vq::recording::TimingRefresh;

namespace {

constexpr double kChunk = 0.020;

// Chunks that came one a chunk's length apart, each after a wait: how many of them asked.
int asksOverSteadyChunks(TimingRefresh& refresh, int chunks)
{
    int asks = 0;
    for (int i = 0; i < chunks; ++i) {
        if (refresh.shouldAsk(true, kChunk)) {
            ++asks;
            refresh.answered(0.0);
        }
    }
    return asks;
}

} // namespace

TEST(TimingRefresh, SteadySoundAsksOnceInTenChunks)
{
    TimingRefresh refresh(kChunk);
    ASSERT_TRUE(refresh.shouldAsk(true, std::nullopt)); // the first chunk
    refresh.answered(0.0);
    // The first chunk has already asked, so the count starts afresh and 100 steady chunks ask 100
    // / 10 times.
    EXPECT_EQ(asksOverSteadyChunks(refresh, 100), 10);
}

TEST(TimingRefresh, SoundThatComesIrregularlyAsks)
{
    struct Case {
        const char* name;
        bool waited;
        std::optional<double> sincePrevious;
    };
    const std::vector<Case> cases = {
        {"the first chunk", true, std::nullopt},
        {"already there: bunched, or the thread was held off", false, kChunk},
        {"after a gap", true, 2.0 * kChunk},
        {"early", true, 0.3 * kChunk},
    };
    for (const Case& c : cases) {
        TimingRefresh refresh(kChunk);
        // Uses up the question of the first chunk, so that the next one can only come from the
        // case itself.
        refresh.shouldAsk(true, std::nullopt);
        refresh.answered(0.0);
        EXPECT_TRUE(refresh.shouldAsk(c.waited, c.sincePrevious)) << c.name;
        // The question just before got no answer, yet a steady chunk does not repeat it.
        EXPECT_FALSE(refresh.shouldAsk(true, kChunk)) << c.name << ": a steady chunk after it";
    }
}

TEST(TimingRefresh, AnAnswerThatMovedMakesEveryChunkAskForHalfASecond)
{
    // A move forward, a move back and an empty answer must all count as moved.
    for (const std::optional<double> moved :
         {std::optional<double>(0.25), std::optional<double>(-0.004), std::optional<double>()}) {
        TimingRefresh refresh(kChunk);
        refresh.shouldAsk(true, std::nullopt);
        refresh.answered(moved);
        int asked = 0;
        // The limit of 100 ends the loop if the asking never stops.
        while (asked < 100 && refresh.shouldAsk(true, kChunk)) {
            ++asked;
            refresh.answered(0.0);
        }
        // 25 chunks of 0.020 s make the half second; answers of 0.0 do not cut it short.
        EXPECT_EQ(asked, 25) << (moved ? *moved : -1.0);
        EXPECT_EQ(asksOverSteadyChunks(refresh, 100), 10);
    }
    TimingRefresh jitter(kChunk);
    jitter.shouldAsk(true, std::nullopt);
    jitter.answered(0.001); // within the answers' jitter
    EXPECT_FALSE(jitter.shouldAsk(true, kChunk));
}

// The program reaches FFmpeg's utility library through stubs that open it on the first call of
// each function (cmake/LazyLibraries.cmake). A first call goes through the look-up, which must
// hand the function every argument as the caller passed it; a later call jumps straight there.
extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Each call twice: the first through the look-up, the second through the filled slot.
TEST(LazyLibrary, CallsKeepTheirArgumentsOnTheFirstCallAndAfter)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first call" : "later call");
        // A variadic call with doubles: the count of vector registers rides in %al.
        char text[64] = "";
        av_strlcatf(text, sizeof text, "%d %s %.2f %.1f", 7, "x", 1.25, -2.5);
        EXPECT_STREQ(text, "7 x 1.25 -2.5");
        // Small structures by value, in integer registers.
        EXPECT_EQ(av_rescale_q(90000, AVRational{1, 90000}, AVRational{1, 1000}), 1000);
        // A double in a vector register, a result structure.
        const AVRational q = av_d2q(0.75, 100);
        EXPECT_EQ(q.num, 3);
        EXPECT_EQ(q.den, 4);
        // Seven arguments: the last one on the stack.
        std::array<std::uint8_t, 4 * 4 * 4> pixels{};
        std::uint8_t* planes[4] = {};
        int lines[4] = {};
        EXPECT_EQ(av_image_fill_arrays(planes, lines, pixels.data(), AV_PIX_FMT_RGBA, 4, 4, 1), 64);
        EXPECT_EQ(planes[0], pixels.data());
        EXPECT_EQ(lines[0], 16);
    }
}

} // namespace

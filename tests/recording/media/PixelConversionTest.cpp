#include "recording/media/PixelConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using vq::recording::convertBGRXToI420;
using vq::recording::PixelLoops;
using vq::recording::pixelLoopsSupported;

namespace {

struct Planes {
    std::vector<uint8_t> y, u, v;
};

// The conversion libswscale makes by default, for comparison.
Planes swscaleReference(const std::vector<uint8_t>& bgrx, int width, int height)
{
    Planes out{std::vector<uint8_t>(size_t(width) * height), std::vector<uint8_t>(size_t(width) * height / 4),
               std::vector<uint8_t>(size_t(width) * height / 4)};
    SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUV420P,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* source[1] = {bgrx.data()};
    const int sourceStride[1] = {width * 4};
    uint8_t* planes[3] = {out.y.data(), out.u.data(), out.v.data()};
    const int strides[3] = {width, width / 2, width / 2};
    sws_scale(context, source, sourceStride, 0, height, planes, strides);
    sws_freeContext(context);
    return out;
}

// The largest difference of a plane; chroma samples on the edges of the flat colour blocks are
// left out (there the two filters mix neighbouring blocks differently).
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, bool chroma)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        const int blockEdge = chroma ? 4 : 8;
        const bool edge = chroma
            && (x < 18
                && (x % blockEdge == 0 || x % blockEdge == blockEdge - 1 || y % blockEdge == 0
                    || y % blockEdge == blockEdge - 1 || x >= 15));
        if (!edge) {
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        }
    }
    return worst;
}

} // namespace

TEST(PixelConversion, MatchesLibswscaleOnColoursAndGradients)
{
    const int width = 96, height = 64;
    std::vector<uint8_t> bgrx(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bgrx[(size_t(y) * width + x) * 4];
            if (x < 32) { // flat primaries, black and white in 2x2 blocks
                static const uint8_t colours[6][3] = {{0, 0, 255}, {0, 255, 0},     {255, 0, 0},
                                                      {0, 0, 0},   {255, 255, 255}, {40, 120, 200}};
                const auto& c = colours[(y / 8 + x / 8) % 6];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else { // smooth gradients
                p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 3), p[2] = uint8_t(255 - x - y);
            }
            p[3] = uint8_t(x * 37); // the unused byte changes nothing
        }
    }
    Planes ours{std::vector<uint8_t>(size_t(width) * height), std::vector<uint8_t>(size_t(width) * height / 4),
                std::vector<uint8_t>(size_t(width) * height / 4)};
    // In two bands, as threads would.
    for (auto [first, end] : {std::pair{0, 30}, std::pair{30, height}}) {
        convertBGRXToI420(bgrx.data(), width * 4, width, first, end, ours.y.data(), width, ours.u.data(), width / 2,
                          ours.v.data(), width / 2);
    }
    const Planes reference = swscaleReference(bgrx, width, height);
    EXPECT_LE(largestDifference(ours.y, reference.y, width, false), 1);
    EXPECT_LE(largestDifference(ours.u, reference.u, width / 2, true), 3);
    EXPECT_LE(largestDifference(ours.v, reference.v, width / 2, true), 3);
    // Limited range: black and white at 16 and 235.
    EXPECT_EQ(ours.y[size_t(24) * width + 0], 16); // row 24, column 0: colour index 3 (black)
    EXPECT_EQ(ours.y[size_t(32) * width + 0], 235);
}

TEST(PixelConversion, WideLoopsMatchThePlainLoopsAtEveryWidth)
{
    // Random pixels at widths around the 32-pixel step, with padded rows: every wide path the
    // processor runs and the plain loops must give the same bytes, and nothing outside the picture
    // may be written. Pixels at the extremes of each channel test the wide paths' sums at their ends.
    std::srand(7);
    for (const PixelLoops loops : {PixelLoops::avx2, PixelLoops::avx512}) {
        if (!pixelLoopsSupported(loops)) {
            std::printf("loops %d not run: the processor lacks them\n", int(loops));
            continue;
        }
        for (const int width : {2, 30, 32, 34, 64, 94, 2560}) {
            const int height = 6, stride = width * 4 + 12, yStride = width + 5, cStride = width / 2 + 3;
            std::vector<uint8_t> bgrx(size_t(stride) * height);
            for (size_t i = 0; i < bgrx.size(); ++i) {
                const int pick = std::rand();
                bgrx[i] = i < bgrx.size() / 3 ? uint8_t(pick % 2 ? 255 : 0) : uint8_t(pick);
            }
            Planes wide{std::vector<uint8_t>(size_t(yStride) * height, 0xAB),
                        std::vector<uint8_t>(size_t(cStride) * height / 2, 0xAB),
                        std::vector<uint8_t>(size_t(cStride) * height / 2, 0xAB)};
            Planes plain = wide;
            convertBGRXToI420(bgrx.data(), stride, width, 0, height, wide.y.data(), yStride, wide.u.data(), cStride,
                              wide.v.data(), cStride, loops);
            convertBGRXToI420(bgrx.data(), stride, width, 0, height, plain.y.data(), yStride, plain.u.data(), cStride,
                              plain.v.data(), cStride, PixelLoops::plain);
            EXPECT_EQ(wide.y, plain.y) << int(loops) << " " << width;
            EXPECT_EQ(wide.u, plain.u) << int(loops) << " " << width;
            EXPECT_EQ(wide.v, plain.v) << int(loops) << " " << width;
            EXPECT_EQ(wide.y[size_t(yStride) - 1], 0xAB) << width;
            EXPECT_EQ(wide.u[size_t(cStride) - 1], 0xAB) << width;
        }
    }
}

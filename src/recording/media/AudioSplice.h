#pragma once

#include <cstdint>
#include <vector>

struct AVCodecParameters;
struct AVPacket;
struct AVRational;

namespace vq::recording {

// The sound across a join of two segments. Each segment's encoder started afresh, so its first
// packet holds only the rising half of a fade-in that its own priming packet completes: copied
// after another segment's sound, it decodes as a drop to near silence. Around the join the sound
// is therefore decoded and encoded once more as one stream, replacing a few packets on each side;
// where the new packets meet the copied ones both encode the same sound, so the decoder's
// overlap of the two stays whole. Nothing else is encoded again.
class AudioSplice {
public:
    static constexpr int kBefore = 3; // packets of the earlier segment it takes
    static constexpr int kAfter = 4; // packets of the later one after its priming packet
    static constexpr int kFrameSize = 1024; // samples in every packet, as decoders hand them out

    // True for a track the splice can take: AAC, in a time base of 1 / sample rate.
    static bool wholeFrames(const AVCodecParameters* parameters, AVRational timeBase);

    // before: the earlier segment's last kBefore packets; after: the later segment's priming packet
    // and its first kAfter packets; all in the joined track's time base and timeline. soundEnd is
    // where the earlier segment's sound ends (its picture's end), join where the later segment
    // starts: the end of before's last packet when the joiner held the picture to it, and the
    // sound between the two is the earlier one's last samples played backwards, so that it neither
    // breaks off nor changes. Returns the packets that replace before[1 ..] and
    // after[0 .. kAfter - 2]: the caller writes before[0], them, and then after[kAfter - 1 ..].
    // Throws PlatformError; the packets given stay the caller's.
    static std::vector<AVPacket*> splice(const AVCodecParameters* parameters, AVRational timeBase,
                                         const std::vector<AVPacket*>& before, const std::vector<AVPacket*>& after,
                                         int64_t soundEnd, int64_t join);
};

} // namespace vq::recording

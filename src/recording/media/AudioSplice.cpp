/*
 * Rebuilds the sound around a join by decoding a few packets on either side, laying the samples
 * end to end and encoding them as one AAC stream. splice runs the whole path: decode fills one
 * sample buffer per segment, a third takes both stretches with the mirrored gap between them, and
 * the new packets are shifted back onto the track's timeline. wholeFrames tests what that
 * arithmetic rests on. No state outlives a call.
 */
#include "recording/media/AudioSplice.h"

#include "recording/media/AvError.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

namespace vq::recording {

namespace {

struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

Codec openDecoder(const AVCodecParameters* parameters)
{
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        throw avError(QStringLiteral("sound decoder"), AVERROR_DECODER_NOT_FOUND);
    }
    Codec decoder(avcodec_alloc_context3(codec));
    // Must come before opening: it copies the stream's extradata, which the AAC decoder reads when
    // it is opened.
    avCheck(avcodec_parameters_to_context(decoder.get(), parameters), QStringLiteral("sound decoder"));
    avCheck(avcodec_open2(decoder.get(), codec, nullptr), QStringLiteral("sound decoder"));
    return decoder;
}

// Decodes the packets in turn; the samples of each frame are appended to fifo, after the first
// skipFrames frames.
void decode(AVCodecContext* decoder, const std::vector<AVPacket*>& packets, AVAudioFifo* fifo, int skipFrames)
{
    Frame frame(av_frame_alloc());
    int frames = 0;
    for (AVPacket* source : packets) {
        // A clone, because its side data is stripped next and the caller's packet must keep its
        // own.
        AVPacket* packet = av_packet_clone(source);
        // Decoded as they are: the decoder's own trimming would shift the samples.
        av_packet_free_side_data(packet);
        const int sent = avcodec_send_packet(decoder, packet);
        av_packet_free(&packet);
        avCheck(sent, QStringLiteral("sound decoder"));
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            // Counts frames over all packets, not within one: with skipFrames 1 and a 1024-sample
            // frame per packet, three packets leave 2048 samples in fifo.
            if (frames++ >= skipFrames) {
                avCheck(av_audio_fifo_write(fifo, reinterpret_cast<void**>(frame->extended_data), frame->nb_samples),
                        QStringLiteral("sound buffer"));
            }
            av_frame_unref(frame.get());
        }
    }
}

} // namespace

// With a time base of 1 / sample rate, pts differences are sample counts, which splice uses as
// buffer lengths: at 48000 Hz, 1/48000 passes and 1/90000 does not.
bool AudioSplice::wholeFrames(const AVCodecParameters* parameters, AVRational timeBase)
{
    return parameters->codec_id == AV_CODEC_ID_AAC && timeBase.num == 1 && timeBase.den == parameters->sample_rate;
}

std::vector<AVPacket*> AudioSplice::splice(const AVCodecParameters* parameters, AVRational timeBase,
                                           const std::vector<AVPacket*>& before, const std::vector<AVPacket*>& after,
                                           int64_t soundEnd, int64_t join)
{
    // The counts are tested first because before[1] and after[kAfter - 1] are indexed below. The
    // gap from soundEnd to join may be 0 to 1023 samples.
    if (int(before.size()) != kBefore || int(after.size()) != kAfter + 1 || !wholeFrames(parameters, timeBase)
        || join < soundEnd || join - soundEnd >= kFrameSize) {
        throw avError(QStringLiteral("sound splice"), AVERROR(EINVAL));
    }
    const int frameSize = kFrameSize;
    const AVSampleFormat format = AV_SAMPLE_FMT_FLTP;
    const int channels = parameters->ch_layout.nb_channels;
    std::unique_ptr<AVAudioFifo, FifoDeleter> earlier(av_audio_fifo_alloc(format, channels, frameSize * kBefore));
    std::unique_ptr<AVAudioFifo, FifoDeleter> later(av_audio_fifo_alloc(format, channels, frameSize * (kAfter + 1)));
    if (!earlier || !later) {
        throw avError(QStringLiteral("sound buffer"), AVERROR(ENOMEM));
    }
    // The earlier segment's first packet here only primes the decoder; the later one's priming
    // packet decodes to its encoder's padding.
    {
        // Each segment gets its own decoder: AAC overlaps a frame with the one before it, so state
        // left by one segment would spoil the start of the other.
        Codec decoder = openDecoder(parameters);
        decode(decoder.get(), before, earlier.get(), 1);
    }
    {
        Codec decoder = openDecoder(parameters);
        decode(decoder.get(), after, later.get(), 1);
    }
    // The stream to encode: from the second packet here up to the earlier sound's end, its last
    // samples backwards up to the join, then the later segment's start. Its packets replace the
    // copied ones from the second packet before the join up to the later segment's third one, and
    // run on into its fourth so that their last one is whole.
    const int64_t start = before[1]->pts;
    const int64_t end = after[kAfter - 1]->pts;
    // With start 10000, soundEnd 11500 and join 11600 this is 1500 samples, and held is 100.
    const int earlierSamples = int(std::clamp<int64_t>(soundEnd - start, 0, av_audio_fifo_size(earlier.get())));
    const int held = int(join - soundEnd);
    // At least one frame of earlier sound, while held stays below a frame, keeps the mirrored copy
    // below from reaching before the buffer's start.
    if (earlierSamples < frameSize || av_audio_fifo_size(later.get()) < frameSize * kAfter) {
        throw avError(QStringLiteral("sound splice"), AVERROR(EINVAL));
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        throw avError(QStringLiteral("sound encoder"), AVERROR_ENCODER_NOT_FOUND);
    }
    Codec encoder(avcodec_alloc_context3(codec));
    encoder->sample_fmt = format;
    encoder->sample_rate = parameters->sample_rate;
    avCheck(av_channel_layout_copy(&encoder->ch_layout, &parameters->ch_layout), QStringLiteral("sound encoder"));
    encoder->bit_rate = parameters->bit_rate > 0 ? parameters->bit_rate : 128000;
    encoder->time_base = timeBase;
    avCheck(avcodec_open2(encoder.get(), codec, nullptr), QStringLiteral("sound encoder"));

    // Samples per channel: 1500 + 100 + 4096 = 5696 in the example above.
    const int total = earlierSamples + held + frameSize * kAfter;
    std::unique_ptr<AVAudioFifo, FifoDeleter> input(av_audio_fifo_alloc(format, channels, total));
    if (!input) {
        throw avError(QStringLiteral("sound buffer"), AVERROR(ENOMEM));
    }
    std::vector<float> planes(size_t(total) * size_t(channels));
    std::vector<void*> pointers(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        pointers[size_t(c)] = planes.data() + size_t(c) * size_t(total);
    }
    av_audio_fifo_read(earlier.get(), pointers.data(), earlierSamples);
    for (int c = 0; c < channels; ++c) {
        float* plane = static_cast<float*>(pointers[size_t(c)]);
        // Samples 1400 to 1499 land reversed at 1500 to 1599, so the sound goes on from its last
        // value without a jump. With held 0 nothing is copied.
        std::reverse_copy(plane + earlierSamples - held, plane + earlierSamples, plane + earlierSamples);
    }
    // Has to be stored before the next read, which overwrites the planes from their start.
    av_audio_fifo_write(input.get(), pointers.data(), earlierSamples + held);
    av_audio_fifo_read(later.get(), pointers.data(), frameSize * kAfter);
    av_audio_fifo_write(input.get(), pointers.data(), frameSize * kAfter);

    std::vector<AVPacket*> result;
    // Sends one frame, or null to start the flush, then takes packets until the encoder wants more
    // input (EAGAIN) or has none left (EOF).
    auto collect = [&](AVFrame* frame) {
        avCheck(avcodec_send_frame(encoder.get(), frame), QStringLiteral("sound encoder"));
        for (;;) {
            AVPacket* packet = av_packet_alloc();
            const int received = avcodec_receive_packet(encoder.get(), packet);
            if (received < 0) {
                av_packet_free(&packet);
                if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                    return;
                }
                throw avError(QStringLiteral("sound encoder"), received);
            }
            packet->pts += start;
            packet->dts += start;
            // Drops the encoder's own priming, whose pts lies before start, and whatever begins at
            // or after end, where the copied packets take over.
            if (packet->pts < start || packet->pts >= end) {
                av_packet_free(&packet);
                continue;
            }
            // The last packet may reach past end and is cut to meet it: with start 10000 and end
            // 13648, the packet at 13072 gets 576.
            packet->duration = std::min<int64_t>(frameSize, end - packet->pts);
            result.push_back(packet);
        }
    };
    // result holds plain pointers, so packets already collected must be freed by hand when a later
    // step throws.
    try {
        Frame frame(av_frame_alloc());
        for (int64_t done = 0; av_audio_fifo_size(input.get()) > 0;) {
            const int count = std::min(frameSize, av_audio_fifo_size(input.get()));
            // Lets go of the previous buffer, which the encoder may still hold, and resets the
            // fields, so they are set anew for each frame.
            av_frame_unref(frame.get());
            frame->nb_samples = count;
            frame->format = format;
            frame->sample_rate = encoder->sample_rate;
            avCheck(av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout), QStringLiteral("sound frame"));
            avCheck(av_frame_get_buffer(frame.get(), 0), QStringLiteral("sound frame"));
            av_audio_fifo_read(input.get(), reinterpret_cast<void**>(frame->data), count);
            frame->pts = done;
            done += count;
            collect(frame.get());
        }
        // Without this flush the packets the encoder still holds back would be lost.
        collect(nullptr);
    } catch (...) {
        for (AVPacket*& packet : result) {
            av_packet_free(&packet);
        }
        throw;
    }
    // The packets are now the caller's to free.
    return result;
}

} // namespace vq::recording

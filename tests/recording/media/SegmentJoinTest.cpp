#include "RecordingFixture.h"

#include "recording/media/SegmentJoin.h"
#include "recording/media/SegmentWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace vq;
using namespace vq::recording;

namespace cued {

constexpr int kRate = 48000;
constexpr int kFps = 30;
constexpr int kCueFrame = 9; // 0.3 s into each segment
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A segment as the recorder writes it: dark frames but one white one at the cue, and on every
// track silence but a loud 1 kHz burst from the same moment, captured a little before the first
// frame and a little after the last in stamped 20 ms chunks.
void writeCuedSegment(const QString& path, int frames, int tracks)
{
    auto writer = test::openTestSegment(path, kWidth, kHeight, kFps, tracks);
    for (int f = 0; f < frames; ++f) {
        const std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, f == kCueFrame ? 255 : 20);
        writer->writeVideo(pixels.data(), kWidth * 4, kWidth, kHeight, f);
    }
    constexpr int kChunk = 960;
    const int64_t cue = int64_t(kCueFrame) * kRate / kFps;
    std::vector<int16_t> chunk(size_t(kChunk) * 2);
    for (int64_t start = -3 * kChunk; start < int64_t(frames) * kRate / kFps + 3 * kChunk; start += kChunk) {
        for (int i = 0; i < kChunk; ++i) {
            const int64_t n = start + i - cue;
            const bool burst = n >= 0 && n < kRate / 20;
            const auto v = int16_t(burst ? 0.8 * 32767 * std::sin(2 * M_PI * 1000 * double(n) / kRate) : 0);
            chunk[size_t(2 * i)] = chunk[size_t(2 * i + 1)] = v;
        }
        for (int t = 0; t < tracks; ++t) {
            writer->writeAudio(t, chunk.data(), kChunk, double(start) / kRate);
        }
    }
    writer->finish();
}

struct Played {
    std::vector<double> flashes; // when each white frame is shown, in seconds
    std::vector<std::vector<double>> bursts; // per track, when each burst is heard
    std::vector<std::vector<int64_t>> durations; // per track, each sound packet's duration
};

template <typename T, void (*Free)(T**)>
struct Owned {
    T* p = nullptr;
    ~Owned() { Free(&p); }
};

// Plays the file as a player does: libavformat applies the index's edits (the encoder's priming
// is skipped), each frame is shown at its time stamp, and each track's samples follow each other
// from its first frame's time stamp on.
Played play(const QString& path)
{
    Played played;
    Owned<AVFormatContext, avformat_close_input> format;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&format.p, name.constData(), nullptr, nullptr) < 0
        || avformat_find_stream_info(format.p, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return played;
    }
    std::vector<std::unique_ptr<Owned<AVCodecContext, avcodec_free_context>>> decoders(format.p->nb_streams);
    std::vector<int> track(format.p->nb_streams, -1);
    std::vector<std::vector<float>> samples;
    std::vector<double> firstTime;
    for (unsigned i = 0; i < format.p->nb_streams; ++i) {
        const AVCodecParameters* parameters = format.p->streams[i]->codecpar;
        decoders[i] = std::make_unique<Owned<AVCodecContext, avcodec_free_context>>();
        decoders[i]->p = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
        avcodec_parameters_to_context(decoders[i]->p, parameters);
        decoders[i]->p->pkt_timebase = format.p->streams[i]->time_base;
        if (avcodec_open2(decoders[i]->p, nullptr, nullptr) < 0) {
            ADD_FAILURE() << "no decoder for stream " << i;
            return played;
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            track[i] = int(samples.size());
            samples.emplace_back();
            firstTime.push_back(NAN);
            played.durations.emplace_back();
        }
    }
    Owned<AVPacket, av_packet_free> packet{av_packet_alloc()};
    Owned<AVFrame, av_frame_free> frame{av_frame_alloc()};
    bool lit = false;
    auto receive = [&](unsigned stream) {
        while (avcodec_receive_frame(decoders[stream]->p, frame.p) >= 0) {
            const double time = double(frame.p->best_effort_timestamp) * av_q2d(format.p->streams[stream]->time_base);
            if (track[stream] < 0) {
                double sum = 0;
                for (int y = 0; y < frame.p->height; ++y) {
                    for (int x = 0; x < frame.p->width; ++x) {
                        sum += frame.p->data[0][y * frame.p->linesize[0] + x];
                    }
                }
                const bool white = sum / (frame.p->width * frame.p->height) > 128;
                if (white && !lit) {
                    played.flashes.push_back(time);
                }
                lit = white;
            } else {
                const auto t = size_t(track[stream]);
                if (std::isnan(firstTime[t])) {
                    firstTime[t] = time;
                }
                const auto* left = reinterpret_cast<const float*>(frame.p->extended_data[0]);
                samples[t].insert(samples[t].end(), left, left + frame.p->nb_samples);
            }
            av_frame_unref(frame.p);
        }
    };
    while (av_read_frame(format.p, packet.p) >= 0) {
        const auto stream = unsigned(packet.p->stream_index);
        if (track[stream] >= 0) {
            played.durations[size_t(track[stream])].push_back(packet.p->duration);
        }
        if (avcodec_send_packet(decoders[stream]->p, packet.p) >= 0) {
            receive(stream);
        }
        av_packet_unref(packet.p);
    }
    for (unsigned i = 0; i < format.p->nb_streams; ++i) {
        avcodec_send_packet(decoders[i]->p, nullptr);
        receive(i);
    }
    // A burst begins where the sound first passes half its level, a fifth of a second or more
    // after it last did.
    for (size_t t = 0; t < samples.size(); ++t) {
        played.bursts.emplace_back();
        for (size_t i = 0, since = kRate; i < samples[t].size(); ++i, ++since) {
            if (std::abs(samples[t][i]) > 0.4f) {
                if (since >= size_t(kRate / 5)) {
                    played.bursts[t].push_back(firstTime[t] + double(i) / kRate);
                }
                since = 0;
            }
        }
    }
    return played;
}

} // namespace cued

// Each resume starts a new segment whose sound encoder starts afresh; joined, every segment's sound
// must still be heard with its picture, as players decode it: sample after sample.
TEST(SegmentJoin, EverySegmentsSoundPlaysWithItsPicture)
{
    // Segment lengths whose joins fall at different places inside the sound's 1024-sample frames.
    const std::vector<int> lengths{31, 37, 29, 43, 35, 40};
    for (const int resumes : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << resumes << " resumes");
        QTemporaryDir dir;
        QStringList segments;
        for (int s = 0; s <= resumes; ++s) {
            segments << dir.filePath(QStringLiteral("segment_%1.mp4").arg(s));
            cued::writeCuedSegment(segments.back(), lengths[size_t(s)], 2);
        }
        const QString out = dir.filePath("Recording.mp4");
        const JoinResult joined = copySegments(segments, out);
        EXPECT_EQ(joined.appended, resumes + 1);
        EXPECT_EQ(test::playErrors(out).toStdString(), "");

        const cued::Played played = cued::play(out);
        ASSERT_EQ(played.flashes.size(), size_t(resumes + 1));
        ASSERT_EQ(played.bursts.size(), 2u);
        for (size_t t = 0; t < 2; ++t) {
            ASSERT_EQ(played.bursts[t].size(), played.flashes.size()) << "track " << t;
            for (size_t s = 0; s < played.flashes.size(); ++s) {
                EXPECT_NEAR(played.bursts[t][s], played.flashes[s], 0.002) << "track " << t << ", segment " << s;
            }
            // Decoders hand out 1024 samples for every packet: one marked shorter would move
            // everything after it.
            const std::vector<int64_t>& durations = played.durations[t];
            for (size_t i = 0; i + 1 < durations.size(); ++i) {
                EXPECT_EQ(durations[i], 1024) << "track " << t << ", packet " << i << " of " << durations.size();
            }
        }
        // Each cue is also where its segment puts it: the picture before a resume is held at most
        // until the sound's next whole frame.
        double start = 0;
        for (int s = 0; s <= resumes; ++s) {
            EXPECT_GE(played.flashes[size_t(s)], start + 0.3 - 0.0005) << "segment " << s;
            EXPECT_LE(played.flashes[size_t(s)], start + 0.3 + s * 1024.0 / cued::kRate) << "segment " << s;
            start += double(lengths[size_t(s)]) / cued::kFps;
        }
        EXPECT_GE(joined.seconds, start - 0.0005);
        EXPECT_LE(joined.seconds, start + resumes * 1024.0 / cued::kRate);
    }
}

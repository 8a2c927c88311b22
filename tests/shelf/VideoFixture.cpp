/*
 * Builds small media files through FFmpeg for tests that need a real movie. The video goes through
 * an encoder whose packets are drained into the muxer after each frame, while the audio is raw PCM
 * and is muxed without one. Both writers go through the container's order of header, packets and
 * trailer, and carry a single ok flag along so that a failed step skips the later writes but still
 * reaches the cleanup.
 */
#include "VideoFixture.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cstring>

namespace vq::shelf::test {

namespace {

// Sends one frame and writes whatever packets the encoder has ready, which may be none or several.
// A null frame puts the encoder into draining, after which it hands out its delayed packets.
bool writePacket(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        // Both are normal ends: EAGAIN means the encoder wants another frame, EOF that it is fully
        // drained.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
            break;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        // The encoder counts in 1/fps, but the muxer may have chosen another stream time base when
        // writing the header. At 25 fps, timestamp 5 becomes 2560 in a base of 1/12800.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The write stands before "&& ok" so that it still runs after an earlier packet failed.
        ok = av_interleaved_write_frame(format, packet) >= 0 && ok;
    }
    av_packet_free(&packet);
    return ok;
}

} // namespace

bool writeTestVideo(const QString& path, int width, int height, int frames, int fps, int rotation)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", name.constData()) < 0) {
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->gop_size = 10;
    codec->bit_rate = 400'000;
    // Such a container keeps the codec headers once, outside the packets. The flag has to be set
    // before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    bool ok =
        avcodec_open2(codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
    // The matrix is nine 32-bit values and has to be attached before the header is written. The
    // pixels themselves are not turned.
    if (ok && rotation != 0) {
        auto* matrix =
            reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        av_display_rotation_set(matrix, rotation); // a clockwise turn for display
    }
    ok = ok && avio_open(&format->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the previous frame's buffer, so drawing into
        // it needs a writable copy.
        ok = av_frame_make_writable(frame) >= 0;
        // Frame 0 is 0, frame 5 is 100, and from frame 13 on (260) the level stays at 255.
        const int grey = std::min(255, 20 * i);
        for (int y = 0; y < height; ++y) {
            // Rows are linesize bytes apart, which can be more than width because of padding.
            std::memset(frame->data[0] + y * frame->linesize[0], grey, width);
        }
        // The chroma planes are half as wide and high in YUV420P, and 128 is neutral, so the
        // picture stays grey.
        for (int y = 0; y < height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 128, width / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], 128, width / 2);
        }
        // A red square in the top-left corner: Y 81, U 90, V 240.
        const int side = std::max(4, std::min(width, height) / 4) & ~1;
        // The side is even so that side / 2 chroma samples cover it exactly: 100x60 gives 15,
        // rounded down to 14.
        for (int y = 0; y < side; ++y) {
            std::memset(frame->data[0] + y * frame->linesize[0], 81, side);
        }
        for (int y = 0; y < side / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 90, side / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], 240, side / 2);
        }
        frame->pts = i;
        ok = writePacket(format, codec, stream, frame);
    }
    // Flushes the packets the encoder still holds, which must be in the file before the trailer.
    ok = ok && writePacket(format, codec, stream, nullptr);
    ok = ok && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // Freeing the format context does not close the file, and pb is still null if an earlier step
    // failed.
    if (format->pb) {
        avio_closep(&format->pb);
    }
    avformat_free_context(format);
    return ok;
}

bool writeAudioOnlyMovie(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mov", name.constData()) < 0) {
        return false;
    }
    AVStream* stream = avformat_new_stream(format, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = 8000;
    stream->codecpar->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 2;
    stream->time_base = AVRational{1, 8000};
    bool ok =
        avio_open(&format->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    // Ten packets of 800 silent samples, two bytes each, make 1600 bytes per packet and one second
    // in all at 8000 Hz.
    for (int i = 0; ok && i < 10; ++i) {
        AVPacket* packet = av_packet_alloc();
        ok = av_new_packet(packet, 1600) >= 0;
        std::memset(packet->data, 0, 1600);
        packet->pts = packet->dts = av_rescale_q(i * 800, AVRational{1, 8000}, stream->time_base);
        packet->duration = av_rescale_q(800, AVRational{1, 8000}, stream->time_base);
        packet->stream_index = stream->index;
        ok = ok && av_interleaved_write_frame(format, packet) >= 0;
        av_packet_free(&packet);
    }
    ok = ok && av_write_trailer(format) >= 0;
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

} // namespace vq::shelf::test

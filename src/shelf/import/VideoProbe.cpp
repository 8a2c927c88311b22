/*
 * Probes a video with FFmpeg and fills in its poster, size, duration and creation date. The file
 * is opened as a container, the first real picture track is chosen, and its display matrix becomes
 * a transform that both the reported size and the poster go through. One open context serves the
 * whole probe: the stream pointer belongs to it, and each poster attempt moves its read position
 * by seeking.
 */
#include "shelf/import/VideoProbe.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/ScaleTarget.h"
#include "shelf/ShelfLog.h"

#include <QFile>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace vq::shelf {

namespace {

// Containers a video file may be; demuxers that open further files or addresses (playlists,
// concatenation lists, image sequences) are left out.
constexpr const char* kFormatWhitelist = "mov,mp4,matroska,webm,avi,mpegts,mpeg,mpegvideo,flv,asf,m4v,h264,hevc";
constexpr qint64 kProbeBytes = 5'000'000;
constexpr qint64 kAnalyzeMicroseconds = 5'000'000;
constexpr int kMaxPacketsForPoster = 1'000;

[[noreturn]] void throwAvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    throw foundation::PirkError(QString::fromUtf8(text));
}

// FFmpeg's close and free calls take the address of a pointer and null it; here that is the
// deleter's own parameter, so the unique_ptr is not touched.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleCloser {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;

FormatPtr openFormat(const QString& path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set_int(&options, "probesize", kProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    AVFormatContext* raw = avformat_alloc_context();
    raw->protocol_whitelist = av_strdup("file");
    raw->format_whitelist = av_strdup(kFormatWhitelist);
    const int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, &options);
    // Entries the open did not consume are still ours, so they are freed before the result is
    // checked, on success and failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        throwAvError(opened); // avformat_open_input frees the context on failure
    }
    // Ownership starts only here: wrapped earlier, a failed open would free the context and the
    // deleter would close it again.
    FormatPtr format(raw);
    const int found = avformat_find_stream_info(format.get(), nullptr);
    if (found < 0) {
        throwAvError(found);
    }
    return format;
}

// Cover art is stored as a video stream too, hence the attached-picture test. A stream without a
// known size is passed over, since the reported size comes from it. The result belongs to format;
// null means no usable track.
AVStream* firstVideoStream(AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && stream->codecpar->width > 0 && stream->codecpar->height > 0) {
            return stream;
        }
    }
    return nullptr;
}

// The stored display matrix as a transform of the picture (identity when there is none).
QTransform displayTransform(const AVStream* stream)
{
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return {};
    }
    const double rotation = av_display_rotation_get(matrix); // degrees, counter-clockwise
    if (!std::isfinite(rotation)) {
        return {};
    }
    QTransform transform;
    // A stored angle of 88 becomes rotate(-90). Whole quarter turns keep the picture's outline a
    // plain rectangle, so at most width and height swap.
    transform.rotate(-std::round(rotation / 90.0) * 90.0); // clockwise on screen, in quarter turns
    // A mirrored matrix has a negative determinant.
    const double det = double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3];
    if (det < 0) {
        // QTransform applies later calls first, so the picture is mirrored left to right and then
        // turned.
        transform.scale(-1, 1);
    }
    return transform;
}

// The container's duration comes first, in microseconds: 12,500,000 gives 12.5. Otherwise the
// stream's ticks are used: 450,000 at a time base of 1/90,000 gives 5. NaN means unknown;
// videoPosterTime and probeShelfVideo both turn it into 0.
double durationSeconds(const AVFormatContext* format, const AVStream* stream)
{
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        return double(format->duration) / AV_TIME_BASE;
    }
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return double(stream->duration) * av_q2d(stream->time_base);
    }
    return std::nan("");
}

QImage frameToImage(const AVFrame* frame, const QTransform& transform)
{
    const QRectF shown = transform.mapRect(QRectF(0, 0, frame->width, frame->height));
    // A 1920x1080 frame with a quarter turn shows as 1080x1920; the longer side gives 512/1920, so
    // it is scaled to 512x288 and then turned to 288x512. The 1.0 cap keeps small pictures from
    // being enlarged.
    const double scale = std::min(1.0, double(kVideoPosterMaxSide) / std::max(shown.width(), shown.height()));
    const int width = std::max(1, int(std::lround(frame->width * scale)));
    const int height = std::max(1, int(std::lround(frame->height * scale)));
    std::unique_ptr<SwsContext, ScaleCloser> scaler(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGBA,
                       SWS_BILINEAR, nullptr, nullptr, nullptr));
    foundation::ScaleTarget target;
    if (!scaler || !target.reserve(width, height, AV_PIX_FMT_RGBA)) {
        return {};
    }
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, target.planes(), target.strides())
        <= 0) {
        return {};
    }
    const QImage image = target.toImage(QImage::Format_RGBA8888);
    return transform.isIdentity() || image.isNull() ? image : image.transformed(transform);
}

// The first decoded frame at or after seconds (after seeking back to the key frame before it).
QImage posterAt(AVFormatContext* format, AVStream* stream, double seconds, const QTransform& transform, int* error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        *error = AVERROR_DECODER_NOT_FOUND;
        return {};
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        *error = AVERROR(ENOMEM);
        return {};
    }
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        *error = opened;
        return {};
    }
    const int64_t target = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Seconds become ticks counted from the stream's own start: at 1/1024 with a start of 512,
    // 0.125 seconds gives 512 + 128 = 640.
    const int64_t wanted = target + int64_t(seconds / av_q2d(stream->time_base));
    // Decoding has to start at a key frame, so earlier frames are decoded and passed over below.
    // If this seek fails, a rewind to the beginning is tried.
    if (av_seek_frame(format, stream->index, wanted, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
    }
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr best;
    bool draining = false;
    // Only this stream's packets count towards the limit, which bounds the work when no timestamp
    // reaches the wanted one. Draining adds none, but ends when the decoder reports end of file.
    for (int packets = 0; packets < kMaxPacketsForPoster;) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                draining = true;
                // A null packet tells the decoder that no input follows, so it hands out the
                // frames it still holds back.
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                if (packet->stream_index == stream->index) {
                    ++packets;
                    avcodec_send_packet(decoder.get(), packet.get());
                }
                av_packet_unref(packet.get());
            }
        }
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN)) {
                break;
            }
            if (received < 0) {
                // The stream can end before the wanted time, as with a single frame at 0; the last
                // frame decoded then serves.
                if (best) {
                    return frameToImage(best.get(), transform);
                }
                *error = received == AVERROR_EOF ? AVERROR_INVALIDDATA : received;
                return {};
            }
            const int64_t pts = frame->best_effort_timestamp;
            best.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            // A frame without a timestamp cannot be compared with wanted, so it is taken as it is.
            if (pts == AV_NOPTS_VALUE || pts >= wanted) {
                return frameToImage(best.get(), transform);
            }
        }
    }
    if (best) {
        return frameToImage(best.get(), transform);
    }
    *error = AVERROR_INVALIDDATA;
    return {};
}

QDateTime birthTime(const QString& path)
{
    struct statx status {};
    // statx can succeed where the file system keeps no birth time; only the returned mask tells,
    // and the current time then stands in.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &status) == 0
        && (status.stx_mask & STATX_BTIME)) {
        return QDateTime::fromMSecsSinceEpoch(qint64(status.stx_btime.tv_sec) * 1000
                                              + status.stx_btime.tv_nsec / 1'000'000);
    }
    return QDateTime::currentDateTime();
}

} // namespace

double videoPosterTime(double durationSeconds)
{
    // A 2 second video gives 0.1; from 3 seconds on the cap of 0.15 holds. An unknown duration
    // arrives as NaN and gives 0.
    const double t = durationSeconds * 0.05;
    if (std::isnan(t) || t < 0) {
        return 0;
    }
    return std::min(t, 0.15);
}

RecordingShelfMedia probeShelfVideo(const QString& path)
{
    av_log_set_level(AV_LOG_ERROR);
    FormatPtr format = openFormat(path);
    AVStream* stream = firstVideoStream(format.get());
    if (!stream) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("视频没有可读取的画面轨道")));
    }
    const QTransform transform = displayTransform(stream);
    const QRectF shown = transform.mapRect(QRectF(0, 0, stream->codecpar->width, stream->codecpar->height));
    double w = std::abs(shown.width());
    double h = std::abs(shown.height());
    if (!std::isfinite(w) || !std::isfinite(h)) { // never let a broken transform become a size
        w = stream->codecpar->width;
        h = stream->codecpar->height;
    }
    const double seconds = durationSeconds(format.get(), stream);

    RecordingShelfMedia media;
    int error = 0;
    media.poster = posterAt(format.get(), stream, videoPosterTime(seconds), transform, &error);
    if (media.poster.isNull()) {
        // Second attempt from the stream's start, for files that cannot be sought or decoded at
        // the chosen time.
        media.poster = posterAt(format.get(), stream, 0, transform, &error);
    }
    if (media.poster.isNull()) {
        // error can still be 0 when a frame was decoded but not converted, since frameToImage
        // reports failure only as a null image.
        throwAvError(error ? error : AVERROR_INVALIDDATA);
    }
    media.creationDate = birthTime(path);
    media.duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    media.width = std::max<qint64>(1, qint64(w));
    media.height = std::max<qint64>(1, qint64(h));
    return media;
}

} // namespace vq::shelf

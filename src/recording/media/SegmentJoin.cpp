/*
 * Joins recorded segments into one MP4, either by copying their packets or by decoding and
 * encoding them again. The copying path checks that the pictures match, then shifts each segment's
 * time stamps so that it starts where the previous one ended, and cuts the sound to the picture.
 * Sound passes through a short queue per track, so that the packets around a join can be replaced
 * by newly encoded ones. The encoding path writes one intermediate file at a fixed rate and hands
 * it to the copying path, which produces the final output. Output is built under a temporary name
 * and takes its real name only once complete; failures leave as exceptions.
 */
#include "recording/media/SegmentJoin.h"

#include "foundation/ScaleTarget.h"
#include "recording/RecordingLog.h"
#include "recording/media/AudioSplice.h"
#include "recording/media/AvError.h"
#include "recording/media/SegmentWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vq::recording {

namespace {

// The common unit of the joined timeline. Streams and segments may have different time bases, so
// positions are compared in microseconds and converted back per stream.
constexpr AVRational kMicroseconds{1, 1000000};

// Owns one opened source file. It can't be copied because the destructor closes the context, and
// two owners would close it twice.
struct Input {
    AVFormatContext* context = nullptr;
    // Stays -1 when the file has no picture stream; callers test for this before using it as an
    // index.
    int video = -1;
    // Stream indexes in file order. The position in this list, not the stream index, is the track
    // number that pairs the sound of different segments.
    std::vector<int> audio;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() { avformat_close_input(&context); }
};

// Throws when the file can't be opened or read. A file without video is not an error here: the
// callers leave it out.
std::unique_ptr<Input> openInput(const QString& path)
{
    auto input = std::make_unique<Input>();
    const QByteArray name = QFile::encodeName(path);
    avCheck(avformat_open_input(&input->context, name.constData(), nullptr, nullptr), QStringLiteral("open ") + path);
    avCheck(avformat_find_stream_info(input->context, nullptr), QStringLiteral("read ") + path);
    for (unsigned i = 0; i < input->context->nb_streams; ++i) {
        const AVCodecParameters* parameters = input->context->streams[i]->codecpar;
        // Takes the first real video stream. A cover image is also reported as a video stream, so
        // attached pictures are passed over.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && input->video < 0
            && !(input->context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            input->video = static_cast<int>(i);
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            input->audio.push_back(static_cast<int>(i));
        }
    }
    return input;
}

// The joined file has a single video track with one set of codec parameters, so the extradata must
// match byte for byte, not just codec and size. Comparing the sizes first keeps std::equal within
// the second buffer.
bool sameVideo(const AVCodecParameters* a, const AVCodecParameters* b)
{
    return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height
        && a->extradata_size == b->extradata_size
        && (a->extradata_size == 0 || std::equal(a->extradata, a->extradata + a->extradata_size, b->extradata));
}

// Owns the muxer and its temporary file. The order is create(), adding the streams, begin(), the
// packets, then end(). While temporaryPath is set the destructor deletes that file, so leaving
// early by an exception leaves no partial output behind.
struct Output {
    AVFormatContext* context = nullptr;
    QString temporaryPath;
    bool open = false;

    ~Output()
    {
        if (context) {
            // Freeing the format context does not close its file handle, so the handle goes first.
            if (context->pb) {
                avio_closep(&context->pb);
            }
            avformat_free_context(context);
        }
        if (!temporaryPath.isEmpty()) {
            QFile::remove(temporaryPath);
        }
    }

    void create(const QString& output)
    {
        temporaryPath = output + QStringLiteral(".partial");
        QFile::remove(temporaryPath);
        const QByteArray name = QFile::encodeName(temporaryPath);
        avCheck(avformat_alloc_output_context2(&context, nullptr, "mp4", name.constData()), QStringLiteral("output"));
    }

    void begin()
    {
        const QByteArray name = QFile::encodeName(temporaryPath);
        avCheck(avio_open(&context->pb, name.constData(), AVIO_FLAG_WRITE), QStringLiteral("open ") + temporaryPath);
        AVDictionary* options = nullptr;
        // The index goes to the front, so players and previews start without reading the whole file.
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(context, &options);
        // Freed before the result is checked, because avCheck may throw and the dictionary would
        // leak.
        av_dict_free(&options);
        avCheck(header, QStringLiteral("header"));
    }

    void end(const QString& output)
    {
        // The trailer needs the file still open, and closing flushes what is buffered, so both
        // must succeed before the rename puts the file in the output's place. An error in either
        // leaves an existing output untouched.
        avCheck(av_write_trailer(context), QStringLiteral("trailer"));
        avCheck(avio_closep(&context->pb), QStringLiteral("close"));
        // rename(2) replaces the output atomically: the caller's own file in the session folder.
        if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(output).constData()) != 0) {
            throw platform::PlatformError(platform::kFileErrorDomain, errno,
                                          QStringLiteral("rename: ") + QString::fromLocal8Bit(strerror(errno)));
        }
        // The destructor now has nothing to delete.
        temporaryPath.clear();
    }
};

// The muxer takes over the packet's data reference and leaves the packet blank, even on failure.
// Callers may reuse or free the packet itself but must not read its data or time stamps
// afterwards.
void writePacket(AVFormatContext* context, AVPacket* packet)
{
    avCheck(av_interleaved_write_frame(context, packet), QStringLiteral("write"));
}

} // namespace

// Throws CopyIncompatible if the pictures differ. Without a segment that has video, it returns a
// default result and creates no output.
JoinResult copySegments(const QStringList& segments, const QString& output)
{
    quietLibraries();
    std::vector<std::unique_ptr<Input>> inputs;
    for (const QString& path : segments) {
        auto input = openInput(path);
        if (input->video < 0) {
            continue; // nothing to show: left out
        }
        inputs.push_back(std::move(input));
    }
    JoinResult result;
    if (inputs.empty()) {
        return result;
    }
    const AVCodecParameters* firstVideo = inputs.front()->context->streams[inputs.front()->video]->codecpar;
    size_t audioTracks = 0;
    for (const auto& input : inputs) {
        // Every segment is checked before the output is created, so an incompatible set costs no
        // writing.
        if (!sameVideo(firstVideo, input->context->streams[input->video]->codecpar)) {
            throw CopyIncompatible(QStringLiteral("segments differ in their video"));
        }
        // The largest count wins, so a track found in just one segment is still kept: segments
        // with 1, 2 and 0 sound tracks give 2 output tracks.
        audioTracks = std::max(audioTracks, input->audio.size());
    }

    Output out;
    out.create(output);
    AVStream* videoOut = avformat_new_stream(out.context, nullptr);
    avCheck(avcodec_parameters_copy(videoOut->codecpar, firstVideo), QStringLiteral("video track"));
    // A zero tag lets the muxer choose. For HEVC it would choose hev1, so an existing hvc1 tag is
    // kept.
    if (videoOut->codecpar->codec_tag != MKTAG('h', 'v', 'c', '1')) {
        videoOut->codecpar->codec_tag = 0;
    }
    // Only a request: writing the header may change a stream's time base. Code after begin()
    // therefore reads the time base from the output stream again.
    videoOut->time_base = inputs.front()->context->streams[inputs.front()->video]->time_base;
    std::vector<AVStream*> audioOut;
    // Output track j takes its parameters from the first segment that has a track j. audioOut thus
    // stays indexed by track number, as held is below.
    for (size_t j = 0; j < audioTracks; ++j) {
        for (const auto& input : inputs) {
            if (input->audio.size() > j) {
                AVStream* stream = avformat_new_stream(out.context, nullptr);
                const AVStream* source = input->context->streams[input->audio[j]];
                avCheck(avcodec_parameters_copy(stream->codecpar, source->codecpar), QStringLiteral("audio track"));
                stream->codecpar->codec_tag = 0;
                stream->time_base = source->time_base;
                audioOut.push_back(stream);
                break;
            }
        }
    }
    out.begin();

    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetGuard(packet, [](AVPacket* p) { av_packet_free(&p); });
    int64_t offset = 0; // microseconds of video already written

    // Each sound track holds back its last few packets, so that the sound across a join can be
    // encoded once more from them and the next segment's first packets.
    struct Held {
        // At most AudioSplice::kBefore clones owned by this queue, oldest first.
        std::deque<AVPacket*> last; // the newest packets, not written yet
        std::vector<AVPacket*> next; // the next segment's priming and first packets, for the splice
        bool splicing = false;
        int64_t soundEnd = 0; // where the earlier segment's sound ends, in the track's time base
        int64_t join = 0; // where the next segment starts
        // The end of the newest packet taken as decoders play it, whole; AV_NOPTS_VALUE (the
        // lowest value) before the first.
        int64_t frameEnd = AV_NOPTS_VALUE;
    };
    std::vector<Held> held(audioOut.size());
    // Frees the held clones when an exception ends the join. It is declared after held and so
    // destroyed before it. Entries already written are null, which av_packet_free accepts.
    struct FreeHeld {
        std::vector<Held>& held;
        ~FreeHeld()
        {
            for (Held& h : held) {
                for (AVPacket*& p : h.last) {
                    av_packet_free(&p);
                }
                for (AVPacket*& p : h.next) {
                    av_packet_free(&p);
                }
            }
        }
    } freeHeld{held};
    auto writeOwned = [&](AVPacket*& p) {
        // The pointer is taken by reference and becomes null once freed. If the write throws, it
        // keeps its value, and a packet still in a queue is freed by FreeHeld.
        writePacket(out.context, p);
        av_packet_free(&p);
    };
    // Writes what a track holds as it was copied: the splice did not happen.
    auto flush = [&](Held& h) {
        // Oldest first, with the earlier segment's packets before the next one's, so time stamps
        // keep rising within the track. With both queues empty this does nothing.
        for (AVPacket*& p : h.last) {
            writeOwned(p);
        }
        h.last.clear();
        for (size_t i = 0; i < h.next.size(); ++i) {
            if (i == 0) {
                av_packet_free(&h.next[i]); // a priming packet would overlap the packets before it
            } else {
                writeOwned(h.next[i]);
            }
        }
        h.next.clear();
        h.splicing = false;
    };
    auto splice = [&](size_t track) {
        // Runs when last holds kBefore packets and next holds the priming packet plus kAfter more.
        // The new packets stand in for everything in last but its first packet, and for the first
        // kAfter - 1 entries of next.
        Held& h = held[track];
        const std::vector<AVPacket*> before(h.last.begin(), h.last.end());
        std::vector<AVPacket*> replaced;
        try {
            // Nothing has been written or freed yet at this point, so when the splice fails, flush
            // can still write the original packets.
            replaced = AudioSplice::splice(audioOut[track]->codecpar, audioOut[track]->time_base, before, h.next,
                                           h.soundEnd, h.join);
        } catch (const platform::PlatformError& error) {
            qCWarning(lcRecording) << "the sound across a join is copied as it is:" << error.description();
            flush(h);
            return;
        }
        // The oldest held packet goes out unchanged, ahead of the new ones; the others in last are
        // replaced and only freed.
        writeOwned(h.last.front());
        for (size_t i = 1; i < h.last.size(); ++i) {
            av_packet_free(&h.last[i]);
        }
        h.last.clear();
        for (AVPacket*& p : replaced) {
            p->stream_index = audioOut[track]->index;
            writeOwned(p);
        }
        for (size_t i = 0; i < h.next.size(); ++i) {
            // If kAfter were 4, next would hold entries 0 to 4: 0, 1 and 2 are freed, 3 and 4 move
            // to last.
            if (int(i) >= AudioSplice::kAfter - 1) {
                h.last.push_back(h.next[i]); // copied as they are, after the new packets
            } else {
                av_packet_free(&h.next[i]);
            }
        }
        h.next.clear();
        h.splicing = false;
        // The kept packets count towards the queue for the following join, so the usual limit
        // applies again.
        while (int(h.last.size()) > AudioSplice::kBefore) {
            writeOwned(h.last.front());
            h.last.pop_front();
        }
    };
    // One packet of a track, in the joined timeline; priming: it lies before its segment's start.
    auto emit = [&](size_t track, AVPacket* p, bool priming, bool firstSegment) {
        // The caller keeps its packet; clones go into the queues. While a splice is being gathered
        // packets collect in next, otherwise they pass through last and are written once kBefore
        // newer ones have arrived.
        Held& h = held[track];
        if (h.splicing) {
            // The first packet gathered must be a priming packet and the later ones must not be.
            // An ordinary packet arriving first, or a second priming packet, ends the attempt:
            // after the flush, the ordinary one is queued as usual and the priming one is dropped
            // below.
            if (priming != h.next.empty()) {
                flush(h); // no priming packet first: nothing to splice with
            } else {
                if (!priming) {
                    h.frameEnd = std::max(h.frameEnd, p->pts + AudioSplice::kFrameSize);
                }
                h.next.push_back(av_packet_clone(p));
                // One priming packet plus kAfter ordinary ones complete the set.
                if (int(h.next.size()) == AudioSplice::kAfter + 1) {
                    splice(track);
                }
                return;
            }
        }
        if (priming && !firstSegment) {
            return; // it would overlap the packets before it
        }
        // Counts the full frame size rather than the packet's duration, which may have been
        // shortened to the picture's end.
        h.frameEnd = std::max(h.frameEnd, p->pts + AudioSplice::kFrameSize);
        h.last.push_back(av_packet_clone(p));
        while (int(h.last.size()) > AudioSplice::kBefore) {
            writeOwned(h.last.front());
            h.last.pop_front();
        }
    };

    // Where the next segment starts, given where the picture ends: decoders hand out every sound
    // packet whole, the last one that ends a segment's sound too, and they play the packets one
    // after the other whatever their time stamps say. The next segment's sound, copied packet by
    // packet, can therefore only start at the end of that last packet: the picture before it is
    // held that long (less than one packet, 21 ms), so that each segment's picture starts with
    // its sound.
    auto soundFrameEnd = [&](int64_t pictureEnd) {
        // The first track whose last packet runs past the picture decides the start; if there is
        // none, the picture's end is used. In a 1/48000 time base, a picture ending at 1,000,000
        // µs is at 48000. A last packet ending at 48128 overruns it by 128, so the next segment
        // starts at 1,002,667 µs.
        for (size_t track = 0; track < held.size(); ++track) {
            const AVStream* stream = audioOut[track];
            // Tracks that have had no sound yet can't move the start. The frame size is added
            // directly to time stamps, so tracks that wholeFrames turns down don't count either.
            if (held[track].frameEnd == AV_NOPTS_VALUE
                || !AudioSplice::wholeFrames(stream->codecpar, stream->time_base)) {
                continue;
            }
            const int64_t end = av_rescale_q(pictureEnd, kMicroseconds, stream->time_base);
            const int64_t frameEnd = held[track].frameEnd;
            if (frameEnd > end && frameEnd - end < AudioSplice::kFrameSize) {
                return av_rescale_q(frameEnd, stream->time_base, kMicroseconds);
            }
        }
        return pictureEnd;
    };
    for (const auto& input : inputs) {
        // Skipped until some video has been written, since there is no join before that.
        if (offset > 0) {
            const int64_t pictureEnd = offset;
            offset = soundFrameEnd(pictureEnd);
            for (size_t track = 0; track < held.size(); ++track) {
                Held& h = held[track];
                // The previous segment was too short to complete its splice. Its gathered packets
                // must go out before this join reuses the same state.
                if (h.splicing) {
                    flush(h);
                }
                // Splicing needs a full queue from before the join; with fewer packets the sound
                // is simply copied.
                h.splicing = int(h.last.size()) == AudioSplice::kBefore;
                // soundEnd is where the picture ended and join is where the next segment starts.
                // They differ when the last picture is held for the sound.
                h.soundEnd = av_rescale_q(pictureEnd, kMicroseconds, audioOut[track]->time_base);
                h.join = av_rescale_q(offset, kMicroseconds, audioOut[track]->time_base);
            }
        }
        const AVStream* videoIn = input->context->streams[input->video];
        int64_t videoStart = AV_NOPTS_VALUE; // in the input's video time base
        int64_t videoEnd = 0; // microseconds from videoStart
        struct Pending {
            // A clone owned by the entry, freed after release or by the catch block below.
            AVPacket* packet;
            size_t track;
            int64_t start; // microseconds from videoStart
            int64_t end;
        };
        std::deque<Pending> pending; // audio waiting until the video has reached it
        // The first segment keeps the encoder's priming packet before time zero (the index then
        // hides it); later ones cannot, it would overlap the segment before.
        const bool firstSegment = offset == 0;
        // Sound waits because its cut depends on where the picture ends, which is known only as
        // video packets arrive. Before the end, a packet leaves only when the picture covers it
        // completely. In the final call, packets that start at or after the picture's end are
        // dropped.
        auto releaseAudio = [&](bool final) {
            while (!pending.empty() && (final || pending.front().end <= videoEnd)) {
                Pending item = pending.front();
                pending.pop_front();
                if (item.start < videoEnd) {
                    // The packet that runs past the picture is kept, shortened to it: dropping it
                    // would leave a hole in the sound at the join.
                    if (item.end > videoEnd) {
                        const AVStream* source = input->context->streams[item.packet->stream_index];
                        // With the picture ending at 2,000,000 µs, a packet from 1,990,000 to
                        // 2,011,333 keeps 10,000 µs, which is 480 units in a 1/48000 time base.
                        item.packet->duration = av_rescale_q(videoEnd - item.start, kMicroseconds, source->time_base);
                    }
                    AVStream* target = audioOut[item.track];
                    const AVStream* source = input->context->streams[item.packet->stream_index];
                    // Measured from the video's start, not the sound's own, so the distance
                    // between sound and picture inside the segment survives the move.
                    const int64_t shift = av_rescale_q(offset, kMicroseconds, source->time_base)
                        - av_rescale_q(videoStart, videoIn->time_base, source->time_base);
                    item.packet->pts += shift;
                    item.packet->dts += shift;
                    av_packet_rescale_ts(item.packet, source->time_base, target->time_base);
                    item.packet->stream_index = target->index;
                    // The byte position belonged to the source file and means nothing in the
                    // output.
                    item.packet->pos = -1;
                    // A negative start means the packet lies before the segment's first picture,
                    // which is what emit treats as priming.
                    emit(item.track, item.packet, item.start < 0, firstSegment);
                }
                av_packet_free(&item.packet);
            }
        };
        try {
            while (av_read_frame(input->context, packet) >= 0) {
                const int index = packet->stream_index;
                if (index == input->video) {
                    if (packet->pts == AV_NOPTS_VALUE) {
                        packet->pts = packet->dts;
                    }
                    if (videoStart == AV_NOPTS_VALUE) {
                        // With reordered frames the first dts can lie below the first pts. Taking
                        // the lower one as zero keeps the shifted dts from falling before the
                        // segment's start: pts 2 and dts 0 give a start of 0.
                        videoStart = std::min(packet->pts, packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts);
                    }
                    const int64_t end = av_rescale_q(packet->pts + std::max<int64_t>(packet->duration, 0) - videoStart,
                                                     videoIn->time_base, kMicroseconds);
                    // Packets come in decoding order, so a later packet may end earlier; the
                    // maximum keeps the true end.
                    videoEnd = std::max(videoEnd, end);
                    const int64_t shift = av_rescale_q(offset, kMicroseconds, videoIn->time_base) - videoStart;
                    packet->pts += shift;
                    packet->dts += shift;
                    av_packet_rescale_ts(packet, videoIn->time_base, videoOut->time_base);
                    packet->stream_index = videoOut->index;
                    packet->pos = -1;
                    writePacket(out.context, packet);
                    // The video has advanced, so waiting sound may now be covered.
                    releaseAudio(false);
                } else {
                    const auto found = std::find(input->audio.begin(), input->audio.end(), index);
                    // Sound can be placed only against the video's start, so packets read before
                    // the first video packet are dropped, as are those without a time stamp and
                    // those of other streams.
                    if (found == input->audio.end() || videoStart == AV_NOPTS_VALUE || packet->pts == AV_NOPTS_VALUE) {
                        av_packet_unref(packet);
                        continue;
                    }
                    const AVStream* source = input->context->streams[index];
                    const int64_t start = av_rescale_q(packet->pts, source->time_base, kMicroseconds)
                        - av_rescale_q(videoStart, videoIn->time_base, kMicroseconds);
                    const int64_t end =
                        start + av_rescale_q(std::max<int64_t>(packet->duration, 0), source->time_base, kMicroseconds);
                    pending.push_back(
                        {av_packet_clone(packet), static_cast<size_t>(found - input->audio.begin()), start, end});
                    releaseAudio(false);
                }
                av_packet_unref(packet);
            }
            // All video is read, so videoEnd is final and the rest can be cut to it.
            releaseAudio(true);
        } catch (...) {
            // The queue holds raw pointers, so its packets must be freed before the exception
            // moves on.
            for (auto& item : pending) {
                av_packet_free(&item.packet);
            }
            throw;
        }
        // A segment whose video has no length neither moves the timeline nor counts as appended.
        if (videoEnd > 0) {
            offset += videoEnd;
            ++result.appended;
        }
    }
    // Each track still holds its newest packets, and perhaps an unfinished splice. They must be
    // written before the trailer.
    for (Held& h : held) {
        flush(h);
    }
    out.end(output);
    result.seconds = static_cast<double>(offset) / 1e6;
    return result;
}

// Takes segments whose video differs in size or codec, at the price of encoding again. The
// intermediate has 30 frames per second and at most two sound tracks, fed as 48 kHz stereo.
JoinResult reencodeSegments(const QStringList& segments, const QString& output)
{
    // Decode every segment into one new fragmented segment at the first one's size, then copy that.
    std::vector<std::unique_ptr<Input>> inputs;
    for (const QString& path : segments) {
        auto input = openInput(path);
        if (input->video >= 0) {
            inputs.push_back(std::move(input));
        }
    }
    JoinResult result;
    if (inputs.empty()) {
        return result;
    }
    size_t audioTracks = 0;
    for (const auto& input : inputs) {
        audioTracks = std::max(audioTracks, input->audio.size());
    }
    const AVCodecParameters* first = inputs.front()->context->streams[inputs.front()->video]->codecpar;
    constexpr int kFramesPerSecond = 30;
    const QString intermediate = output + QStringLiteral(".reencode.mp4");
    // Declared before the writer and so destroyed after it: the intermediate is removed on success
    // and on exceptions alike, once the writer is gone.
    struct RemoveIntermediate {
        QString path;
        ~RemoveIntermediate() { QFile::remove(path); }
    } removeIntermediate{intermediate};
    SegmentWriterSettings settings;
    settings.path = intermediate;
    // Clears the lowest bit to get an even size, as 4:2:0 chroma needs: a width of 1367 becomes
    // 1366, and nothing goes below 2.
    settings.width = std::max(2, first->width & ~1);
    settings.height = std::max(2, first->height & ~1);
    settings.framesPerSecond = kFramesPerSecond;
    settings.audioTracks = static_cast<int>(std::min<size_t>(audioTracks, 2));
    auto writer = SegmentWriter::open(settings);

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetGuard(packet, [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frameGuard(frame, [](AVFrame* f) { av_frame_free(&f); });
    // The output frame number at which the current segment starts, counted at 30 per second. It
    // and samplesWritten carry the timeline from one segment to the next.
    int64_t frameOffset = 0;
    std::vector<int64_t> samplesWritten(static_cast<size_t>(settings.audioTracks), 0);
    for (const auto& input : inputs) {
        // Each segment's audio starts with its video: silence fills what an earlier segment lacked.
        const int64_t segmentStart = frameOffset * 48000 / kFramesPerSecond;
        // A segment starting at frame 45 starts at sample 45 * 48000 / 30 = 72000. A track that
        // has 70000 samples by then gets 2000 of silence, written in pieces of at most 4800 stereo
        // samples, a tenth of a second.
        for (size_t t = 0; t < samplesWritten.size(); ++t) {
            const std::vector<int16_t> silence(4800 * 2, 0);
            while (samplesWritten[t] < segmentStart) {
                const int count = static_cast<int>(std::min<int64_t>(4800, segmentStart - samplesWritten[t]));
                writer->writeAudio(static_cast<int>(t), silence.data(), count);
                samplesWritten[t] += count;
            }
        }
        const AVStream* videoIn = input->context->streams[input->video];
        // Indexed by stream number. A null entry marks a stream that isn't decoded, which the
        // reading loop uses to pass over its packets.
        std::vector<AVCodecContext*> decoders(input->context->nb_streams, nullptr);
        std::vector<SwrContext*> resamplers(input->context->nb_streams, nullptr);
        SwsContext* scaler = nullptr;
        foundation::ScaleTarget bgrx;
        // Holds references, so it also frees decoders, resamplers and the scaler created after
        // this point, including when an exception ends the segment.
        struct Cleanup {
            std::vector<AVCodecContext*>& decoders;
            std::vector<SwrContext*>& resamplers;
            SwsContext*& scaler;
            ~Cleanup()
            {
                for (auto& d : decoders) {
                    avcodec_free_context(&d);
                }
                for (auto& r : resamplers) {
                    swr_free(&r);
                }
                sws_freeContext(scaler);
            }
        } cleanup{decoders, resamplers, scaler};
        auto openDecoder = [&](int index) {
            const AVCodecParameters* parameters = input->context->streams[index]->codecpar;
            const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
            if (!codec) {
                throw platform::PlatformError(kMediaErrorDomain, AVERROR_DECODER_NOT_FOUND,
                                              QStringLiteral("no decoder"));
            }
            // Stored before it is opened, so that the cleanup frees it if opening fails.
            decoders[index] = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoders[index], parameters);
            decoders[index]->thread_count = defaultEncoderThreads();
            avCheck(avcodec_open2(decoders[index], codec, nullptr), QStringLiteral("decoder"));
        };
        openDecoder(input->video);
        for (size_t j = 0; j < input->audio.size() && j < 2; ++j) {
            openDecoder(input->audio[j]);
        }
        int64_t videoStart = AV_NOPTS_VALUE;
        int64_t lastFrame = -1;
        double videoEndSeconds = 0.0;
        // Takes out every frame the decoder has ready and stops when it wants more input or has
        // ended. The one shared frame is released after each round.
        auto consume = [&](int index) {
            AVCodecContext* decoder = decoders[index];
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                if (index == input->video) {
                    const int64_t pts = frame->best_effort_timestamp;
                    if (videoStart == AV_NOPTS_VALUE) {
                        videoStart = pts;
                    }
                    const double seconds = (pts - videoStart) * av_q2d(videoIn->time_base);
                    // Rounds to the nearest slot of the 30 per second grid. Pictures from a 25 per
                    // second source at 0, 0.04, 0.08 and 0.12 s get slots 0, 1, 2 and 4, so slot
                    // numbers can have gaps.
                    const int64_t frameIndex = frameOffset + static_cast<int64_t>(seconds * kFramesPerSecond + 0.5);
                    const double duration = frame->pkt_duration > 0 ? frame->pkt_duration * av_q2d(videoIn->time_base)
                                                                    : 1.0 / kFramesPerSecond;
                    videoEndSeconds = std::max(videoEndSeconds, seconds + duration);
                    // Converts the pixel format only; the picture keeps its own size. The cached
                    // context is rebuilt when size or format changes within the segment.
                    scaler = sws_getCachedContext(
                        scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                        frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
                    if (!scaler || !bgrx.reserve(frame->width, frame->height, AV_PIX_FMT_BGR0)) {
                        throw platform::PlatformError(kMediaErrorDomain, AVERROR(ENOMEM), QStringLiteral("scaler"));
                    }
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, bgrx.planes(), bgrx.strides());
                    // Frame numbers must rise within the segment, so when two pictures round to
                    // the same slot the first is kept. This thins out sources faster than 30 per
                    // second.
                    if (frameIndex > lastFrame) {
                        writer->writeVideo(bgrx.planes()[0], bgrx.strides()[0], frame->width, frame->height,
                                           frameIndex);
                        lastFrame = frameIndex;
                    }
                } else {
                    const size_t track = static_cast<size_t>(std::find(input->audio.begin(), input->audio.end(), index)
                                                             - input->audio.begin());
                    // Created from the first decoded frame, whose sample format, rate and channel
                    // layout are then known for certain.
                    if (!resamplers[index]) {
                        AVChannelLayout stereo;
                        av_channel_layout_default(&stereo, 2);
                        swr_alloc_set_opts2(&resamplers[index], &stereo, AV_SAMPLE_FMT_S16, 48000, &frame->ch_layout,
                                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
                        avCheck(swr_init(resamplers[index]), QStringLiteral("resampler"));
                    }
                    // An upper bound that includes samples buffered inside the resampler, so the
                    // output has room for all of them. The factor 2 below is for the two
                    // interleaved channels.
                    const int capacity = swr_get_out_samples(resamplers[index], frame->nb_samples);
                    std::vector<int16_t> samples(static_cast<size_t>(std::max(capacity, 0)) * 2);
                    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
                    const int converted =
                        swr_convert(resamplers[index], outPlanes, capacity,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                    if (converted > 0 && track < samplesWritten.size()) {
                        writer->writeAudio(static_cast<int>(track), samples.data(), converted);
                        samplesWritten[track] += converted;
                    }
                }
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(input->context, packet) >= 0) {
            const int index = packet->stream_index;
            if (index >= 0 && decoders[static_cast<size_t>(index)]) {
                // A packet the decoder refuses is skipped and decoding goes on with the next one.
                if (avcodec_send_packet(decoders[static_cast<size_t>(index)], packet) >= 0) {
                    consume(index);
                }
            }
            av_packet_unref(packet);
        }
        for (size_t i = 0; i < decoders.size(); ++i) {
            if (decoders[i]) {
                // A null packet tells the decoder that no input follows, so that it hands out the
                // frames it still holds back.
                avcodec_send_packet(decoders[i], nullptr);
                consume(static_cast<int>(i));
            }
        }
        if (videoEndSeconds > 0) {
            // Rounded to whole frames, as the next segment must start on the grid: 2.51 s gives 75
            // frames.
            frameOffset += static_cast<int64_t>(videoEndSeconds * kFramesPerSecond + 0.5);
            ++result.appended;
        }
        // Audio of this segment longer than its video is cut when the intermediate is copied.
    }
    // The intermediate must be complete before copySegments opens it.
    writer->finish();
    const JoinResult copied = copySegments({intermediate}, output);
    // Only the length comes from the copy. Its count of appended segments would describe the
    // single intermediate, so the count made here is kept.
    result.seconds = copied.seconds;
    return result;
}

} // namespace vq::recording

/*
 * Walks the chunks of a WAV file held in memory, taking the sample layout from the format chunk
 * and returning at the first data chunk, so nothing after the samples is looked at.
 */
#include "platform/WavData.h"

#include <QtEndian>

namespace vq::platform {

std::optional<WavData> parseWav(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(wav.constData());
    WavData result;
    bool haveFormat = false;
    qsizetype offset = 12;
    while (offset + 8 <= wav.size()) {
        const QByteArray id = wav.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes + offset + 4);
        const qsizetype body = offset + 8;
        // The size is the file's own claim, so it is held against the bytes left before the body
        // is read or skipped.
        if (size > static_cast<quint64>(wav.size() - body)) {
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                return std::nullopt;
            }
            const quint16 format = qFromLittleEndian<quint16>(bytes + body);
            result.channels = qFromLittleEndian<quint16>(bytes + body + 2);
            result.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(bytes + body + 4));
            const quint16 bits = qFromLittleEndian<quint16>(bytes + body + 14);
            if (format != 1 || bits != 16 || result.channels < 1 || result.channels > 2 || result.sampleRate < 1000
                || result.sampleRate > 384000) {
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            // Until a format chunk has set the channels they are 0, and the remainder below would
            // divide by zero.
            if (!haveFormat) {
                return std::nullopt;
            }
            const qsizetype frame = 2 * result.channels;
            // An incomplete last frame is dropped: in stereo a frame is 4 bytes, so 10 bytes of
            // data give 8.
            result.samples = wav.mid(body, size - size % frame);
            return result;
        }
        offset = body + size + (size & 1); // chunks are padded to even sizes
    }
    return std::nullopt;
}

} // namespace vq::platform

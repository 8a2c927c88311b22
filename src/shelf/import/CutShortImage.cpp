#include "shelf/import/CutShortImage.h"

#include <cstdlib>
#include <cstring>

namespace vq::shelf {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

bool isRestart(unsigned char code)
{
    return code >= 0xD0 && code <= 0xD7;
}

bool jpegReachesItsEnd(const unsigned char* data, qsizetype size)
{
    if (size < 4 || data[0] != kMarker || data[1] != kStartOfImage) {
        return false;
    }
    qsizetype at = 2;
    while (at < size) {
        if (data[at] != kMarker) {
            return false; // a segment must start at a marker
        }
        while (at < size && data[at] == kMarker) {
            ++at; // fill bytes before a marker code
        }
        if (at >= size) {
            return false;
        }
        const unsigned char code = data[at++];
        if (code == kEndOfImage) {
            return true;
        }
        if (code == 0x01 || isRestart(code)) {
            continue; // markers without a length
        }
        if (size - at < 2) {
            return false;
        }
        const qsizetype length = (qsizetype(data[at]) << 8) | data[at + 1];
        if (length < 2 || size - at < length) {
            return false;
        }
        at += length;
        if (code != kStartOfScan) {
            continue;
        }
        // The entropy-coded data runs to the next marker other than a stuffed zero or a restart.
        while (true) {
            // memchr: a photo's scan is megabytes long, and a byte loop costs milliseconds of it
            const void* marker = std::memchr(data + at, kMarker, size_t(size - at));
            at = marker ? static_cast<const unsigned char*>(marker) - data : size;
            if (size - at < 2) {
                return false;
            }
            const unsigned char next = data[at + 1];
            if (next == 0x00 || isRestart(next)) {
                at += 2;
            } else if (next == kMarker) {
                ++at; // a fill byte: the marker code follows
            } else {
                break;
            }
        }
    }
    return false;
}

quint32 little(const unsigned char* data, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | data[i];
    }
    return value;
}

bool bmpHoldsItsRows(const unsigned char* data, qsizetype size)
{
    constexpr qsizetype kFileHeader = 14;
    if (size < kFileHeader + 16) {
        return false;
    }
    const qint64 pixelsAt = little(data + 10, 4);
    const quint32 infoSize = little(data + 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = 0;
    qint64 storedSize = 0;
    if (infoSize == 12) { // the old core header: 16-bit sides, never compressed
        width = little(data + 18, 2);
        height = little(data + 20, 2);
        bitsPerPixel = little(data + 24, 2);
    } else {
        if (size < kFileHeader + 40) {
            return false;
        }
        width = qint32(little(data + 18, 4));
        height = std::llabs(qint32(little(data + 22, 4))); // negative: stored top down
        bitsPerPixel = little(data + 28, 2);
        compression = little(data + 30, 4);
        storedSize = little(data + 34, 4);
    }
    qint64 needed = 0;
    constexpr quint32 kRgb = 0;
    constexpr quint32 kBitFields = 3;
    constexpr quint32 kAlphaBitFields = 6;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
        needed = stride * height;
    } else {
        needed = storedSize; // run-length coded: only the header's own count says how much
    }
    return pixelsAt + needed <= size;
}

} // namespace

bool isCutShort(const QByteArray& bytes, OutsideImageFormat format)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    switch (format) {
    case OutsideImageFormat::jpeg:
        return !jpegReachesItsEnd(data, bytes.size());
    case OutsideImageFormat::bmp:
        return !bmpHoldsItsRows(data, bytes.size());
    default:
        return false;
    }
}

} // namespace vq::shelf

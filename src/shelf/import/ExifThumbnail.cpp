/*
 * Finds the small JPEG embedded in a photo by following byte offsets, without decoding a pixel.
 * exifThumbnail steps through the JPEG's segments to the Exif one and hands its range to
 * thumbnailIn. That wraps the range in a TiffBlock and follows the first directory's link to the
 * second, where tagValue looks up the thumbnail's offset and length. A failed read travels up as
 * an empty optional and ends as an empty array.
 */
#include "shelf/import/ExifThumbnail.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vq::shelf {

namespace {

constexpr int kMaxSegments = 32; // an Exif block comes right after the start; no need to walk far
constexpr std::uint16_t kThumbnailOffset = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// A TIFF structure within the Exif block; every read is bounds-checked.
class TiffBlock {
public:
    // Keeps only the pointer, so the bytes must outlive the block.
    TiffBlock(const unsigned char* data, qsizetype size, bool bigEndian) : m_data(data), m_size(size), m_big(bigEndian)
    {
    }

    std::optional<std::uint32_t> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_size) {
            return std::nullopt;
        }
        return m_big ? std::uint32_t(m_data[at] << 8 | m_data[at + 1])
                     : std::uint32_t(m_data[at + 1] << 8 | m_data[at]);
    }
    std::optional<std::uint32_t> u32(qsizetype at) const
    {
        // The halves swap places with the byte order: 08 00 00 00 read little-endian has low = 8
        // and high = 0, giving 8.
        const auto high = u16(m_big ? at : at + 2);
        const auto low = u16(m_big ? at + 2 : at);
        if (!high || !low) {
            return std::nullopt;
        }
        return *high << 16 | *low;
    }
    qsizetype size() const { return m_size; }

private:
    const unsigned char* m_data;
    qsizetype m_size;
    bool m_big;
};

// The offset of the directory after the one at `at`, or nothing.
std::optional<std::uint32_t> nextDirectory(const TiffBlock& tiff, qsizetype at)
{
    const auto count = tiff.u16(at);
    if (!count) {
        return std::nullopt;
    }
    // A directory is a two-byte count, twelve bytes per entry, then the link: with 3 entries at
    // offset 8 the link lies at 8 + 2 + 36 = 46.
    return tiff.u32(at + 2 + qsizetype(*count) * 12);
}

// A SHORT or LONG value of tag in the directory at `at`.
std::optional<std::uint32_t> tagValue(const TiffBlock& tiff, qsizetype at, std::uint16_t tag)
{
    const auto count = tiff.u16(at);
    if (!count) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = at + 2 + qsizetype(i) * 12;
        const auto id = tiff.u16(entry);
        const auto type = tiff.u16(entry + 2);
        // A count larger than the block can hold ends here, at the first entry out of bounds.
        if (!id || !type) {
            return std::nullopt;
        }
        if (*id == tag) {
            if (*type == kShort) {
                // A SHORT fills only the first two bytes of the four-byte value field. Read as 32
                // bits, a big-endian 00 A0 00 00 would give 160 shifted up by 16 bits instead of
                // 160.
                return tiff.u16(entry + 8);
            }
            return *type == kLong ? tiff.u32(entry + 8) : std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray thumbnailIn(const QByteArray& jpeg, qsizetype start, qsizetype size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData()) + start;
    if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) {
        return {};
    }
    const TiffBlock tiff(data, size, data[0] == 'M');
    if (tiff.u16(2) != 42u) {
        return {};
    }
    const auto first = tiff.u32(4);
    const auto second = first ? nextDirectory(tiff, *first) : std::nullopt;
    // A zero link means that no second directory follows.
    if (!second || *second == 0) {
        return {};
    }
    const auto offset = tagValue(tiff, *second, kThumbnailOffset);
    const auto length = tagValue(tiff, *second, kThumbnailLength);
    // Added in 64 bits, so two large 32-bit values cannot wrap round and pass the check.
    if (!offset || !length || *length < 4 || qint64(*offset) + qint64(*length) > tiff.size()) {
        return {};
    }
    // Offsets in the block count from its byte-order mark, hence start is added.
    const QByteArray thumbnail = jpeg.mid(start + qsizetype(*offset), qsizetype(*length));
    return thumbnail.startsWith("\xFF\xD8") ? thumbnail : QByteArray();
}

} // namespace

QByteArray exifThumbnail(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    if (jpeg.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return {};
    }
    qsizetype at = 2;
    for (int segment = 0; segment < kMaxSegments && at + 4 <= jpeg.size(); ++segment) {
        if (data[at] != 0xFF) {
            return {};
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9) {
            return {}; // the scan begins: no Exif block before it
        }
        // The length counts its own two bytes but not the marker's two: a length of 16 puts the
        // next segment 18 bytes on.
        const qsizetype length = qsizetype(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size()) {
            return {};
        }
        constexpr qsizetype kHeader = 6; // "Exif\0\0"
        // Other data may use the same marker, so the six-byte header decides; without it the walk
        // goes on.
        if (marker == 0xE1 && length >= 2 + kHeader && std::equal(data + at + 4, data + at + 4 + kHeader, "Exif\0\0")) {
            return thumbnailIn(jpeg, at + 4 + kHeader, length - 2 - kHeader);
        }
        at += 2 + length;
    }
    return {};
}

} // namespace vq::shelf

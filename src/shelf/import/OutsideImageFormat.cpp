/*
 * Recognizes an image format by its leading bytes alone and maps it to the name of Qt's reader.
 * The signatures are tried in order, and data too short for a signature does not match it.
 */
#include "shelf/import/OutsideImageFormat.h"

#include "shelf/import/ImageDecode.h"

namespace vq::shelf {

OutsideImageFormat outsideImageFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return OutsideImageFormat::png;
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return OutsideImageFormat::jpeg;
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return OutsideImageFormat::gif;
    }
    if (bytes.startsWith("BM")) {
        return OutsideImageFormat::bmp;
    }
    // RIFF is a container shared with other kinds of data, such as WAV. Bytes 4 to 7 hold a
    // length, and the four after them name the content.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return OutsideImageFormat::webp;
    }
    // The explicit length keeps the zero byte; as a plain C string "MM\0*" would shrink to "MM".
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) {
        return OutsideImageFormat::tiff;
    }
    if (looksLikeHeif(bytes)) {
        return OutsideImageFormat::heif;
    }
    return OutsideImageFormat::none;
}

QByteArray qtReaderName(OutsideImageFormat format)
{
    switch (format) {
    case OutsideImageFormat::png:
        return "png";
    case OutsideImageFormat::jpeg:
        return "jpeg";
    case OutsideImageFormat::gif:
        return "gif";
    case OutsideImageFormat::bmp:
        return "bmp";
    case OutsideImageFormat::webp:
        return "webp";
    case OutsideImageFormat::tiff:
        return "tiff";
    case OutsideImageFormat::none:
    case OutsideImageFormat::heif:
        break;
    }
    return {};
}

} // namespace vq::shelf

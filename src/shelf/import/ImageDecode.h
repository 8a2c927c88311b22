#pragma once

#include <QByteArray>
#include <QImage>

namespace vq::shelf {

inline constexpr qsizetype kMaxDecodedImageBytes = 32'000'000;

// Decodes encoded image bytes (PNG, JPEG, GIF, BMP, WebP, TIFF through Qt, HEIC through libheif;
// no other format, whatever plugins are installed: OutsideImageFormat.h) under the program's
// bitmap bounds: at most 32,000,000 bytes, sides of 1 to 40,000 pixels and at most 100,000,000
// pixels, all checked from the header of the picture that is decoded before any pixel is, and
// held by the decoders' allocation limit. The image comes back upright when its orientation says
// it is turned. Throws PirkError; any thread.
QImage decodeImageData(const QByteArray& bytes);

// The upright size decodeImageData would give, read from the header alone: nothing is decoded.
// Refuses (throws PirkError) what decodeImageData refuses before decoding. Any thread.
QSize decodedImageSize(const QByteArray& bytes);

// decodeImageData at most longestSide pixels on the longer side, the aspect kept (each side at
// least 1). A JPEG is read at a reduced DCT scale, so a large photo costs a fraction of its full
// decode; other formats decode whole and are scaled down. Throws PirkError; any thread.
QImage decodeImageDataFitting(const QByteArray& bytes, int longestSide);

// decodeImageData that also makes the shelf card's picture (makeShelfThumbnail's size and cut).
// The limits are checked from the header first; a JPEG card is then read at a reduced DCT scale
// beside the full decode, so it costs a fraction of scaling the full image down, or taken from
// the thumbnail in the photo's Exif block when that is as sharp and of the photo's shape.
struct DecodedImage {
    QImage image;
    QImage card;
    QSize size; // the upright size of image, also when only the card was read
    QByteArray format; // as Qt names it: "png", "jpeg", ...; "heif" for libheif's
    bool upright = true; // false when the bytes carry an orientation that turns or mirrors them
};
DecodedImage decodeImageDataWithCard(const QByteArray& bytes);

// The card before the image: when the card costs a fraction of the full decode (a JPEG larger
// than the card, read at a reduced DCT scale), only the card is read and image stays null, the
// header's checks done and size set; a full decodeImageData of the same bytes gives the image
// later. Otherwise the same as decodeImageDataWithCard. Throws PirkError; any thread.
DecodedImage decodeImageCardFirst(const QByteArray& bytes);

// True when the bytes begin like a HEIF/HEIC file (an ftyp box with a HEIF brand).
bool looksLikeHeif(const QByteArray& bytes);

} // namespace vq::shelf

#include "shelf/import/ImageDecode.h"

#include "foundation/BitmapAllocation.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/CutShortImage.h"
#include "shelf/import/ExifThumbnail.h"
#include "shelf/import/OutsideImageFormat.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ShelfThumbnail.h"
#include "shelf/store/ThumbnailSizes.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace vq::shelf {

namespace {

const QString kUnreadable = QStringLiteral("无法读取这张图片，请复制图片本身；单张最多 32 MB、1 亿像素");
const QString kUndecodable = QStringLiteral("图片格式无法读取，请在网页右键复制图片后重试");

[[noreturn]] void refuse(const QString& key)
{
    throw foundation::PirkError(foundation::localized(key));
}

// Qt refuses images above its own allocation limit (256 MB by default). The limit is set to what
// the largest bitmap the bounds allow takes at four bytes a pixel, the size every decoded image
// ends up in: an image that a container's header understates is refused by Qt before its pixels
// are allocated, not decoded at a size the bounds never allowed.
void applyBoundedAllocations()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(foundation::bitmapAllocationLimitMegabytes()); });
}

void checkSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || !foundation::isBitmapSizeAllowed(width, height)) {
        refuse(kUnreadable);
    }
}

struct HeifContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// The boxes of a HEIF file read, its primary picture found; nothing decoded yet. The bytes must
// outlive it (libheif reads them without a copy).
struct HeifPrimary {
    std::unique_ptr<heif_context, HeifContextDeleter> context;
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle;

    explicit HeifPrimary(const QByteArray& bytes) : context(heif_context_alloc())
    {
        if (!context) {
            refuse(kUnreadable);
        }
        // libheif refuses pictures (and the tiles of a grid) past the side bound while it reads the
        // boxes, before it allocates for them.
        heif_context_set_maximum_image_size_limit(context.get(), foundation::kMaxBitmapSide);
        if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                       static_cast<size_t>(bytes.size()), nullptr)
                .code
            != heif_error_Ok) {
            refuse(kUnreadable);
        }
        heif_image_handle* rawHandle = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
            refuse(kUnreadable);
        }
        handle.reset(rawHandle);
        checkSize(size().width(), size().height());
    }

    // The size as shown, rotations and mirrors applied.
    QSize size() const
    {
        return {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
    }
};

QImage decodeHeif(const QByteArray& bytes)
{
    HeifPrimary primary(bytes);
    heif_image_handle* handle = primary.handle.get();
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok) {
        refuse(kUndecodable);
    }
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    checkSize(width, height);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels) {
        refuse(kUndecodable);
    }
    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.scanLine(y), pixels + static_cast<qsizetype>(y) * stride, static_cast<size_t>(width) * 4);
    }
    return result;
}

} // namespace

bool looksLikeHeif(const QByteArray& bytes)
{
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") {
        return false;
    }
    const heif_filetype_result kind = heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                          static_cast<int>(std::min<qsizetype>(bytes.size(), 64)));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

namespace {

// A reader over bytes whose size passed the bounds; refuses before any pixel is decoded.
class CheckedReader {
public:
    // kind: the format the bytes' signature named; no other reader is tried.
    CheckedReader(const QByteArray& bytes, OutsideImageFormat kind) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        const QByteArray format = qtReaderName(kind);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setFormat(format);
        m_reader.setAutoDetectImageFormat(false);
        m_reader.setAutoTransform(true);
        if (!m_reader.canRead() || m_reader.format() != format) {
            refuse(kUnreadable);
        }
        m_size = m_reader.size(); // from the header: no pixel is decoded yet
        if (!m_size.isValid()) {
            refuse(kUnreadable);
        }
        const bool turned = m_reader.transformation() & QImageIOHandler::TransformationRotate90;
        if (turned) {
            m_size.transpose(); // the header gives the stored size; the reader turns it upright
        }
        checkSize(m_size.width(), m_size.height());
        if (isCutShort(bytes, kind)) {
            qCInfo(lcShelf) << "image decode refused: the data ends before the picture does";
            refuse(kUndecodable);
        }
    }

    QSize size() const { return m_size; }
    QByteArray format() { return m_reader.format(); }
    bool upright() { return m_reader.transformation() == QImageIOHandler::TransformationNone; }
    QImageIOHandler::Transformations transformation() { return m_reader.transformation(); }

    // Has read() give at most longestSide pixels on the longer side, the aspect kept. A JPEG is
    // then decoded at a reduced DCT scale; other formats decode whole and are scaled down.
    void fitWithin(int longestSide)
    {
        const int longer = std::max(m_size.width(), m_size.height());
        if (longestSide < 1 || longer <= longestSide) {
            return;
        }
        QSize scaled = fittedSize(m_size, longestSide);
        if (m_reader.transformation() & QImageIOHandler::TransformationRotate90) {
            scaled.transpose(); // the reader scales the stored pixels before it turns them upright
        }
        m_reader.setScaledSize(scaled);
        m_fitted = true;
    }

    QImage read()
    {
        QImage image;
        if (!m_reader.read(&image) || image.isNull()) {
            qCInfo(lcShelf) << "image decode failed:" << m_reader.errorString();
            refuse(kUndecodable);
        }
        if (!m_fitted) {
            checkSize(image.width(), image.height());
        }
        return image;
    }

private:
    QByteArray m_bytes; // QBuffer needs a non-const array; the copy shares the data
    QBuffer m_buffer;
    QImageReader m_reader;
    QSize m_size;
    bool m_fitted = false; // scaled: the decoded size is the one asked for, not the header's
};

} // namespace

namespace {

// The format of bytes that may be decoded at all; refuses the rest as no image.
OutsideImageFormat acceptedFormat(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxDecodedImageBytes) {
        refuse(kUnreadable);
    }
    const OutsideImageFormat format = outsideImageFormat(bytes);
    if (format == OutsideImageFormat::none) {
        refuse(kUnreadable);
    }
    applyBoundedAllocations();
    return format;
}

} // namespace

QImage decodeImageData(const QByteArray& bytes)
{
    const OutsideImageFormat format = acceptedFormat(bytes);
    if (format == OutsideImageFormat::heif) {
        return decodeHeif(bytes);
    }
    return CheckedReader(bytes, format).read();
}

QSize decodedImageSize(const QByteArray& bytes)
{
    const OutsideImageFormat format = acceptedFormat(bytes);
    if (format == OutsideImageFormat::heif) {
        return HeifPrimary(bytes).size();
    }
    return CheckedReader(bytes, format).size();
}

QImage decodeImageDataFitting(const QByteArray& bytes, int longestSide)
{
    const OutsideImageFormat format = acceptedFormat(bytes);
    if (format == OutsideImageFormat::heif) {
        const QImage image = decodeHeif(bytes);
        const int longer = std::max(image.width(), image.height());
        if (longer <= longestSide) {
            return image;
        }
        return image.scaled(fittedSize(image.size(), longestSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    CheckedReader reader(bytes, format);
    reader.fitWithin(longestSide);
    return reader.read();
}

namespace {

// As the reader turns a picture upright: mirrored, then turned a quarter clockwise.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn)
{
    image = image.mirrored(turn & QImageIOHandler::TransformationMirror, turn & QImageIOHandler::TransformationFlip);
    return turn & QImageIOHandler::TransformationRotate90 ? image.transformed(QTransform().rotate(90)) : image;
}

// The card from the thumbnail a camera stored in the photo's Exif block: no entropy decoding of
// the photo itself, which is most of a card's cost. Taken only when it is as sharp as the
// photo's own reduced read would be and shows the same whole picture (a thumbnail with bars, or
// of another shape, is not); null otherwise. stored: the photo's size before it is turned.
QImage exifCard(const QByteArray& bytes, QSize stored, PosterThumbnailPlan plan, QImageIOHandler::Transformations turn)
{
    if (plan.cropTop) {
        return {};
    }
    QByteArray thumbnail = exifThumbnail(bytes);
    if (thumbnail.isEmpty()) {
        return {};
    }
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the photo's orientation is the one that counts
    const QSize size = reader.size();
    const int longer = std::max(size.width(), size.height());
    // An Exif block holds at most 64 KB: a header claiming more pixels than the photo is no thumbnail.
    if (!size.isValid() || longer * 4 < plan.largestSide * 3 || longer >= std::max(stored.width(), stored.height())
        || !foundation::isBitmapSizeAllowed(size.width(), size.height())) {
        return {};
    }
    // Within half a thumbnail pixel of the photo's shape on either side.
    const double across = double(stored.width()) * size.height() / stored.height();
    const double down = double(stored.height()) * size.width() / stored.width();
    if (std::abs(across - size.width()) > 1 || std::abs(down - size.height()) > 1) {
        return {};
    }
    if (longer > plan.largestSide) {
        reader.setScaledSize(fittedSize(size, plan.largestSide));
    }
    const QImage decoded = turnedUpright(reader.read(), turn);
    if (decoded.isNull()) {
        return {};
    }
    try {
        return foundation::makeRGBABitmapContext(decoded);
    } catch (const foundation::PirkError&) {
        return {};
    }
}

enum class CardRead { withImage, cardFirst };

DecodedImage decodeWithCard(const QByteArray& bytes, CardRead mode)
{
    const OutsideImageFormat format = acceptedFormat(bytes);
    DecodedImage decoded;
    if (format == OutsideImageFormat::heif) {
        decoded.image = decodeHeif(bytes);
        decoded.card = makeShelfThumbnail(decoded.image);
        decoded.size = decoded.image.size();
        decoded.format = "heif";
        decoded.upright = false; // libheif turns it while decoding: the bytes are not upright
        return decoded;
    }
    CheckedReader reader(bytes, format);
    decoded.upright = reader.upright();
    decoded.format = reader.format();
    decoded.size = reader.size();
    const PosterThumbnailPlan plan = imageThumbnailPlan(decoded.size.width(), decoded.size.height());
    // Only JPEG decodes less at a reduced size; other formats decode whole either way, so their
    // card is scaled from the full image instead of decoding twice. The card is read first, in
    // this task: a pool task never waits for another.
    const bool reducedRead =
        decoded.format == "jpeg" && std::max(decoded.size.width(), decoded.size.height()) > plan.largestSide;
    if (reducedRead) {
        const QSize stored = reader.transformation() & QImageIOHandler::TransformationRotate90
            ? decoded.size.transposed()
            : decoded.size;
        decoded.card = exifCard(bytes, stored, plan, reader.transformation());
        if (decoded.card.isNull()) {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            decoded.card = readPosterThumbnail(&buffer, plan);
        }
        if (mode == CardRead::cardFirst && !decoded.card.isNull()) {
            return decoded;
        }
    }
    decoded.image = reader.read();
    decoded.size = decoded.image.size();
    if (decoded.card.isNull()) {
        decoded.card = makeShelfThumbnail(decoded.image);
    }
    return decoded;
}

} // namespace

DecodedImage decodeImageDataWithCard(const QByteArray& bytes)
{
    return decodeWithCard(bytes, CardRead::withImage);
}

DecodedImage decodeImageCardFirst(const QByteArray& bytes)
{
    return decodeWithCard(bytes, CardRead::cardFirst);
}

} // namespace vq::shelf

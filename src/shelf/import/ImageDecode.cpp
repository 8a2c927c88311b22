#include "shelf/import/ImageDecode.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "shelf/ShelfLog.h"

#include <QBuffer>
#include <QImageReader>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace vq {

namespace {

const QString kUnreadable = QStringLiteral("无法读取这张图片，请复制图片本身；单张最多 32 MB、1 亿像素");
const QString kUndecodable = QStringLiteral("图片格式无法读取，请在网页右键复制图片后重试");

[[noreturn]] void refuse(const QString& key)
{
    throw PirkError(localized(key));
}

// Qt refuses images above its own allocation limit (256 MB by default); the largest image the
// bounds allow needs 400 MB at four bytes a pixel, 800 MB at eight. The limit is only raised,
// never lowered, and only once: the pixel bounds are checked before Qt is asked to decode.
void allowBoundedAllocations()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kNeededMegabytes = 800;
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < kNeededMegabytes) {
            QImageReader::setAllocationLimit(kNeededMegabytes);
        }
    });
}

void checkSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || !isBitmapSizeAllowed(width, height)) {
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

QImage decodeHeif(const QByteArray& bytes)
{
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context) {
        refuse(kUnreadable);
    }
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), static_cast<size_t>(bytes.size()),
                                                   nullptr)
            .code
        != heif_error_Ok) {
        refuse(kUnreadable);
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
        refuse(kUnreadable);
    }
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    // The handle reports the size as shown, rotations and mirrors applied.
    checkSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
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
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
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
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(std::min<qsizetype>(bytes.size(), 64)));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

QImage decodeImageData(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxDecodedImageBytes) {
        refuse(kUnreadable);
    }
    if (looksLikeHeif(bytes)) {
        return decodeHeif(bytes);
    }
    allowBoundedAllocations();
    QByteArray copy = bytes;  // QBuffer needs a non-const array; the copy shares the data
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        refuse(kUnreadable);
    }
    const QSize size = reader.size();  // from the header: no pixel is decoded yet
    if (!size.isValid()) {
        refuse(kUnreadable);
    }
    checkSize(size.width(), size.height());
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCInfo(lcShelf) << "image decode failed:" << reader.errorString();
        refuse(kUndecodable);
    }
    return image;
}

} // namespace vq

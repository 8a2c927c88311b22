/*
 * Turns a picture, a block of bytes or a file into a small JPEG attachment that fits a byte
 * budget, or into an error saying why not. The entry points form a chain: a file is checked by
 * name and size and read into bytes, bytes are checked against the pixel limits and decoded, and
 * the decoded picture goes to the encoder. The encoder walks a fixed ladder of sizes and qualities
 * and keeps the first acceptable JPEG. Nothing is shared between calls, and failures come back as
 * values of the result, not as exceptions.
 */
#include "support/feedback/BugFeedbackAttachment.h"

#include "platform/RegularFile.h"
#include "support/SupportLog.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>

#include <array>
#include <cmath>
#include <exception>

namespace vq::support {

namespace {

using Error = BugFeedbackAttachmentError;

// One rung of the ladder: the longest side allowed, and the JPEG qualities to try at that size
// from best to worst.
struct Step {
    int side;
    std::array<int, 3> qualities; // 0 ends the list
};
// Tried from top to bottom, so quality is given up first and pixels after that. The order matters
// because encode returns the first result that fits: nine attempts at the most, three on the first
// rung and two on the others.
constexpr std::array<Step, 4> kLadder{{
    {1440, {82, 72, 60}},
    {1152, {68, 56, 0}},
    {900, {56, 44, 0}},
    {680, {46, 36, 0}},
}};

// Takes 64-bit sides so that the product cannot overflow an int. The limits are inclusive: 8000 x
// 8000 is exactly 64,000,000 pixels and passes, 8001 x 8000 does not.
bool tooLarge(qint64 width, qint64 height)
{
    return width > kFeedbackLargestSide || height > kFeedbackLargestSide || width * height > kFeedbackLargestPixels;
}

// The picture on opaque white at size, in sRGB: transparency never reaches the JPEG as black.
QImage renderOnWhite(const QImage& source, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return {};
    }
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), source);
    return canvas;
}

// Gives back empty bytes when the writer fails; acceptable refuses those by their length, so
// encode simply goes on to the next quality.
QByteArray writeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        qCInfo(lcSupport) << "feedback: a JPEG could not be written:" << writer.errorString();
        return {};
    }
    return bytes;
}

// A last check on the writer's output: long enough to be a picture, beginning with the JPEG start
// marker, and within the target, which is inclusive.
bool acceptable(const QByteArray& jpeg, qint64 target)
{
    return jpeg.size() >= 64 && jpeg.startsWith("\xFF\xD8\xFF") && jpeg.size() <= target;
}

} // namespace

// Adding 1023 before the division rounds up: 1024 bytes give 1, 1025 give 2. Zero bytes would give
// 0 and are raised to 1.
qint64 feedbackKilobytes(qint64 bytes)
{
    return std::max<qint64>(1, (bytes + 1023) / 1024);
}

QString hexDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Scales by the larger of the two ratios so the picture covers the whole thumbnail, then centres
// it and lets the overhang be cut. For 1440 x 900 the ratios are 0.15 and about 0.124; 0.15 wins,
// the picture is drawn at 216 x 135, and 11.5 pixels are lost at the top and at the bottom.
QImage feedbackThumbnailImage(const QImage& image)
{
    QImage thumbnail(kFeedbackThumbnailWidth, kFeedbackThumbnailHeight, QImage::Format_RGB32);
    if (thumbnail.isNull() || image.isNull()) {
        return image;
    }
    thumbnail.fill(Qt::white);
    const double scale =
        std::max(double(kFeedbackThumbnailWidth) / image.width(), double(kFeedbackThumbnailHeight) / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(QPointF((kFeedbackThumbnailWidth - drawn.width()) / 2, (kFeedbackThumbnailHeight - drawn.height()) / 2),
               drawn),
        image);
    // Painting ends before the image itself is changed. With a ratio of 2 the 216 x 112 pixels are
    // shown as 108 x 56.
    painter.end();
    thumbnail.setDevicePixelRatio(2);
    return thumbnail;
}

bool isFeedbackImageFile(const QString& path)
{
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
                                        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("bmp"),
                                        QStringLiteral("gif")};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        return false;
    }
    if (extensions.contains(suffix)) {
        return true;
    }
    // Other suffixes are looked up by name alone, so the file is not opened here. Compressed SVG
    // is compared separately, as inherits is asked about the plain SVG type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.name().startsWith(QStringLiteral("image/")) && !type.inherits(QStringLiteral("image/svg+xml"))
        && type.name() != QStringLiteral("image/svg+xml-compressed");
}

BugFeedbackAttachment::Result BugFeedbackAttachment::encode(const QImage& image, qint64 budget)
{
    const qint64 w = image.width();
    const qint64 h = image.height();
    if (w < 1 || h < 1) {
        return Error::unreadable;
    }
    if (tooLarge(w, h)) {
        return Error::imageTooLarge;
    }
    // The budget is held to the encoder's range, so a budget of 10,000 is raised to 24,576 and the
    // JPEG may then be larger than what was asked for.
    const qint64 target = std::clamp(budget, kFeedbackLeastRoom, kFeedbackEncoderCeiling);
    QImage source = image;
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        source.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    const qint64 longer = std::max(w, h);
    // A rung no smaller than the picture leaves its size alone and changes just the quality. A
    // 1000 x 800 picture is tried at full size on the first two rungs, then at 900 x 720.
    for (const Step& step : kLadder) {
        QSize size{int(w), int(h)};
        if (step.side < longer) {
            const double ratio = double(step.side) / double(longer);
            // Rounding can bring the short side of a very narrow picture to 0, hence the floor of
            // 1: at 16384 x 1 the first rung gives 1440 x 1.
            size = QSize(std::max(1, int(std::lround(ratio * w))), std::max(1, int(std::lround(ratio * h))));
        }
        const QImage rendered = renderOnWhite(source, size);
        if (rendered.isNull()) {
            continue;
        }
        for (int quality : step.qualities) {
            if (quality == 0) {
                break;
            }
            QByteArray jpeg = writeJpeg(rendered, quality);
            if (!acceptable(jpeg, target)) {
                continue;
            }
            BugFeedbackAttachment attachment;
            attachment.id = QUuid::createUuid();
            attachment.width = size.width();
            attachment.height = size.height();
            attachment.thumbnail = feedbackThumbnailImage(rendered);
            attachment.digest = hexDigest(jpeg);
            attachment.data = std::move(jpeg);
            return attachment;
        }
    }
    return Error::cannotCompress;
}

BugFeedbackAttachment::Result BugFeedbackAttachment::fromData(const QByteArray& bytes, qint64 budget,
                                                              const FeedbackImageDecoder& decoder)
{
    if (bytes.isEmpty()) {
        return Error::unreadable;
    }
    if (bytes.size() > kFeedbackLargestSource) {
        return Error::imageTooLarge;
    }
    if (!decoder.decode) {
        qCWarning(lcSupport) << "feedback: no image decoder is set";
        return Error::unreadable;
    }
    // The pixel limits are held from the header, before a pixel is decoded; a header that cannot
    // be read leaves the refusal to the decode.
    if (decoder.size) {
        try {
            const QSize size = decoder.size(bytes);
            if (tooLarge(size.width(), size.height())) {
                return Error::imageTooLarge;
            }
        } catch (const std::exception& error) {
            qCInfo(lcSupport) << "feedback: an image's header was not read:" << error.what();
        }
    }
    QImage image;
    try {
        // Decoding is capped at the first rung's side, so larger pixels are not produced just to
        // be scaled away. It also means encode sees the reduced size, which is why the source's
        // own limits are tested above.
        image = decoder.decode(bytes, kFeedbackLargestDecodedSide);
    } catch (const std::exception& error) {
        qCInfo(lcSupport) << "feedback: an image was not read:" << error.what();
        return Error::unreadable;
    }
    return encode(image, budget);
}

BugFeedbackAttachment::Result BugFeedbackAttachment::fromFile(const QString& path, qint64 budget,
                                                              const FeedbackImageDecoder& decoder)
{
    if (!isFeedbackImageFile(path)) {
        return Error::unreadable;
    }
    QFile file;
    QString why;
    if (!platform::openRegularFile(file, path, &why)) {
        qCInfo(lcSupport) << "feedback: an image file was not opened:" << why;
        return Error::unreadable;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        return Error::unreadable;
    }
    if (size > kFeedbackLargestSource) {
        return Error::imageTooLarge;
    }
    // Reads one byte past the limit: a file that has grown since its size was taken then comes out
    // too long, and fromData refuses it. A failed read gives empty bytes, which fromData reports
    // as unreadable.
    return fromData(file.read(kFeedbackLargestSource + 1), budget, decoder);
}

} // namespace vq::support

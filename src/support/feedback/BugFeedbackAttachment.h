#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>
#include <variant>

namespace vq::support {

// Why an image was not attached, in the order the form tells them apart.
enum class BugFeedbackAttachmentError { tooMany, totalTooLarge, duplicate, unreadable, imageTooLarge, cannotCompress };

// The program's loader for outside images (its formats, bounds and orientation handling), handed
// in by the shell; without one nothing decodes.
struct FeedbackImageDecoder {
    // The picture's upright pixel size from its header, nothing decoded; throws when it cannot be
    // read (the decode then decides).
    std::function<QSize(const QByteArray& bytes)> size;
    // The picture upright, at most longestSide pixels on its longer side; throws when unreadable.
    std::function<QImage(const QByteArray& bytes, int longestSide)> decode;
};

inline constexpr qint64 kFeedbackLeastRoom = 24576; // bytes left to try another image
inline constexpr qint64 kFeedbackImageBudget = 204800; // bytes one image may take
inline constexpr qint64 kFeedbackEncoderCeiling = 307200; // the encoder's own upper bound
inline constexpr qint64 kFeedbackLargestSource = 20971520; // bytes of a file or pasted data
inline constexpr int kFeedbackLargestSide = 16384; // pixels of a source image
inline constexpr qint64 kFeedbackLargestPixels = 64000000;
inline constexpr int kFeedbackLargestDecodedSide = 1440; // files and bytes decode no larger
inline constexpr int kFeedbackThumbnailWidth = 216; // pixels; shown at half size
inline constexpr int kFeedbackThumbnailHeight = 112;

// One attached screenshot: re-encoded as a JPEG on white, at most 1440 pixels a side, without any
// of the source's metadata.
struct BugFeedbackAttachment {
    QUuid id;
    QByteArray data; // the JPEG file as sent
    int width = 0;
    int height = 0;
    QImage thumbnail; // 216 x 112 pixels, cut to cover
    QString digest; // SHA-256 of data, 64 lower-case hex digits

    using Result = std::variant<BugFeedbackAttachment, BugFeedbackAttachmentError>;

    // Scales and compresses image until it fits budget (held to 24,576..307,200 bytes).
    static Result encode(const QImage& image, qint64 budget);
    static Result fromData(const QByteArray& bytes, qint64 budget, const FeedbackImageDecoder& decoder);
    static Result fromFile(const QString& path, qint64 budget, const FeedbackImageDecoder& decoder);
};

// A path named like an image: one of the accepted extensions, or another image type by its name,
// never SVG.
bool isFeedbackImageFile(const QString& path);
QImage feedbackThumbnailImage(const QImage& image);
QString hexDigest(const QByteArray& bytes);
// Bytes as the form counts them: KB rounded up, at least 1.
qint64 feedbackKilobytes(qint64 bytes);

} // namespace vq::support

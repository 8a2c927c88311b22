#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace vq::platform {
class TextRecognizer;
} // namespace vq::platform

namespace vq::editor {

// Thrown when a run was cancelled (before a band, at registration, or during a band).
class RecognitionCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "text recognition cancelled"; }
};

// Shared between the main thread, which may cancel once, and the worker's bands, which register
// the recognition requests in flight so that a cancel stops them too.
class RecognitionCancellation {
public:
    using Request = std::shared_ptr<std::atomic<bool>>;

    // Stores the request unless the run is cancelled already (then false: do not start it).
    bool registerRequest(const Request& request);
    void unregisterRequest(const Request& request);
    // Sets the flag and stops every registered request (outside the lock).
    void cancel();
    bool isCancelled() const;

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    QList<Request> m_requests;
};

inline constexpr int kRecognitionBandHeight = 1800;
inline constexpr int kRecognitionBandOverlap = 80;

// The bands an image of this height is recognised in: (top, height) pairs, 1,800 px high,
// each starting 80 px above the end of the previous one.
QList<std::pair<int, int>> recognitionBands(int imageHeight);

// Recognises one band of image and appends its rectangles to results (image pixels, origin
// top-left), de-duplicated against those already there. Throws RecognitionCancelled,
// PirkError("无法读取 OCR 分片") or the recogniser's PlatformError.
void recognizeSensitiveBand(platform::TextRecognizer& recognizer, const QImage& image, int bandTop, int bandHeight,
                            RecognitionCancellation* cancellation, const QStringList& languages,
                            QList<QRectF>& results);

// Every line holding sensitive text (whole line) and every digit run elsewhere, as rectangles in
// image pixels; the bands run in parallel, results keep band order. Any thread; the image is
// only read. Throws like recognizeSensitiveBand; a failing band discards the others' results.
QList<QRectF> detectSensitiveRegions(const QImage& image, RecognitionCancellation* cancellation);
QList<QRectF> detectSensitiveRegions(platform::TextRecognizer& recognizer, const QImage& image,
                                     RecognitionCancellation* cancellation, const QStringList& languages);

// Appends rect unless a rectangle already in results covers more than 80 % of its width and
// of its height.
void appendUnlessDuplicate(QList<QRectF>& results, const QRectF& rect);

} // namespace vq::editor

/*
 * Finds the rectangles of sensitive text and digit runs in an image. The image is split into
 * overlapping bands, each recognised as a pool task, and the band results are moved to image
 * coordinates and merged in band order without duplicates. A RecognitionCancellation shared by the
 * bands holds the stop flags of the requests in flight, so one cancel reaches both running bands
 * and those yet to start. It has no reset, so each run needs a fresh one.
 */
#include "editor/SensitiveRegions.h"

#include "editor/EditorLog.h"
#include "editor/SensitiveText.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/PlatformError.h"
#include "platform/TextRecognizer.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <optional>
#include <variant>

namespace vq::editor {

bool RecognitionCancellation::registerRequest(const Request& request)
{
    // Checking and appending under one lock leaves no gap: a concurrent cancel either finds the
    // request in the list or makes this call refuse it.
    std::lock_guard lock(m_lock);
    if (m_cancelled) {
        return false;
    }
    m_requests.append(request);
    return true;
}

void RecognitionCancellation::unregisterRequest(const Request& request)
{
    std::lock_guard lock(m_lock);
    m_requests.removeAll(request);
}

void RecognitionCancellation::cancel()
{
    QList<Request> running;
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        // Taking the whole list means a second cancel has nothing left to stop, and a band that
        // unregisters later simply finds no entry. The shared pointers keep the flags alive
        // meanwhile.
        running.swap(m_requests);
    }
    for (const Request& request : running) {
        request->store(true);
    }
}

bool RecognitionCancellation::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

// A height of 4000 gives (0, 1800), (1720, 1800) and (3440, 560). The overlap lets text up to 80
// px high that is cut by one band's end appear whole in the next. A height below 1 gives no bands.
QList<std::pair<int, int>> recognitionBands(int imageHeight)
{
    QList<std::pair<int, int>> bands;
    int y = 0;
    while (imageHeight >= 1) {
        const int h = std::min(imageHeight - y, kRecognitionBandHeight);
        bands.append({y, h});
        if (y + h >= imageHeight) {
            break;
        }
        y = y + h - kRecognitionBandOverlap;
    }
    return bands;
}

void appendUnlessDuplicate(QList<QRectF>& results, const QRectF& rect)
{
    for (const QRectF& kept : results) {
        const QRectF overlap = kept.intersected(rect);
        // Only the new rectangle's size counts, so a small one inside a kept one is dropped, while
        // a large one around a small kept one is added. For two boxes 20 high, a shift of 3 down
        // overlaps by 17, more than 16, and is a duplicate.
        if (overlap.height() > 0.8 * rect.height() && overlap.width() > 0.8 * rect.width()) {
            return;
        }
    }
    results.append(rect);
}

namespace {

// The rectangles of one band's lines, in band pixels, before de-duplication.
QList<QRectF> bandRectangles(const QList<platform::RecognizedTextLine>& lines)
{
    QList<QRectF> rects;
    for (const platform::RecognizedTextLine& line : lines) {
        // The whole line is covered here, so its digit runs need no rectangles of their own.
        if (isSensitiveLine(line.text)) {
            rects.append(line.box);
            continue;
        }
        // The raw text is searched, not the normalised form, because the match offsets must index
        // the line's character boxes.
        auto matches = digitRunPattern().globalMatch(line.text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            if (start < 0 || end > line.characterBoxes.size()) {
                continue; // the range does not map onto the recognised characters
            }
            rects.append(line.boxForRange(start, end).value_or(line.box));
        }
    }
    return rects;
}

QList<QRectF> recognizeBandRectangles(platform::TextRecognizer& recognizer, const QImage& image, int bandTop,
                                      int bandHeight, RecognitionCancellation* cancellation,
                                      const QStringList& languages)
{
    const QImage band = image.copy(0, bandTop, image.width(), bandHeight);
    if (band.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("无法读取 OCR 分片")));
    }
    // The recogniser polls this flag through the callback below. Both hold the shared pointer, as
    // does the cancellation's list, so the flag outlives whichever lets go first.
    auto request = std::make_shared<std::atomic<bool>>(false);
    if (cancellation && !cancellation->registerRequest(request)) {
        throw RecognitionCancelled();
    }
    // Unregisters on every way out, exceptions included. It refers to request, so it must be
    // declared after it to be destroyed before it.
    struct Unregister {
        RecognitionCancellation* cancellation;
        const RecognitionCancellation::Request& request;
        ~Unregister()
        {
            if (cancellation) {
                cancellation->unregisterRequest(request);
            }
        }
    } unregister{cancellation, request};
    QList<platform::RecognizedTextLine> lines;
    try {
        lines = recognizer.recognize(band, languages, [request] { return request->load(); });
    } catch (const platform::PlatformError& error) {
        // A stop reported by the platform becomes the same exception as a cancel noticed here, so
        // callers handle one type; other platform errors pass through.
        if (error.domain() == platform::kTextRecognitionErrorDomain
            && error.code() == platform::kTextRecognitionCancelledCode) {
            throw RecognitionCancelled();
        }
        throw;
    }
    // The recogniser may still return normally after a cancel; its lines are then discarded.
    if (cancellation && cancellation->isCancelled()) {
        throw RecognitionCancelled();
    }
    QList<QRectF> rects = bandRectangles(lines);
    for (QRectF& rect : rects) {
        rect.translate(0, bandTop);
    }
    return rects;
}

} // namespace

void recognizeSensitiveBand(platform::TextRecognizer& recognizer, const QImage& image, int bandTop, int bandHeight,
                            RecognitionCancellation* cancellation, const QStringList& languages, QList<QRectF>& results)
{
    // Recognition finishes before the first append, so when it throws, results is left as it was.
    for (const QRectF& rect :
         recognizeBandRectangles(recognizer, image, bandTop, bandHeight, cancellation, languages)) {
        appendUnlessDuplicate(results, rect);
    }
}

QList<QRectF> detectSensitiveRegions(platform::TextRecognizer& recognizer, const QImage& image,
                                     RecognitionCancellation* cancellation, const QStringList& languages)
{
    const QList<std::pair<int, int>> bands = recognitionBands(image.height());
    using Outcome = std::variant<QList<QRectF>, std::exception_ptr>;
    QList<QFuture<Outcome>> running;
    for (const auto& [top, height] : bands) {
        // The recogniser is captured by reference and called from several bands at once, so it
        // must outlive the tasks and allow parallel calls.
        running.append(QtConcurrent::run(
            &platform::recognitionBandPool(), [&recognizer, image, top, height, cancellation, languages]() -> Outcome {
                try {
                    if (cancellation && cancellation->isCancelled()) {
                        throw RecognitionCancelled();
                    }
                    return recognizeBandRectangles(recognizer, image, top, height, cancellation, languages);
                } catch (...) {
                    // Returning the exception as a value lets the loop below collect every band
                    // before anything is thrown.
                    return std::current_exception();
                }
            }));
    }
    QList<QRectF> results;
    std::exception_ptr failure;
    const platform::GlobalPoolLoan loan;
    for (QFuture<Outcome>& future : running) {
        Outcome outcome = future.result();
        // After a failure the loop still waits for the remaining bands, since they use the
        // recogniser and the cancellation by address. Their own errors, often just the resulting
        // cancellation, do not replace the first one in band order.
        if (failure) {
            continue;
        }
        if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            // The first failing band ends the run; the bands still running are told to stop.
            failure = *error;
            if (cancellation) {
                cancellation->cancel();
            }
            continue;
        }
        for (const QRectF& rect : std::get<QList<QRectF>>(outcome)) {
            appendUnlessDuplicate(results, rect);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return results;
}

QList<QRectF> detectSensitiveRegions(const QImage& image, RecognitionCancellation* cancellation)
{
    return detectSensitiveRegions(platform::service<platform::TextRecognizer>(), image, cancellation,
                                  recognitionLanguages());
}

} // namespace vq::editor

#pragma once

#include "platform/Services.h"

#include <QImage>
#include <QThreadPool>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vq::platform {

inline const QString kTextRecognitionErrorDomain = QStringLiteral("vorquell.text-recognition");
inline constexpr qlonglong kTextRecognitionCancelledCode = 1;
inline constexpr qlonglong kTextRecognitionFailedCode = 2;

// One recognised line of text, in pixels of the recognised image (origin top-left).
struct RecognizedTextLine {
    QString text;
    QRectF box;
    // The box of each UTF-16 unit of text; none for the blanks the recogniser put between words.
    QList<std::optional<QRectF>> characterBoxes;

    // The union of the boxes of text[start, end), or none when no unit there has one.
    std::optional<QRectF> boxForRange(qsizetype start, qsizetype end) const;
};

// Text recognition (OCR) of still images in the accurate mode, without language correction.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The lines of image, best candidate only, in reading order. languages are the program's
    // identifiers ("zh-Hans", "en-US", ...). shouldCancel is polled while the work runs; when it
    // answers true the call throws PlatformError with kTextRecognitionCancelledCode. Other
    // failures throw PlatformError with kTextRecognitionFailedCode. Reentrant: any thread, and
    // several calls at once.
    virtual QList<RecognizedTextLine> recognize(const QImage& image, const QStringList& languages,
                                                const std::function<bool()>& shouldCancel) = 0;

    // Lines of a part of the image, handed over as soon as that part is read.
    using LinesRead = std::function<void(const QList<RecognizedTextLine>& lines)>;

    // As recognize, and hands linesRead each part of the lines as soon as it is read, before the
    // call returns: the parts together are the lines returned, in any order (empty parts are not
    // handed). Calls to linesRead come one at a time, on any thread of the recogniser's; a call
    // that fails or is cancelled may have handed some parts before it throws.
    virtual QList<RecognizedTextLine> recognizeInParts(const QImage& image, const QStringList& languages,
                                                       const std::function<bool()>& shouldCancel,
                                                       const LinesRead& linesRead)
    {
        QList<RecognizedTextLine> lines = recognize(image, languages, shouldCancel);
        if (linesRead && !lines.isEmpty()) {
            linesRead(lines);
        }
        return lines;
    }

    // Loads what calls in these languages need (the models) ahead of them, so that the first call
    // does not wait for it. Returns at once: the loading runs on a thread of the recogniser's own,
    // and a call that starts meanwhile takes what is ready. Any thread.
    virtual void prepare(const QStringList& languages) { Q_UNUSED(languages); }

    // Gives back the memory kept between calls (loaded models), now or, while calls run, when the
    // last of them ends. The next call loads again. Any thread.
    virtual void releaseResources() {}
};

template <>
std::shared_ptr<TextRecognizer> makeDefaultService<TextRecognizer>();

// Thread pools of the size of the machine for recognition work: one for the bands of an image,
// one for the text blocks of a band (apart, so a band waiting for its blocks never holds the
// threads they need).
QThreadPool& recognitionBandPool();
QThreadPool& recognitionBlockPool();

// While alive, a thread of Qt's global pool that waits for other threads, or reads for long, lends
// its place in that pool: what it waits for can itself need the pool (an image conversion spreads
// over it), and so can the main thread's painting (a scaled image), which a pool of one thread (a
// one-core machine) would otherwise not run until the read ends. Nothing on other threads.
class GlobalPoolLoan {
public:
    GlobalPoolLoan();
    ~GlobalPoolLoan();
    GlobalPoolLoan(const GlobalPoolLoan&) = delete;
    GlobalPoolLoan& operator=(const GlobalPoolLoan&) = delete;

private:
    bool m_lent = false;
};

} // namespace vq::platform

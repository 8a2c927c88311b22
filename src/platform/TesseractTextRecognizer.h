#pragma once

#include "platform/TextRecognizer.h"

#include <QObject>
#include <QRect>
#include <QSize>

namespace vq::platform {

// Text recognition with Tesseract 5 (LSTM engine, dictionaries off) and Debian's language data.
// Initialised engines are kept per language set and reused, at most one per core (and four) for
// each set, until releaseResources. None is made before the first call (or prepare), which makes
// the engines a page of its size reads on, all at once. A page's layout is found once (on an
// engine that loads no language when the page is for several, made at once); a small page is then
// read on the same engine, a larger one in areas (its columns cut into bands), at once on several
// cores, the most work first. Once the program is about to quit, reads stop at their next word and
// throw as cancelled ones do.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // enginesPerSet: how many engines one language set may have at once (one per core, at most
    // four, when 0).
    explicit TesseractTextRecognizer(int enginesPerSet = 0);
    ~TesseractTextRecognizer() override;

    QList<RecognizedTextLine> recognize(const QImage& image, const QStringList& languages,
                                        const std::function<bool()>& shouldCancel) override;
    QList<RecognizedTextLine> recognizeInParts(const QImage& image, const QStringList& languages,
                                               const std::function<bool()>& shouldCancel,
                                               const LinesRead& linesRead) override;
    void prepare(const QStringList& languages) override;
    void releaseResources() override;

    // The engines kept or reading now (for the memory checks).
    qsizetype loadedEngines() const;
    // Waits until the engines asked for by prepare are made (for tests and benchmarks).
    void waitUntilPrepared();

    // The Tesseract language string for the program's identifiers ("zh-Hans" -> "chi_sim", ...),
    // joined with "+"; identifiers without data are left out, "eng" when none remains.
    static QString tesseractLanguages(const QStringList& languages);

private:
    struct Pool;
    class EngineLoan;
    // Reads one area of rgb; boxes in rgb's pixels. pageLines: the lines the page's layout found.
    QList<RecognizedTextLine> recognizeArea(EngineLoan& engine, const QImage& rgb, const QRect& area,
                                            const QList<QRect>& pageLines, const std::function<bool()>& shouldCancel);

    // Starts making engines of the set, up to wanted (and the cap), each on a thread of its own.
    void makeAhead(const QString& codes, int wanted);
    // How many engines a read of a picture of this size can use at once.
    int enginesForPixels(QSize size) const;

    std::unique_ptr<Pool> m_pool;
    // The threads that make the engines asked for ahead of reads, one per engine of a set.
    std::unique_ptr<QThreadPool> m_preparing;
    // Ends the quit connection with this recogniser.
    std::unique_ptr<QObject> m_quitGuard;
};

} // namespace vq::platform

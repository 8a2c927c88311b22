#pragma once

#include "platform/TextRecognizer.h"

#include <QRect>


namespace vq::platform {

// Text recognition with Tesseract 5 (LSTM engine, dictionaries off) and Debian's language data.
// Initialised engines are kept per language set and reused, one per concurrent call, until
// releaseResources. A page is read in areas (its columns cut into bands), at once on several
// cores, one thread each.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    QList<RecognizedTextLine> recognize(const QImage& image, const QStringList& languages,
                                        const std::function<bool()>& shouldCancel) override;
    void releaseResources() override;

    // The engines kept or reading now (for the memory checks).
    qsizetype loadedEngines() const;

    // The Tesseract language string for the program's identifiers ("zh-Hans" -> "chi_sim", ...),
    // joined with "+"; identifiers without data are left out, "eng" when none remains.
    static QString tesseractLanguages(const QStringList& languages);

private:
    // The page's text blocks in reading order, and their lines.
    struct PageLayout {
        QList<QRect> blocks;
        QList<QRect> lines;
    };
    PageLayout pageLayout(const QImage& rgb, const QString& codes);
    // Recognises one area of rgb; boxes in rgb's pixels. singleColumn: the area's lines are found
    // without looking for columns in it.
    QList<RecognizedTextLine> recognizeArea(const QImage& rgb, const QRect& area, const QString& codes,
                                            const std::function<bool()>& shouldCancel, bool singleColumn = false);

    struct Pool;
    class EngineLoan;
    std::unique_ptr<Pool> m_pool;
};

} // namespace vq::platform

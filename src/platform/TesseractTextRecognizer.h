#pragma once

#include "platform/TextRecognizer.h"

#include <QRect>

#include <optional>

namespace vq::platform {

// Text recognition with Tesseract 5 (LSTM engine, dictionaries off) and Debian's language data.
// Initialised engines are kept per language set and reused, one per concurrent call. The text
// blocks of a page are recognised at once on several cores.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    QList<RecognizedTextLine> recognize(const QImage& image, const QStringList& languages,
                                        const std::function<bool()>& shouldCancel) override;

    // The Tesseract language string for the program's identifiers ("zh-Hans" -> "chi_sim", ...),
    // joined with "+"; identifiers without data are left out, "eng" when none remains.
    static QString tesseractLanguages(const QStringList& languages);

private:
    // The areas recognised at once: the page's text blocks, and within a block of many lines,
    // runs of its lines, so that every core has work.
    QList<QRect> layoutAreas(const QImage& rgb, const QString& codes);
    // Recognises one block of rgb, or the whole page without one; boxes in rgb's pixels.
    QList<RecognizedTextLine> recognizeArea(const QImage& rgb, const std::optional<QRect>& block, const QString& codes,
                                            const std::function<bool()>& shouldCancel);

    struct Pool;
    class EngineLoan;
    std::unique_ptr<Pool> m_pool;
};

} // namespace vq::platform

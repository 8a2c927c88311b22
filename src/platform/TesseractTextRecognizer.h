#pragma once

#include "platform/TextRecognizer.h"

namespace vq::platform {

// Text recognition with Tesseract 5 (LSTM engine, dictionaries off) and Debian's language data.
// Initialised engines are kept per language set and reused, one per concurrent call. A tall image
// is cut at blank rows into slices that are recognised at once on several cores.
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
    // Recognises rgb (RGB888) from row top down; boxes in rgb's pixels.
    QList<RecognizedTextLine> recognizeSlice(const QImage& rgb, int top, const QString& codes,
                                             const std::function<bool()>& shouldCancel);

    struct Pool;
    std::unique_ptr<Pool> m_pool;
};

} // namespace vq::platform

#include "platform/TesseractTextRecognizer.h"

#include "platform/FakeTextRecognizer.h"
#include "platform/PlatformError.h"
#include "platform/PlatformLog.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <map>
#include <vector>

namespace vq::platform {

namespace {

// Tesseract reads the resolution from image files; screenshots carry none, so this is what the
// command line tool assumes for them too.
constexpr int kSourceResolution = 70;

PlatformError recognitionError(qlonglong code, const QString& description)
{
    return PlatformError(kTextRecognitionErrorDomain, code, description);
}

std::unique_ptr<tesseract::TessBaseAPI> makeEngine(const QString& languages)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // No language correction: the dictionaries are not loaded.
    const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
    const std::vector<std::string> values{"0", "0"};
    if (engine->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                     false)
        != 0) {
        throw recognitionError(kTextRecognitionFailedCode,
                               QStringLiteral("text recognition data for %1 is missing").arg(languages));
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

// Rows without ink: every pixel within a small distance of the row's first pixel.
QList<bool> blankRows(const QImage& rgb)
{
    QList<bool> blank(rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        bool plain = true;
        for (int x = 1; x < rgb.width() && plain; ++x) {
            const uchar* p = row + x * 3;
            plain = std::abs(p[0] - row[0]) <= 12 && std::abs(p[1] - row[1]) <= 12 && std::abs(p[2] - row[2]) <= 12;
        }
        blank[y] = plain;
    }
    return blank;
}

// Where to cut an image into slices that can be recognised at once on several cores: only in
// the middle of runs of at least 6 blank rows, so no line of text is ever cut, near equal parts.
QList<int> sliceCuts(const QImage& rgb, int slices)
{
    QList<int> cuts{0};
    if (slices < 2) {
        cuts.append(rgb.height());
        return cuts;
    }
    const QList<bool> blank = blankRows(rgb);
    QList<int> middles;
    for (int y = 0; y < rgb.height();) {
        if (!blank[y]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < rgb.height() && blank[end]) {
            ++end;
        }
        if (end - y >= 6 && y > 0 && end < rgb.height()) {
            middles.append((y + end) / 2);
        }
        y = end;
    }
    for (int k = 1; k < slices; ++k) {
        const int wanted = rgb.height() * k / slices;
        int best = -1;
        for (int middle : middles) {
            if (middle > cuts.last() + 40 && (best < 0 || std::abs(middle - wanted) < std::abs(best - wanted))) {
                best = middle;
            }
        }
        if (best > 0 && std::abs(best - wanted) <= rgb.height() / (2 * slices)) {
            cuts.append(best);
        }
    }
    cuts.append(rgb.height());
    return cuts;
}

} // namespace

struct TesseractTextRecognizer::Pool {
    QMutex mutex;
    std::map<QString, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle;

    std::unique_ptr<tesseract::TessBaseAPI> take(const QString& languages)
    {
        {
            QMutexLocker lock(&mutex);
            auto& engines = idle[languages];
            if (!engines.empty()) {
                auto engine = std::move(engines.back());
                engines.pop_back();
                return engine;
            }
        }
        return makeEngine(languages);
    }

    void give(const QString& languages, std::unique_ptr<tesseract::TessBaseAPI> engine)
    {
        engine->Clear();
        QMutexLocker lock(&mutex);
        idle[languages].push_back(std::move(engine));
    }
};

TesseractTextRecognizer::TesseractTextRecognizer() : m_pool(std::make_unique<Pool>()) {}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QString TesseractTextRecognizer::tesseractLanguages(const QStringList& languages)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("zh-Hans"), QStringLiteral("chi_sim")}, {QStringLiteral("zh-Hant"), QStringLiteral("chi_tra")},
        {QStringLiteral("en-US"), QStringLiteral("eng")},       {QStringLiteral("ja-JP"), QStringLiteral("jpn")},
        {QStringLiteral("ko-KR"), QStringLiteral("kor")},       {QStringLiteral("de-DE"), QStringLiteral("deu")},
    };
    QStringList codes;
    for (const QString& language : languages) {
        const QString code = table.value(language);
        if (!code.isEmpty() && !codes.contains(code)) {
            codes.append(code);
        }
    }
    return codes.isEmpty() ? QStringLiteral("eng") : codes.join(QLatin1Char('+'));
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognizeSlice(const QImage& rgb, int top, const QString& codes,
                                                                 const std::function<bool()>& shouldCancel)
{
    auto engine = m_pool->take(codes);
    struct Return {
        Pool& pool;
        const QString& codes;
        std::unique_ptr<tesseract::TessBaseAPI>& engine;
        ~Return() { pool.give(codes, std::move(engine)); }
    } giveBack{*m_pool, codes, engine};

    engine->SetImage(rgb.constScanLine(top), rgb.width(), rgb.height() - top, 3, int(rgb.bytesPerLine()));
    engine->SetSourceResolution(kSourceResolution);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = const_cast<std::function<bool()>*>(&shouldCancel);
    monitor.cancel = [](void* context, int) -> bool {
        const auto& cancel = *static_cast<const std::function<bool()>*>(context);
        return cancel && cancel();
    };
    const int status = engine->Recognize(&monitor);
    if (shouldCancel && shouldCancel()) {
        throw recognitionError(kTextRecognitionCancelledCode, QStringLiteral("text recognition was cancelled"));
    }
    if (status != 0) {
        throw recognitionError(kTextRecognitionFailedCode, QStringLiteral("text recognition failed"));
    }

    QList<RecognizedTextLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
    if (!it) {
        return lines;
    }
    RecognizedTextLine current;
    auto flush = [&] {
        if (!current.text.trimmed().isEmpty()) {
            lines.append(std::move(current));
        }
        current = {};
    };
    auto boxAt = [&](tesseract::PageIteratorLevel level) -> std::optional<QRectF> {
        int left = 0, upper = 0, right = 0, bottom = 0;
        if (!it->BoundingBox(level, &left, &upper, &right, &bottom)) {
            return std::nullopt;
        }
        return QRectF(left, upper + top, right - left, bottom - upper);
    };
    it->Begin();
    do {
        if (it->Empty(tesseract::RIL_SYMBOL)) {
            continue;
        }
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            flush();
            current.box = boxAt(tesseract::RIL_TEXTLINE).value_or(QRectF());
        } else if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            current.text.append(QLatin1Char(' '));
            current.characterBoxes.append(std::nullopt);
        }
        std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!symbol) {
            continue;
        }
        const QString text = QString::fromUtf8(symbol.get());
        const auto box = boxAt(tesseract::RIL_SYMBOL);
        for (qsizetype i = 0; i < text.size(); ++i) {
            current.text.append(text[i]);
            current.characterBoxes.append(box);
        }
    } while (it->Next(tesseract::RIL_SYMBOL));
    flush();
    return lines;
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                            const std::function<bool()>& shouldCancel)
{
    if (image.isNull()) {
        return {};
    }
    const QString codes = tesseractLanguages(languages);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int wanted = std::clamp(rgb.height() / 200, 1, std::max(1, QThread::idealThreadCount()));
    const QList<int> cuts = sliceCuts(rgb, wanted);
    if (cuts.size() == 2) {
        return recognizeSlice(rgb, 0, codes, shouldCancel);
    }
    // Slices run at once, each on its own engine; their lines join in slice order.
    using Outcome = std::pair<QList<RecognizedTextLine>, std::exception_ptr>;
    QList<QFuture<Outcome>> slices;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const QImage slice = rgb.copy(0, cuts[i], rgb.width(), cuts[i + 1] - cuts[i]);
        const int offset = cuts[i];
        slices.append(QtConcurrent::run(&recognitionSlicePool(), [this, slice, offset, codes, &shouldCancel]() -> Outcome {
            QList<RecognizedTextLine> lines;
            try {
                lines = recognizeSlice(slice, 0, codes, shouldCancel);
            } catch (...) {
                return {{}, std::current_exception()};
            }
            for (RecognizedTextLine& line : lines) {
                line.box.translate(0, offset);
                for (auto& box : line.characterBoxes) {
                    if (box) {
                        box->translate(0, offset);
                    }
                }
            }
            return {lines, nullptr};
        }));
    }
    QList<RecognizedTextLine> lines;
    std::exception_ptr failure;
    for (auto& slice : slices) {
        const Outcome outcome = slice.result();
        if (outcome.second && !failure) {
            failure = outcome.second;
        }
        lines += outcome.first;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return lines;
}

template <>
std::shared_ptr<TextRecognizer> makeDefaultService<TextRecognizer>()
{
    if (useFakes()) {
        return std::make_shared<FakeTextRecognizer>();
    }
    return std::make_shared<TesseractTextRecognizer>();
}

} // namespace vq::platform

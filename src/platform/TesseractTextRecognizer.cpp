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

bool isTextBlock(tesseract::PolyBlockType type)
{
    return tesseract::PTIsTextType(type) || type == tesseract::PT_TABLE;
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

// An engine borrowed from the pool with the image set on it; it goes back to the pool, cleared,
// however the recognition ends.
class TesseractTextRecognizer::EngineLoan {
public:
    EngineLoan(Pool& pool, const QString& codes, const QImage& rgb)
        : m_pool(pool), m_codes(codes), m_engine(pool.take(codes))
    {
        m_engine->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        m_engine->SetSourceResolution(kSourceResolution);
    }
    ~EngineLoan() { m_pool.give(m_codes, std::move(m_engine)); }
    EngineLoan(const EngineLoan&) = delete;
    EngineLoan& operator=(const EngineLoan&) = delete;

    tesseract::TessBaseAPI* operator->() const { return m_engine.get(); }

private:
    Pool& m_pool;
    const QString& m_codes;
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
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

QList<RecognizedTextLine> TesseractTextRecognizer::recognizeArea(const QImage& rgb, const std::optional<QRect>& block,
                                                                const QString& codes,
                                                                const std::function<bool()>& shouldCancel)
{
    EngineLoan engine(*m_pool, codes, rgb);
    // One block of the page's layout is recognised as the block it was found to be.
    engine->SetPageSegMode(block ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    if (block) {
        engine->SetRectangle(block->x(), block->y(), block->width(), block->height());
    }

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
    // Deleted through its base, whose destructor lives in the library: the derived class's inline
    // one would need data of the library, which the program takes functions only from.
    tesseract::ResultIterator* const it = engine->GetIterator();
    const std::unique_ptr<tesseract::PageIterator> owner(it);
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
        return QRectF(left, upper, right - left, bottom - upper);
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

QList<QRect> TesseractTextRecognizer::layoutAreas(const QImage& rgb, const QString& codes)
{
    struct Block {
        QRect rect;
        QList<QRect> lines;
    };
    QList<Block> blocks;
    {
        EngineLoan engine(*m_pool, codes, rgb);
        engine->SetPageSegMode(tesseract::PSM_AUTO);
        std::unique_ptr<tesseract::PageIterator> it(engine->AnalyseLayout());
        if (!it) {
            return {};
        }
        bool inText = false;
        it->Begin();
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
                inText = isTextBlock(it->BlockType()) && it->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom);
                if (inText) {
                    blocks.append({QRect(left, top, right - left, bottom - top), {}});
                }
            }
            if (inText && it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                blocks.back().lines.append(QRect(left, top, right - left, bottom - top));
            }
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }

    // About two runs per core, so a slow run does not leave the others idle at the end.
    qsizetype lineCount = 0;
    for (const Block& block : blocks) {
        lineCount += block.lines.size();
    }
    const qsizetype runs = 2 * std::max(1, recognitionBlockPool().maxThreadCount());
    const qsizetype perRun = std::max<qsizetype>(4, (lineCount + runs - 1) / runs);
    QList<QRect> areas;
    for (const Block& block : blocks) {
        const QList<QRect>& lines = block.lines;
        if (lines.size() < 2 * perRun) {
            areas.append(block.rect);
            continue;
        }
        // A run spans the block's width and reaches half way to the neighbouring runs' lines, so
        // each line is found whole in exactly one run.
        int top = block.rect.top();
        for (qsizetype first = 0; first < lines.size(); first += perRun) {
            const qsizetype last = std::min(first + perRun, lines.size()) - 1;
            const int bottom = last + 1 < lines.size() ? (lines[last].bottom() + lines[last + 1].top()) / 2
                                                       : block.rect.bottom();
            if (bottom >= top) {
                areas.append(QRect(QPoint(block.rect.left(), top), QPoint(block.rect.right(), bottom)));
            }
            top = bottom + 1;
        }
    }
    return areas;
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                            const std::function<bool()>& shouldCancel)
{
    if (image.isNull()) {
        return {};
    }
    const QString codes = tesseractLanguages(languages);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The page's layout is found once, as the whole-page recognition would; its text blocks (or
    // runs of a long block's lines) are then recognised at once on several cores, each on its
    // own engine, and their lines joined in the layout's reading order.
    const QList<QRect> blocks = layoutAreas(rgb, codes);
    if (blocks.size() < 2) {
        return recognizeArea(rgb, std::nullopt, codes, shouldCancel);
    }
    using Outcome = std::pair<QList<RecognizedTextLine>, std::exception_ptr>;
    QList<QFuture<Outcome>> running;
    for (const QRect& block : blocks) {
        running.append(QtConcurrent::run(&recognitionBlockPool(), [this, &rgb, block, &codes, &shouldCancel]() -> Outcome {
            try {
                return {recognizeArea(rgb, block, codes, shouldCancel), nullptr};
            } catch (...) {
                return {{}, std::current_exception()};
            }
        }));
    }
    QList<RecognizedTextLine> lines;
    std::exception_ptr failure;
    for (auto& block : running) {
        const Outcome outcome = block.result();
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

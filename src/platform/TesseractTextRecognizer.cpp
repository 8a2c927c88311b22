#include "platform/TesseractTextRecognizer.h"

#include "platform/FakeTextRecognizer.h"
#include "platform/PlatformError.h"
#include "platform/PlatformLog.h"
#include "platform/ReadingBands.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <malloc.h>
#include <omp.h>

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

// Areas hold about this many lines at the least: each costs a layout pass of its own, and its lines
// are read better with a few others around them (fewer lines a read made more errors than reading
// the whole page).
constexpr qsizetype kLinesPerArea = 6;

// Tesseract's LSTM runs parts of each line on a team of OpenMP threads. The program reads bands on
// every core already; more threads on top only contend for them (and OpenMP's spin while
// waiting), which made a warm read several times slower. Parallel regions started from this
// thread run on it alone. The setting belongs to the calling thread.
void readOnThisThreadOnly()
{
    omp_set_max_active_levels(0);
}

bool isTextBlock(tesseract::PolyBlockType type)
{
    return tesseract::PTIsTextType(type) || type == tesseract::PT_TABLE;
}

// Characters read, the blanks between words left out.
qsizetype readCharacters(const QList<RecognizedTextLine>& lines)
{
    qsizetype count = 0;
    for (const RecognizedTextLine& line : lines) {
        count += std::count_if(line.text.cbegin(), line.text.cend(), [](QChar c) { return !c.isSpace(); });
    }
    return count;
}

} // namespace

struct TesseractTextRecognizer::Pool {
    QMutex mutex;
    std::map<QString, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle;
    int onLoan = 0;
    // A release was asked for while engines were on loan: the pool empties when the last returns.
    bool releaseWhenIdle = false;

    std::unique_ptr<tesseract::TessBaseAPI> take(const QString& languages)
    {
        {
            QMutexLocker lock(&mutex);
            ++onLoan;
            auto& engines = idle[languages];
            if (!engines.empty()) {
                auto engine = std::move(engines.back());
                engines.pop_back();
                return engine;
            }
        }
        try {
            return makeEngine(languages);
        } catch (...) {
            give(languages, nullptr);
            throw;
        }
    }

    void give(const QString& languages, std::unique_ptr<tesseract::TessBaseAPI> engine)
    {
        if (engine) {
            engine->Clear();
        }
        decltype(idle) dropped;
        {
            QMutexLocker lock(&mutex);
            if (engine) {
                idle[languages].push_back(std::move(engine));
            }
            if (--onLoan == 0 && releaseWhenIdle) {
                releaseWhenIdle = false;
                dropped.swap(idle);
            }
        }
        drop(std::move(dropped));
    }

    void release()
    {
        decltype(idle) dropped;
        {
            QMutexLocker lock(&mutex);
            // Engines still reading keep the idle ones in use until the reads end.
            if (onLoan > 0) {
                releaseWhenIdle = true;
                return;
            }
            dropped.swap(idle);
        }
        drop(std::move(dropped));
    }

    qsizetype loaded()
    {
        QMutexLocker lock(&mutex);
        qsizetype count = onLoan;
        for (const auto& [languages, engines] : idle) {
            count += qsizetype(engines.size());
        }
        return count;
    }

    // Engines hold their models in many allocations that the allocator keeps unless asked.
    static void drop(decltype(idle) engines)
    {
        if (engines.empty()) {
            return;
        }
        qsizetype count = 0;
        for (const auto& [languages, list] : engines) {
            count += qsizetype(list.size());
        }
        engines.clear();
        ::malloc_trim(0);
        qCDebug(lcPlatform) << "text recognition released" << count << "idle engines";
    }
};

// An engine borrowed from the pool with the image set on it; it goes back to the pool, cleared,
// however the recognition ends.
class TesseractTextRecognizer::EngineLoan {
public:
    EngineLoan(Pool& pool, const QString& codes, const QImage& rgb)
        : m_pool(pool), m_codes(codes), m_engine(pool.take(codes))
    {
        readOnThisThreadOnly();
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

QList<RecognizedTextLine> TesseractTextRecognizer::recognizeArea(const QImage& rgb, const QRect& area,
                                                                const QString& codes,
                                                                const std::function<bool()>& shouldCancel,
                                                                bool singleColumn)
{
    // An area is read as a page of its own: its layout finds its blocks and whole lines, so every
    // line is read with the rest of it. (Tesseract's own rectangle of a page reads lines from the
    // wrong place: garbage.)
    const QImage page = area == rgb.rect() ? rgb : rgb.copy(area);
    EngineLoan engine(*m_pool, codes, page);
    engine->SetPageSegMode(singleColumn ? tesseract::PSM_SINGLE_COLUMN : tesseract::PSM_AUTO);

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
        return QRectF(area.left() + left, area.top() + upper, right - left, bottom - upper);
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

TesseractTextRecognizer::PageLayout TesseractTextRecognizer::pageLayout(const QImage& rgb, const QString& codes)
{
    PageLayout layout;
    EngineLoan engine(*m_pool, codes, rgb);
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    std::unique_ptr<tesseract::PageIterator> it(engine->AnalyseLayout());
    if (!it) {
        return layout;
    }
    bool inText = false;
    it->Begin();
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            inText = isTextBlock(it->BlockType()) && it->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom);
            if (inText) {
                layout.blocks.append(QRect(left, top, right - left, bottom - top));
            }
        }
        if (inText && it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
            layout.lines.append(QRect(left, top, right - left, bottom - top));
        }
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return layout;
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                            const std::function<bool()>& shouldCancel)
{
    if (image.isNull()) {
        return {};
    }
    const QString codes = tesseractLanguages(languages);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The page's layout is found once; the page is then cut into areas between its columns and
    // rows of lines, about two per core, read at once each on its own engine, in reading order.
    const PageLayout layout = pageLayout(rgb, codes);
    const int threads = std::max(1, recognitionBlockPool().maxThreadCount());
    const int areaCount = int(std::min<qsizetype>(2 * threads, layout.lines.size() / kLinesPerArea));
    const QList<QRect> areas = areaCount < 2 ? QList<QRect>{rgb.rect()} : readingAreas(layout.blocks, layout.lines, rgb.rect(), areaCount);
    if (areas.size() < 2) {
        return recognizeArea(rgb, rgb.rect(), codes, shouldCancel);
    }
    using Outcome = std::pair<QList<RecognizedTextLine>, std::exception_ptr>;
    QList<QFuture<Outcome>> running;
    for (const QRect& area : areas) {
        running.append(QtConcurrent::run(&recognitionBlockPool(), [this, &rgb, area, &codes, &shouldCancel, &layout]() -> Outcome {
            try {
                QList<RecognizedTextLine> lines = recognizeArea(rgb, area, codes, shouldCancel);
                // Alone, an area's layout may take gaps in a line of large text for columns and
                // read the pieces apart, dropping characters at their edges; the page's layout
                // knows them as one line, and the area is read again as the one column it is.
                // The column's reading stays only where it recovers characters: a split of small
                // text that lost none reads no better as one column.
                QList<QRectF> read;
                for (const RecognizedTextLine& line : lines) {
                    read.append(line.box);
                }
                if (splitsALine(layout.lines, read)) {
                    QList<RecognizedTextLine> column = recognizeArea(rgb, area, codes, shouldCancel, true);
                    const bool recovers = readCharacters(column) > readCharacters(lines);
                    qCDebug(lcPlatform) << "text recognition: read" << area << "again as one column;"
                                        << (recovers ? "it recovers characters" : "the first reading stays");
                    if (recovers) {
                        lines = std::move(column);
                    }
                }
                return {lines, nullptr};
            } catch (...) {
                return {{}, std::current_exception()};
            }
        }));
    }
    QList<RecognizedTextLine> lines;
    std::exception_ptr failure;
    const GlobalPoolLoan loan;
    for (auto& area : running) {
        const Outcome outcome = area.result();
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

void TesseractTextRecognizer::releaseResources()
{
    m_pool->release();
}

qsizetype TesseractTextRecognizer::loadedEngines() const
{
    return m_pool->loaded();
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

#include "platform/TesseractTextRecognizer.h"

#include "platform/FakeTextRecognizer.h"
#include "platform/LibraryPages.h"
#include "platform/PlatformError.h"
#include "platform/PlatformLog.h"
#include "platform/ReadingBands.h"
#include "platform/UniversalAmbiguities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrent>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <malloc.h>
#include <time.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <optional>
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

// The pool's name for engines that find layouts only: they load no language.
const QString kLayoutOnly;

std::unique_ptr<tesseract::TessBaseAPI> makeEngine(const QString& languages)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    if (languages == kLayoutOnly) {
        engine->InitForAnalysePage();
        engine->SetPageSegMode(tesseract::PSM_AUTO);
        return engine;
    }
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

// Areas hold about this many lines at the least: each costs a line-finding pass of its own, and its
// lines are read better with a few others around them.
constexpr qsizetype kLinesPerArea = 6;

// Tesseract's LSTM runs parts of each line on a team of OpenMP threads. The program reads areas on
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

// Milliseconds since the clock was made, on the wall and on the CPU of the calling thread (which
// the load of other programs leaves alone), for the log of each stage.
class StageClock {
public:
    StageClock() { m_wall.start(); }
    QString since() const { return QStringLiteral("at %1 ms").arg(m_wall.nsecsElapsed() / 1e6, 0, 'f', 0); }

private:
    QElapsedTimer m_wall;
};

class ThreadCpuClock {
public:
    ThreadCpuClock() : m_start(now()) {}
    QString since() const { return QStringLiteral("%1 ms CPU").arg((now() - m_start) / 1e6, 0, 'f', 0); }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    qint64 m_start;
};

PlatformError cancelled()
{
    return recognitionError(kTextRecognitionCancelledCode, QStringLiteral("text recognition was cancelled"));
}

} // namespace

struct TesseractTextRecognizer::Pool {
    using Engine = std::unique_ptr<tesseract::TessBaseAPI>;
    struct Set {
        std::vector<Engine> idle;
        // Idle, on loan and being made: never more than the cap.
        int count = 0;
    };

    explicit Pool(int cap) : cap(cap) {}

    const int cap;
    QMutex mutex;
    QWaitCondition returned;
    std::map<QString, Set> sets;
    // On loan or being made, over all sets.
    int busy = 0;
    // A release was asked for while engines were busy: the idle ones go when the last returns.
    bool releaseWhenIdle = false;
    // Renewed by each release; engines prepared for an older one are not made any more.
    quint64 generation = 0;
    // The program quits: no engine is kept or made any more, so none outlives Tesseract's shared
    // data, and reads stop at their next word (a read that starts now stops at once): a quit never
    // waits for a page to be read.
    std::atomic<bool> closed{false};

    // An idle engine of the set, a new one while the set is under its cap, else the next one given
    // back (no caller holds one engine while it waits for another, so somebody gives one back).
    Engine take(const QString& codes)
    {
        QMutexLocker lock(&mutex);
        Set* set = &sets[codes];
        while (!closed && set->idle.empty() && set->count >= cap) {
            returned.wait(&mutex);
            set = &sets[codes];
        }
        if (closed) {
            throw cancelled();
        }
        ++busy;
        if (!set->idle.empty()) {
            Engine engine = std::move(set->idle.back());
            set->idle.pop_back();
            return engine;
        }
        ++set->count;
        lock.unlock();
        try {
            return makeEngine(codes);
        } catch (...) {
            give(codes, nullptr);
            throw;
        }
    }

    // Makes one more engine of the set for prepare, unless it has enough or a release came since.
    bool prepareOne(const QString& codes, int wanted, quint64 since)
    {
        {
            QMutexLocker lock(&mutex);
            Set& set = sets[codes];
            if (closed || generation != since || set.count >= std::min(wanted, cap)) {
                return false;
            }
            ++set.count;
            ++busy;
        }
        Engine engine;
        try {
            engine = makeEngine(codes);
        } catch (const PlatformError& error) {
            qCWarning(lcPlatform).noquote() << "text recognition engines not prepared:" << error.description();
        }
        const bool made = bool(engine);
        give(codes, std::move(engine));
        return made && !closed;
    }

    // Takes back an engine (none: its making failed) and wakes a caller waiting for one.
    void give(const QString& codes, Engine engine)
    {
        if (engine) {
            engine->Clear();
        }
        std::vector<Engine> dropped;
        {
            QMutexLocker lock(&mutex);
            Set& set = sets[codes];
            if (engine && !closed) {
                set.idle.push_back(std::move(engine));
            } else {
                --set.count;
                if (engine) {
                    dropped.push_back(std::move(engine));
                }
            }
            if (--busy == 0 && releaseWhenIdle) {
                releaseWhenIdle = false;
                std::vector<Engine> idle = takeIdle();
                std::move(idle.begin(), idle.end(), std::back_inserter(dropped));
            }
        }
        returned.wakeAll();
        drop(std::move(dropped));
    }

    void release()
    {
        std::vector<Engine> dropped;
        {
            QMutexLocker lock(&mutex);
            ++generation;
            // Engines still reading keep the idle ones in use until the reads end.
            if (busy > 0) {
                releaseWhenIdle = true;
                return;
            }
            dropped = takeIdle();
        }
        drop(std::move(dropped));
    }

    // Reads stop and no engine is made or kept any more; returns at once (an engine being made
    // goes once it is made).
    void stop()
    {
        {
            QMutexLocker lock(&mutex);
            closed = true;
        }
        returned.wakeAll();
    }

    void close()
    {
        stop();
        release();
    }

    qsizetype loaded()
    {
        QMutexLocker lock(&mutex);
        qsizetype count = 0;
        for (const auto& [codes, set] : sets) {
            count += set.count;
        }
        return count;
    }

private:
    std::vector<Engine> takeIdle()
    {
        std::vector<Engine> idle;
        for (auto& [codes, set] : sets) {
            set.count -= int(set.idle.size());
            std::move(set.idle.begin(), set.idle.end(), std::back_inserter(idle));
            set.idle.clear();
        }
        return idle;
    }

    // Engines hold their models in many allocations that the allocator keeps unless asked; the
    // word lists they shared stay in Tesseract's own cache until the last engine has gone.
    void drop(std::vector<Engine> engines)
    {
        if (engines.empty()) {
            return;
        }
        const qsizetype count = qsizetype(engines.size());
        engines.clear();
        // The program or the recogniser ends: giving memory and pages back only delays that.
        if (closed) {
            qCDebug(lcPlatform) << "text recognition closed," << count << "engines dropped";
            return;
        }
        if (loaded() == 0) {
            tesseract::TessBaseAPI::ClearPersistentCache();
            // The library and what it alone brought in are loaded on first use; with no engine
            // left their code need not stay resident until the next recognition.
            pageOutLibrary("libtesseract.so");
        }
        ::malloc_trim(0);
        qCDebug(lcPlatform) << "text recognition released" << count << "idle engines";
    }
};

// An engine borrowed from the pool with the image set on it; it goes back to the pool, cleared,
// however the recognition ends.
class TesseractTextRecognizer::EngineLoan {
public:
    EngineLoan(Pool& pool, const QString& codes) : m_pool(pool), m_codes(codes), m_engine(pool.take(codes))
    {
        readOnThisThreadOnly();
    }
    EngineLoan(Pool& pool, const QString& codes, const QImage& rgb) : EngineLoan(pool, codes) { setImage(rgb); }
    ~EngineLoan() { giveBack(); }
    EngineLoan(const EngineLoan&) = delete;
    EngineLoan& operator=(const EngineLoan&) = delete;

    tesseract::TessBaseAPI* operator->() const { return m_engine.get(); }

    // Gives the engine back before the loan ends (for others to read with while this one waits).
    void giveBack()
    {
        if (m_engine) {
            m_pool.give(m_codes, std::move(m_engine));
        }
    }

    // Sets the image again (after a read, for another reading of it).
    void setImage(const QImage& rgb)
    {
        m_engine->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        m_engine->SetSourceResolution(kSourceResolution);
    }

    // Recognises what the engine's image and segmentation mode say, with the layout it found
    // already when there is one, and gives its lines; boxes offset by origin. Tesseract asks
    // whether to stop before each word.
    QList<RecognizedTextLine> read(const QPoint& origin, const std::function<bool()>& shouldCancel)
    {
        tesseract::ETEXT_DESC monitor;
        monitor.cancel_this = this;
        monitor.cancel = [](void* context, int) -> bool {
            const auto& loan = *static_cast<const EngineLoan*>(context);
            return loan.m_pool.closed || (loan.m_shouldCancel && (*loan.m_shouldCancel)());
        };
        m_shouldCancel = &shouldCancel;
        const int status = m_engine->Recognize(&monitor);
        m_shouldCancel = nullptr;
        if (m_pool.closed || (shouldCancel && shouldCancel())) {
            throw cancelled();
        }
        if (status != 0) {
            throw recognitionError(kTextRecognitionFailedCode, QStringLiteral("text recognition failed"));
        }
        return lines(origin);
    }

private:
    QList<RecognizedTextLine> lines(const QPoint& origin) const
    {
        QList<RecognizedTextLine> lines;
        // Deleted through its base, whose destructor lives in the library: the derived class's
        // inline one would need data of the library, which the program takes functions only from.
        tesseract::ResultIterator* const it = m_engine->GetIterator();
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
            return QRectF(origin.x() + left, origin.y() + upper, right - left, bottom - upper);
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

    Pool& m_pool;
    const QString& m_codes;
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    // The caller's question while a read runs.
    const std::function<bool()>* m_shouldCancel = nullptr;
};

namespace {

// An engine holds its models, about 100 MiB for the three default languages: reads on more engines
// than this gain little against what they keep while an editor is open.
constexpr int kMostEnginesPerSet = 4;

// One core fewer than the machine has, from three cores on: the engines of a first read are made
// at once while its layout is found on another, and on four cores four engines made and read
// beside that finished later than three (a fourth made once the layout was found read a little
// faster, but kept a megabyte more of heap after the editor closed). Never more engines than
// threads that read at once: a read that waits for its areas runs one of them on its own thread
// too, which would otherwise make an engine that no later read can use.
int enginesForThisMachine(int asked)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    const int wanted = asked > 0 ? asked : std::clamp(cores - 1, std::min(cores, 2), kMostEnginesPerSet);
    return std::min(wanted, std::max(1, recognitionBlockPool().maxThreadCount()));
}

// A page of about this many pixels holds enough lines for one more engine: a small picture is
// read on one, and making others for it would only cost their time and memory.
constexpr qint64 kPixelsPerEngine = 250'000;

} // namespace

int TesseractTextRecognizer::enginesForPixels(QSize size) const
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return int(std::clamp<qint64>(pixels / kPixelsPerEngine, 1, m_pool->cap));
}

TesseractTextRecognizer::TesseractTextRecognizer(int enginesPerSet)
    : m_pool(std::make_unique<Pool>(enginesForThisMachine(enginesPerSet))),
      m_preparing(std::make_unique<QThreadPool>()), m_quitGuard(std::make_unique<QObject>())
{
    m_preparing->setMaxThreadCount(m_pool->cap);
    m_preparing->setExpiryTimeout(2'000);
    // Tesseract's shared model data goes with the program's statics, before this service would:
    // the engines, and any being made, go with the application object. When the program is about
    // to quit, reads stop and nothing more is made, but nothing is waited for: the main thread
    // still has the windows to take down, and the application object goes only once the reads
    // on its pool have ended. Direct: the service may be made first on a worker thread, whose
    // guard would otherwise wait for an event loop it never runs. A program that ends without
    // running its event loop (a tool, a benchmark) never says it is about to quit.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, m_quitGuard.get(), [this] { m_pool->stop(); }, Qt::DirectConnection);
        QObject::connect(
            app, &QObject::destroyed, m_quitGuard.get(),
            [this] {
                m_pool->close();
                m_preparing->waitForDone();
            },
            Qt::DirectConnection);
    }
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    // Preparing stops after the engine it is making.
    m_pool->close();
    m_preparing->waitForDone();
}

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

void TesseractTextRecognizer::prepare(const QStringList& languages)
{
    makeAhead(tesseractLanguages(languages), m_pool->cap);
}

void TesseractTextRecognizer::makeAhead(const QString& codes, int wanted)
{
    quint64 since = 0;
    {
        QMutexLocker lock(&m_pool->mutex);
        since = m_pool->generation;
        const auto set = m_pool->sets.find(codes);
        if (set != m_pool->sets.end() && set->second.count >= std::min(wanted, m_pool->cap)) {
            return;
        }
    }
    // Each engine on a thread of its own, all at once: making one is most of a first read's wait,
    // and a read takes each as it is ready.
    for (int i = 0; i < wanted; ++i) {
        m_preparing->start([pool = m_pool.get(), codes, wanted, since] {
            readOnThisThreadOnly();
            if (pool->prepareOne(codes, wanted, since)) {
                qCDebug(lcPlatform).noquote()
                    << "text recognition engine ready for" << codes
                    << "(look-alike tables skipped:" << universalAmbiguityTablesSkipped() << "so far)";
            }
        });
    }
}

void TesseractTextRecognizer::waitUntilPrepared()
{
    m_preparing->waitForDone();
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognizeArea(EngineLoan& engine, const QImage& rgb,
                                                                 const QRect& area, const QList<QRect>& pageLines,
                                                                 const std::function<bool()>& shouldCancel)
{
    // An area is read as a page of its own, cut out (Tesseract's own rectangle of a page reads
    // lines from the wrong place: garbage), with a layout of its own: read as the one column the
    // page's layout put it in, Chinese lines came back with traditional characters and characters
    // out of order.
    const StageClock clock;
    const QImage page = rgb.copy(area);
    engine.setImage(page);
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    QList<RecognizedTextLine> lines = engine.read(area.topLeft(), shouldCancel);

    // Alone, an area's layout may take gaps in a line of large text for columns and read the
    // pieces apart, dropping characters at their edges; the page's layout knows them as one line,
    // and the area is read again as the one column it is. That reading stays only where it
    // recovers characters: a split that lost none reads no better as one column.
    QList<QRectF> read;
    for (const RecognizedTextLine& line : lines) {
        read.append(line.box);
    }
    if (!splitsALine(pageLines, read)) {
        return lines;
    }
    engine.setImage(page);
    engine->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    QList<RecognizedTextLine> column = engine.read(area.topLeft(), shouldCancel);
    const bool recovers = readCharacters(column) > readCharacters(lines);
    qCDebug(lcPlatform).noquote() << "text recognition: read" << area << "again as one column;"
                                  << (recovers ? "it recovers characters" : "the first reading stays") << clock.since();
    return recovers ? column : lines;
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                             const std::function<bool()>& shouldCancel)
{
    return recognizeInParts(image, languages, shouldCancel, {});
}

QList<RecognizedTextLine> TesseractTextRecognizer::recognizeInParts(const QImage& image, const QStringList& languages,
                                                                    const std::function<bool()>& callerCancels,
                                                                    const LinesRead& linesRead)
{
    if (image.isNull()) {
        return {};
    }
    // The program's quit stops a read as its caller's cancel does.
    const std::function<bool()> shouldCancel = [pool = m_pool.get(), &callerCancels] {
        return pool->closed || (callerCancels && callerCancels());
    };
    if (m_pool->closed) {
        throw cancelled();
    }
    struct QuitLog {
        const Pool& pool;
        const int exceptions = std::uncaught_exceptions();
        ~QuitLog()
        {
            if (pool.closed && std::uncaught_exceptions() > exceptions) {
                qCInfo(lcPlatform) << "text recognition stopped: the program quits";
            }
        }
    } quitLog{*m_pool};
    // A read takes a second or more, during which the painting Qt spreads over its global pool
    // (a scaled image) would otherwise wait for this thread on a machine with few cores, and
    // what it waits for below can itself need that pool.
    const GlobalPoolLoan loan;
    const StageClock clock;
    const ThreadCpuClock cpu;
    const QString codes = tesseractLanguages(languages);
    // The engines the areas will read on are made while the layout is found. The layout does not
    // depend on the languages: on a page for several engines it is found on an engine that loads
    // none, made at once, so finding it neither waits for the languages' models nor loads a
    // language beside them (an English one cost a tenth of a second of CPU and memory kept).
    // A page for one engine is read on the one its layout is found on.
    const int engines = enginesForPixels(image.size());
    if (engines > 1) {
        makeAhead(codes, engines);
    }
    const QString layoutCodes = engines > 1 ? kLayoutOnly : codes;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);

    // The page's layout, found once.
    EngineLoan engine(*m_pool, layoutCodes, rgb);
    qCDebug(lcPlatform).noquote() << "text recognition: engine for the layout" << clock.since();
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    QList<QRect> blocks;
    QList<QRect> lines;
    {
        std::unique_ptr<tesseract::PageIterator> it(engine->AnalyseLayout());
        if (!it) {
            return {};
        }
        bool inText = false;
        it->Begin();
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
                inText =
                    isTextBlock(it->BlockType()) && it->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom);
                if (inText) {
                    blocks.append(QRect(left, top, right - left, bottom - top));
                }
            }
            if (inText && it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                lines.append(QRect(left, top, right - left, bottom - top));
            }
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    qCDebug(lcPlatform).noquote() << "text recognition: layout of" << rgb.size() << "found," << lines.size() << "lines,"
                                  << cpu.since() << clock.since();
    if (shouldCancel && shouldCancel()) {
        throw cancelled();
    }

    // A page of few lines is read on this engine, with the layout it has; a larger one is cut into
    // areas between its columns and rows of lines, about two per engine (areas differ in length),
    // read at once.
    const int areaCount = int(std::min<qsizetype>(2 * engines, lines.size() / kLinesPerArea));
    const QList<QRect> areas = areaCount < 2 ? QList<QRect>{} : readingAreas(blocks, lines, rgb.rect(), areaCount);
    if (areas.size() < 2) {
        std::optional<EngineLoan> reader;
        if (layoutCodes != codes) {
            // Few lines after all: read on an engine of the languages, which finds the layout again
            // (the layout's engine cannot read).
            engine.giveBack();
            reader.emplace(*m_pool, codes, rgb);
            (*reader)->SetPageSegMode(tesseract::PSM_AUTO);
        }
        QList<RecognizedTextLine> read = (reader ? *reader : engine).read(QPoint(), shouldCancel);
        qCDebug(lcPlatform).noquote() << "text recognition: page read whole," << read.size() << "lines"
                                      << clock.since();
        if (linesRead && !read.isEmpty()) {
            linesRead(read);
        }
        return read;
    }
    engine.giveBack();
    // Heaviest first, each to the engine that is free first: an engine takes its next area only
    // once it has one, so the long areas never wait for an engine behind short ones.
    const QList<qsizetype> order = heaviestFirst(areas, lines);
    const int readers = int(std::min<qsizetype>(engines, areas.size()));
    qCDebug(lcPlatform).noquote() << "text recognition:" << areas.size() << "areas on" << readers << "engines";

    // Each area's lines are handed over as it ends, one hand-over at a time.
    QMutex handing;
    std::atomic<qsizetype> next{0};
    std::vector<QList<RecognizedTextLine>> areaLines(areas.size());
    QList<QFuture<std::exception_ptr>> running;
    for (int r = 0; r < readers; ++r) {
        running.append(QtConcurrent::run(&recognitionBlockPool(), [&, this]() -> std::exception_ptr {
            try {
                if (shouldCancel && shouldCancel()) {
                    throw cancelled();
                }
                EngineLoan engine(*m_pool, codes);
                qCDebug(lcPlatform).noquote() << "text recognition: an area reader has an engine" << clock.since();
                for (qsizetype i = next++; i < order.size(); i = next++) {
                    if (shouldCancel && shouldCancel()) {
                        throw cancelled();
                    }
                    const QRect& area = areas[order[i]];
                    const ThreadCpuClock cpu;
                    QList<RecognizedTextLine> read = recognizeArea(engine, rgb, area, lines, shouldCancel);
                    qCDebug(lcPlatform).noquote() << "text recognition: area" << area << "read," << read.size()
                                                  << "lines," << cpu.since() << "on its thread" << clock.since();
                    if (linesRead && !read.isEmpty()) {
                        const QMutexLocker lock(&handing);
                        linesRead(read);
                    }
                    areaLines[std::size_t(order[i])] = std::move(read);
                }
                return nullptr;
            } catch (...) {
                // The others stop at their next area.
                next = order.size();
                return std::current_exception();
            }
        }));
    }
    std::exception_ptr failure;
    for (auto& reader : running) {
        if (const std::exception_ptr thrown = reader.result(); thrown && !failure) {
            failure = thrown;
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    QList<RecognizedTextLine> read;
    for (QList<RecognizedTextLine>& part : areaLines) {
        read += std::move(part);
    }
    qCDebug(lcPlatform).noquote() << "text recognition: all areas read," << read.size() << "lines" << clock.since();
    return read;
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

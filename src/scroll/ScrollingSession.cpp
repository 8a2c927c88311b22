#include "scroll/ScrollingSession.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "scroll/ScrollLog.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vq::scroll {

namespace {

constexpr qint64 kPixelBudget = 96'000'000;

[[noreturn]] void throwInvalidRegion()
{
    qCWarning(lcScroll) << "a frame does not fit the strips stitched so far";
    throw foundation::PirkError(foundation::localized(QStringLiteral("拼接区域无效")));
}

// A copy of count full-width rows from top; a null image when they do not lie inside image.
QImage cropRows(const QImage& image, int top, int count)
{
    if (top < 0 || count < 1 || top > image.height() - count) {
        return {};
    }
    return image.copy(0, top, image.width(), count);
}

// Writes count 0xAARRGGBB words as the bytes R, G, B, A (red and blue swapped), alpha or'ed with
// opaque. The compose of a long image is this loop over every pixel, so it goes four pixels at a
// time where SSE2 is there (always, on x86-64): the compiler leaves it scalar at -O2.
void swapRedBlue(const quint32* __restrict from, quint32* __restrict to, int count, quint32 opaque)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i keep = _mm_set1_epi32(int(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128i alpha = _mm_set1_epi32(int(opaque));
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i red = _mm_and_si128(_mm_srli_epi32(p, 16), low);
        const __m128i blue = _mm_slli_epi32(_mm_and_si128(p, low), 16);
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(p, keep), alpha), _mm_or_si128(red, blue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
#endif
    for (; x < count; ++x) {
        const quint32 p = from[x];
        to[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16) | opaque;
    }
}

// Copies every row of part (at most rows of them, width wide) to rows of bytesPerLine bytes from
// to down, as premultiplied RGBA. Frames of the usual grab formats are converted row by row,
// without a temporary copy of the whole strip.
void copyRowsAsRGBA(const QImage& part, uchar* to, qsizetype bytesPerLine, int rows, int width)
{
    rows = std::min(part.height(), rows);
    width = std::min(part.width(), width);
    const QImage::Format format = part.format();
    const bool packed = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    if (format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBX8888) {
        for (int row = 0; row < rows; ++row) {
            std::memcpy(to + row * bytesPerLine, part.constScanLine(row), size_t(width) * 4);
        }
    } else if (packed && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        const quint32 opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
        for (int row = 0; row < rows; ++row) {
            swapRedBlue(reinterpret_cast<const quint32*>(part.constScanLine(row)),
                        reinterpret_cast<quint32*>(to + row * bytesPerLine), width, opaque);
        }
    } else {
        const QImage rgba = part.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (rgba.isNull()) {
            qCWarning(lcScroll) << "a strip of" << part.size() << "could not be converted for composing";
            throw foundation::PirkError(foundation::localized(QStringLiteral("图像处理失败")));
        }
        copyRowsAsRGBA(rgba, to, bytesPerLine, rows, width);
    }
}

void copyRowsAsRGBA(const QImage& part, QImage& canvas, int top)
{
    copyRowsAsRGBA(part, canvas.scanLine(top), canvas.bytesPerLine(), canvas.height() - top, canvas.width());
}

} // namespace

// Rows of the long image in its final format, top to bottom, in one span reserved for the tallest
// image the store may make: pages are only taken as rows are written, and the long image is the
// span itself, so delivering it copies nothing.
struct Session::Rows {
    uchar* data = nullptr;
    size_t bytes = 0;
    qsizetype bytesPerLine = 0;
    int capacity = 0;

    static std::shared_ptr<Rows> reserve(int width, int capacity)
    {
        auto rows = std::make_shared<Rows>();
        rows->bytesPerLine = qsizetype(width) * 4;
        rows->capacity = capacity;
        rows->bytes = size_t(rows->bytesPerLine) * size_t(capacity);
        void* data =
            ::mmap(nullptr, rows->bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (data == MAP_FAILED) {
            qCWarning(lcScroll) << "no room for" << capacity << "rows of" << width << "pixels";
            throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
        }
        // Large pages: far fewer faults while the rows are first written.
        ::madvise(data, rows->bytes, MADV_HUGEPAGE);
        rows->data = static_cast<uchar*>(data);
        return rows;
    }
    ~Rows() { ::munmap(data, bytes); }

    uchar* row(int y) const { return data + y * bytesPerLine; }
};

QImage Session::rowsImage(int top, int count, bool writable) const
{
    auto* hold = new std::shared_ptr<Rows>(m_rows);
    const auto release = [](void* info) { delete static_cast<std::shared_ptr<Rows>*>(info); };
    const int width = m_width;
    const qsizetype bpl = m_rows->bytesPerLine;
    if (writable) {
        return QImage(m_rows->row(top), width, count, bpl, QImage::Format_RGBA8888_Premultiplied, release, hold);
    }
    return QImage(static_cast<const uchar*>(m_rows->row(top)), width, count, bpl, QImage::Format_RGBA8888_Premultiplied,
                  release, hold);
}

void Session::takeRows()
{
    if (m_rows || m_strips.isEmpty() || m_width < 1) {
        return;
    }
    const QImage& first = m_strips.first();
    // Room for the tallest image and a footer as tall as a frame below the body.
    m_rows = Rows::reserve(m_width, std::max(m_maxHeight, first.height()) + first.height());
    copyRowsAsRGBA(first, m_rows->row(0), m_rows->bytesPerLine, first.height(), m_width);
    m_strips.first() = rowsImage(0, first.height(), false);
}

Session::Session(const QImage& firstFrame, int limit)
    : m_width(firstFrame.width()), m_strips{firstFrame}, m_bodyHeight(firstFrame.height())
{
    const qint64 budgetRows = m_width > 0 ? kPixelBudget / m_width : kPixelBudget;
    m_maxHeight = int(std::min<qint64>(limit, std::max<qint64>(firstFrame.height(), budgetRows)));
}

bool Session::append(const QImage& frame, const ScrollMatch& match)
{
    if (frame.width() != m_width) {
        throwInvalidRegion();
    }
    const int frameHeight = frame.height();
    if (m_strips.isEmpty()) {
        throwInvalidRegion();
    }
    takeRows();

    if (m_frames == 1 && match.footerHeight > 0 && !m_firstFooterCut) {
        const int bodyRows = m_strips.first().height() - match.footerHeight;
        if (bodyRows < 1) {
            throwInvalidRegion();
        }
        m_strips.first() = rowsImage(0, bodyRows, false);
        m_bodyHeight = bodyRows;
        m_lastFooterHeight = match.footerHeight;
        m_firstFooterCut = true;
    }

    // Where the previous frame's body ended, before the scroll.
    const int avail = frameHeight - m_lastFooterHeight;

    int trim = 0;
    if (match.joinDepth >= 1 && !m_strips.isEmpty()) {
        const int trimmable = m_strips.last().height() - 8; // the last strip keeps 8 rows
        if (trimmable >= 1) {
            trim = std::min(trimmable, match.joinDepth);
        }
    }
    if (avail - trim - match.offset < match.headerHeight) {
        trim = 0; // the join may not reach into the header
    }

    const int top = std::max(match.headerHeight, avail - trim - match.offset);
    const int bottom = frameHeight - match.footerHeight;
    const int newRows = bottom - top;

    if (newRows < 1) {
        if (match.footerHeight > 0) {
            const QImage footer = cropRows(frame, bottom, match.footerHeight);
            if (!footer.isNull()) {
                m_currentFooter = footer;
                m_currentFooterHeight = match.footerHeight;
            }
        }
        m_lastFooterHeight = match.footerHeight;
        return false;
    }

    const int room = m_maxHeight - (m_bodyHeight - trim) - match.footerHeight;
    if (room <= 0) {
        m_truncated = true;
        return true;
    }

    const int take = std::min(newRows, room);
    if (top < 0 || take < 1 || top > frameHeight - take) {
        throwInvalidRegion();
    }
    // The trimmed rows are taken again from this frame, just above its new rows. A frame that
    // cannot be converted throws before a row is written.
    copyRowsAsRGBA(QImage(frame.constScanLine(top), m_width, take, frame.bytesPerLine(), frame.format()),
                   m_rows->row(m_bodyHeight - trim), m_rows->bytesPerLine, take, m_width);
    if (trim > 0) {
        const int keep = m_strips.last().height() - trim;
        m_strips.last() = rowsImage(m_bodyHeight - m_strips.last().height(), keep, false);
        m_bodyHeight -= trim;
    }
    m_strips.append(rowsImage(m_bodyHeight, take, false));
    m_bodyHeight += take;

    if (match.footerHeight >= 1) {
        const QImage footer = cropRows(frame, bottom, match.footerHeight);
        if (footer.isNull()) {
            throwInvalidRegion();
        }
        m_currentFooter = footer;
        m_currentFooterHeight = match.footerHeight;
    } else {
        m_currentFooter.reset();
        m_currentFooterHeight = 0;
    }
    m_lastFooterHeight = match.footerHeight;
    ++m_frames;

    m_truncated = newRows > room || m_currentFooterHeight + m_bodyHeight >= m_maxHeight;
    return m_truncated;
}

QImage Session::compose() const
{
    if (m_strips.size() == 1 && !m_currentFooter) {
        return m_strips.first();
    }
    QImage canvas = foundation::makeRGBABitmapContext(m_width, m_bodyHeight + m_currentFooterHeight);

    // Rows are copied, not painted: the result is exact and the raster engine's coordinate
    // range (32,767) does not limit the height.
    int y = 0;
    for (const QImage& strip : m_strips) {
        copyRowsAsRGBA(strip, canvas, y);
        y += strip.height();
    }
    if (m_currentFooter) {
        copyRowsAsRGBA(*m_currentFooter, canvas, canvas.height() - m_currentFooterHeight);
    }
    return canvas;
}

QImage Session::takeComposed()
{
    if (m_strips.size() == 1 && !m_currentFooter) {
        const QImage only = m_strips.first();
        reset();
        return only;
    }
    if (!m_rows) {
        return compose(); // nothing was joined into the rows: an empty store throws there
    }
    // The strips lie one after the other in the rows from the top: the footer goes below them,
    // and the rows are the long image.
    if (m_currentFooter) {
        copyRowsAsRGBA(*m_currentFooter, m_rows->row(m_bodyHeight), m_rows->bytesPerLine, m_currentFooterHeight,
                       m_width);
    }
    QImage image = rowsImage(0, m_bodyHeight + m_currentFooterHeight, true);
    reset();
    return image;
}

void Session::reset()
{
    m_strips.clear();
    m_rows.reset();
    m_currentFooter.reset();
    m_bodyHeight = 0;
    m_currentFooterHeight = 0;
    m_lastFooterHeight = 0;
}

} // namespace vq::scroll

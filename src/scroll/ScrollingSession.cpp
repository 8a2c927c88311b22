#include "scroll/ScrollingSession.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "scroll/ScrollLog.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>

namespace vq::Scrolling {

namespace {

constexpr qint64 kPixelBudget = 96'000'000;
constexpr qsizetype kReleaseBytes = qsizetype(32) << 20;

[[noreturn]] void throwInvalidRegion()
{
    qCWarning(lcScroll) << "a frame does not fit the strips stitched so far";
    throw PirkError(localized(QStringLiteral("拼接区域无效")));
}

// A copy of count full-width rows from top; a null image when they do not lie inside image.
QImage cropRows(const QImage& image, int top, int count)
{
    if (top < 0 || count < 1 || top > image.height() - count) {
        return {};
    }
    return image.copy(0, top, image.width(), count);
}

// Copies every row of part into canvas (premultiplied RGBA) from row top down. Frames of the
// usual grab formats are converted row by row, without a temporary copy of the whole strip.
void copyRowsAsRGBA(const QImage& part, QImage& canvas, int top)
{
    const int rows = std::min(part.height(), canvas.height() - top);
    const int width = std::min(part.width(), canvas.width());
    const QImage::Format format = part.format();
    const bool packed = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    if (format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBX8888) {
        for (int row = 0; row < rows; ++row) {
            std::memcpy(canvas.scanLine(top + row), part.constScanLine(row), size_t(width) * 4);
        }
    } else if (packed && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // 0xAARRGGBB words become the bytes R, G, B, A: swap red and blue.
        const quint32 opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
        for (int row = 0; row < rows; ++row) {
            const auto* from = reinterpret_cast<const quint32*>(part.constScanLine(row));
            auto* to = reinterpret_cast<quint32*>(canvas.scanLine(top + row));
            for (int x = 0; x < width; ++x) {
                const quint32 p = from[x];
                to[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16) | opaque;
            }
        }
    } else {
        const QImage rgba = part.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (rgba.isNull()) {
            qCWarning(lcScroll) << "a strip of" << part.size() << "could not be converted for composing";
            throw PirkError(localized(QStringLiteral("图像处理失败")));
        }
        copyRowsAsRGBA(rgba, canvas, top);
    }
}

} // namespace

Session::Session(const QImage& firstFrame, int limit)
    : m_width(firstFrame.width())
    , m_strips{firstFrame}
    , m_bodyHeight(firstFrame.height())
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

    if (m_frames == 1 && match.footerHeight > 0 && !m_firstFooterCut) {
        const QImage first = m_strips.isEmpty() ? QImage() : m_strips.first();
        const QImage body = cropRows(first, 0, first.height() - match.footerHeight);
        if (body.isNull()) {
            throwInvalidRegion();
        }
        m_strips.first() = body;
        m_bodyHeight = body.height();
        m_lastFooterHeight = match.footerHeight;
        m_firstFooterCut = true;
    }

    // Where the previous frame's body ended, before the scroll.
    const int avail = frameHeight - m_lastFooterHeight;

    int trim = 0;
    if (match.joinDepth >= 1 && !m_strips.isEmpty()) {
        const int trimmable = m_strips.last().height() - 8;  // the last strip keeps 8 rows
        if (trimmable >= 1) {
            trim = std::min(trimmable, match.joinDepth);
        }
    }
    if (avail - trim - match.offset < match.headerHeight) {
        trim = 0;  // the join may not reach into the header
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
    const QImage strip = cropRows(frame, top, take);
    if (strip.isNull()) {
        throwInvalidRegion();
    }
    if (trim > 0) {
        // The trimmed rows are taken again from this frame, just above its new rows.
        const QImage kept = cropRows(m_strips.last(), 0, m_strips.last().height() - trim);
        if (!kept.isNull()) {
            m_strips.last() = kept;
            m_bodyHeight -= trim;
        }
    }
    m_strips.append(strip);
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
    QImage canvas = makeRGBABitmapContext(m_width, m_bodyHeight + m_currentFooterHeight);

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
    // Not cleared: every row is written once below, so memory grows only as the strips are copied
    // in (and let go).
    QImage canvas = makeUnclearedRGBABitmap(m_width, m_bodyHeight + m_currentFooterHeight);
    int y = 0;
    qsizetype done = 0;
    qsizetype released = 0;
    try {
        for (; done < m_strips.size(); ++done) {
            copyRowsAsRGBA(m_strips[done], canvas, y);
            y += m_strips[done].height();
            released += m_strips[done].sizeInBytes();
            m_strips[done] = QImage();
            // Strips live in the allocator's heap, which keeps what is freed: hand it back as
            // the long image grows, or the two would still add up.
            if (released >= kReleaseBytes) {
                ::malloc_trim(0);
                released = 0;
            }
        }
        if (m_currentFooter) {
            copyRowsAsRGBA(*m_currentFooter, canvas, canvas.height() - m_currentFooterHeight);
        }
        // Rows no strip reached (none while the heights add up) are clear, as in compose().
        const int uncovered = canvas.height() - m_currentFooterHeight - y;
        if (uncovered > 0) {
            std::memset(canvas.scanLine(y), 0, size_t(uncovered) * size_t(canvas.bytesPerLine()));
        }
    } catch (...) {
        // The strips let go live on in the canvas: they come back as one read-only strip over it.
        if (done > 0 && y > 0) {
            auto* keep = new QImage(canvas);
            const QImage composed(keep->constBits(), keep->width(), y, keep->bytesPerLine(), keep->format(),
                                  [](void* image) { delete static_cast<QImage*>(image); }, keep);
            m_strips.remove(0, done);
            m_strips.prepend(composed);
        }
        throw;
    }
    reset();
    return canvas;
}

void Session::reset()
{
    m_strips.clear();
    m_currentFooter.reset();
    m_bodyHeight = 0;
    m_currentFooterHeight = 0;
    m_lastFooterHeight = 0;
}

} // namespace vq::Scrolling

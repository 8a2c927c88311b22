/*
 * Breaks a note's text into lines once and then answers every question about it from that result:
 * size, caret, hit testing, highlights and drawing. Callers normally go through layout(), which
 * returns a shared, unchanging object from a bounded cache on the main thread. Positions count
 * UTF-16 units of the text as laid out, after its line breaks have been unified.
 */
#include "annotations/NoteTextLayout.h"

#include "foundation/HexColor.h"
#include "foundation/MemoryRelief.h"
#include "skin/Fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

namespace vq::annotations {

namespace {

using Key = std::tuple<QString, double, double, QString>;

// Both containers hold the same keys: whatever adds to or removes from one must do so to the
// other, or eviction would miss entries.
struct LayoutCache {
    std::map<Key, std::shared_ptr<const NoteTextLayout>> layouts;
    std::deque<Key> order; // insertion order, oldest first
    bool reliefRegistered = false;
};

LayoutCache& cache()
{
    static LayoutCache instance;
    return instance;
}

} // namespace

QFont noteFont(double fontSize)
{
    return skin::interfaceFont(fontSize, QFont::Medium);
}

NoteTextLayout::NoteTextLayout(const QString& text, const QFont& font, const QColor& colour, double width)
{
    // QTextLayout breaks lines only at the Unicode line separator.
    QString laidOut = text;
    // Pairs must go first, or \r\n would become two line breaks. This shortens the text: "a\r\nb"
    // has 4 units before and 3 after.
    laidOut.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator);
    m_layout.setText(laidOut);
    m_layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = int(laidOut.size());
    range.format.setForeground(colour);
    m_layout.setFormats({range});

    double y = 0;
    double right = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Each line starts where the one above ended, so after the loop y is the total height and
        // right the widest line's natural width, which may be less than the wrapping width.
        y += line.height();
        right = std::max(right, line.naturalTextWidth());
    }
    m_layout.endLayout();
    m_used = QRectF(0, 0, right, y);
}

void NoteTextLayout::draw(QPainter& painter, QPointF topLeft) const
{
    m_layout.draw(&painter, topLeft);
}

QRectF NoteTextLayout::caretRect(int position) const
{
    // A position outside the text is moved to its nearest end, so a stale caret still gets a
    // rectangle.
    const int clamped = std::clamp(position, 0, int(m_layout.text().size()));
    QTextLine line = m_layout.lineForTextPosition(clamped);
    if (!line.isValid()) {
        line = m_layout.lineCount() > 0 ? m_layout.lineAt(m_layout.lineCount() - 1) : QTextLine();
    }
    if (!line.isValid()) {
        return {0, 0, 1, QFontMetricsF(m_layout.font()).height()};
    }
    return {line.cursorToX(clamped), line.y(), 1, line.height()};
}

int NoteTextLayout::positionAt(QPointF point) const
{
    const int count = m_layout.lineCount();
    if (count == 0) {
        return 0;
    }
    // The last line is the starting choice and stays chosen for a point below the text; a point
    // above the text matches the first line at once.
    QTextLine line = m_layout.lineAt(count - 1);
    for (int i = 0; i < count; ++i) {
        if (point.y() < m_layout.lineAt(i).rect().bottom()) {
            line = m_layout.lineAt(i);
            break;
        }
    }
    // CursorBetweenCharacters picks the nearer edge of the character under x, not the character
    // that contains it.
    return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

QList<QRectF> NoteTextLayout::rangeRects(int start, int end) const
{
    QList<QRectF> rects;
    const int size = int(m_layout.text().size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (start >= end) {
        return rects;
    }
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        // The part of the range on this line: for a line that starts at 4 with length 5, the range
        // [2, 7) gives from = 4 and to = 7.
        const int from = std::max(start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to) {
            continue;
        }
        const double left = line.cursorToX(from);
        const double right = line.cursorToX(to);
        // In right-to-left text the later position lies further left, so the edges are put in
        // order to keep the width positive.
        rects.append(QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height()));
    }
    return rects;
}

std::shared_ptr<const NoteTextLayout> NoteTextLayout::layout(const QString& text, const QFont& font,
                                                             const QColor& colour, double width)
{
    // NaN is handled apart because clamp would return it unchanged, and a NaN in the key would
    // break the map's ordering.
    const double laidWidth = std::isnan(width) ? 1.0 : std::clamp(width, 1.0, 1e6);
    // The cache belongs to the main thread; a render on another thread lays its texts out anew.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return std::make_shared<const NoteTextLayout>(text, font, colour, laidWidth);
    }
    LayoutCache& c = cache();
    // Registered on first use and only once, as the flag outlives clearCache.
    if (!c.reliefRegistered) {
        c.reliefRegistered = true;
        foundation::addMemoryReliefHandler(foundation::MemoryReliefStage::noteLayouts, [] { clearCache(); });
    }
    Key key{text, skin::fontPoints(font), laidWidth, foundation::hexRGBString(colour)};
    if (const auto hit = c.layouts.find(key); hit != c.layouts.end()) {
        return hit->second;
    }
    auto made = std::make_shared<const NoteTextLayout>(text, font, colour, laidWidth);
    // The map copies the key before the queue takes it by move; in the reverse order the map would
    // get a moved-from key.
    c.layouts.emplace(key, made);
    c.order.push_back(std::move(key));
    // Storing the 65th layout drops the oldest. A caller that still holds the dropped one keeps it
    // alive through its shared pointer.
    while (c.order.size() > std::size_t(cacheCapacity)) {
        c.layouts.erase(c.order.front());
        c.order.pop_front();
    }
    return made;
}

int NoteTextLayout::cacheCount()
{
    return int(cache().layouts.size());
}

void NoteTextLayout::clearCache()
{
    cache().layouts.clear();
    cache().order.clear();
}

} // namespace vq::annotations

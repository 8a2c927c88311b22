/*
 * Keeps styled text as a list of non-empty runs and measures, slices and draws it. Positions count
 * QString characters over the runs joined in order, so plainText, runAt, slice and the format
 * ranges of fillLayout agree on them. The typographic width comes from a text layout and is
 * remembered per thread, whereas glyphBounds and drawLine step from run to run by font metrics.
 */
#include "skin/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <utility>

namespace vq::skin {

// Empty runs are dropped, so isEmpty is true exactly when there are no characters.
void StyledText::append(TextRun run)
{
    if (run.text.isEmpty()) {
        return;
    }
    m_runs.append(std::move(run));
}

QString StyledText::plainText() const
{
    QString text;
    for (const TextRun& run : m_runs) {
        text += run.text;
    }
    return text;
}

// A negative index, or one at or past the end, matches no run and gives nullptr.
const TextRun* StyledText::runAt(qsizetype index) const
{
    qsizetype start = 0;
    for (const TextRun& run : m_runs) {
        if (index >= start && index < start + run.text.size()) {
            return &run;
        }
        start += run.text.size();
    }
    return nullptr;
}

// Clips each run to the range: slice(2, 5) of the runs "abc" and "def" gives "c" and "de". Bounds
// outside the text are clamped, and an empty or reversed range gives no runs.
StyledText StyledText::slice(qsizetype from, qsizetype to) const
{
    StyledText result;
    result.paragraph = paragraph;
    qsizetype start = 0;
    for (const TextRun& run : m_runs) {
        const qsizetype end = start + run.text.size();
        const qsizetype a = std::max(from, start);
        const qsizetype b = std::min(to, end);
        if (a < b) {
            TextRun part = run;
            part.text = run.text.mid(a - start, b - a);
            result.append(std::move(part));
        }
        start = end;
    }
    return result;
}

namespace {

// The widths measured last, by their runs' texts and fonts (the colours take no room). The shelf's
// handle and labels measure the same few texts at every frame of an animation, and a layout costs
// the main thread far more than the look-up.
struct MeasuredWidth {
    QList<std::pair<QString, QFont>> runs;
    double width = 0;
};
constexpr std::size_t kMeasuredWidths = 32;

// Compares run by run, so the same letters split into different runs count as another text.
bool sameRuns(const QList<std::pair<QString, QFont>>& runs, const StyledText& text)
{
    if (runs.size() != text.runs().size()) {
        return false;
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (runs[i].first != text.runs()[i].text || runs[i].second != text.runs()[i].font) {
            return false;
        }
    }
    return true;
}

double layOutWidth(const StyledText& text);

} // namespace

double typographicWidth(const StyledText& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    // Thread-local, so the look-up needs no lock. next goes round the slots, so the oldest
    // measurement is overwritten first, even if it was used since.
    thread_local std::array<MeasuredWidth, kMeasuredWidths> measured;
    thread_local std::size_t next = 0;
    for (const MeasuredWidth& m : measured) {
        if (!m.runs.isEmpty() && sameRuns(m.runs, text)) {
            return m.width;
        }
    }
    MeasuredWidth& m = measured[next];
    next = (next + 1) % kMeasuredWidths;
    m.runs.clear();
    for (const TextRun& run : text.runs()) {
        m.runs.append({run.text, run.font});
    }
    m.width = layOutWidth(text);
    return m.width;
}

namespace {

double layOutWidth(const StyledText& text)
{
    // Measured the way wrapped layout measures, so a text as wide as its measure never wraps.
    QTextLayout layout;
    fillLayout(layout, text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // As many columns as there are characters, so the line does not wrap for want of width.
    line.setNumColumns(int(text.plainText().size()));
    layout.endLayout();
    return std::max(line.horizontalAdvance(), line.naturalTextWidth());
}

} // namespace

QRectF glyphBounds(const StyledText& text)
{
    QRectF bounds;
    double x = 0;
    for (const TextRun& run : text.runs()) {
        const QFontMetricsF metrics(run.font);
        const QRectF ink = metrics.tightBoundingRect(run.text);
        // Runs without ink, such as spaces, add no bounds but still move x on. The offset is
        // negated because it points up while y grows downward.
        if (!ink.isEmpty()) {
            bounds |= ink.translated(x, -run.baselineOffset);
        }
        x += metrics.horizontalAdvance(run.text);
    }
    return bounds;
}

// Advances x just as glyphBounds does, so bounds measured there match where the glyphs land here;
// change both together.
void drawLine(QPainter& painter, const StyledText& text, QPointF baselineOrigin)
{
    double x = baselineOrigin.x();
    for (const TextRun& run : text.runs()) {
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, baselineOrigin.y() - run.baselineOffset), run.text);
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
}

void fillLayout(QTextLayout& layout, const StyledText& text)
{
    layout.setText(text.plainText());
    QList<QTextLayout::FormatRange> formats;
    int start = 0;
    for (const TextRun& run : text.runs()) {
        // Ranges address the joined text: runs of 3 and 2 characters become start 0, length 3 and
        // start 3, length 2.
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = int(run.text.size());
        range.format.setFont(run.font);
        range.format.setForeground(run.color);
        formats.append(range);
        start += range.length;
    }
    if (!text.runs().isEmpty()) {
        layout.setFont(text.runs().first().font);
    }
    layout.setFormats(formats);
}

} // namespace vq::skin

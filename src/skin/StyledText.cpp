#include "skin/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace vq::skin {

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

double typographicWidth(const StyledText& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    // Measured the way wrapped layout measures, so a text as wide as its measure never wraps.
    QTextLayout layout;
    fillLayout(layout, text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.plainText().size()));
    layout.endLayout();
    return std::max(line.horizontalAdvance(), line.naturalTextWidth());
}

QRectF glyphBounds(const StyledText& text)
{
    QRectF bounds;
    double x = 0;
    for (const TextRun& run : text.runs()) {
        const QFontMetricsF metrics(run.font);
        const QRectF ink = metrics.tightBoundingRect(run.text);
        if (!ink.isEmpty()) {
            bounds |= ink.translated(x, -run.baselineOffset);
        }
        x += metrics.horizontalAdvance(run.text);
    }
    return bounds;
}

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

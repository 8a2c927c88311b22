#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QTextLayout;

namespace vq::skin {

// One run of styled text. The font carries the kerning (see interfaceFont).
struct TextRun {
    QString text;
    QFont font;
    QColor color;
    double baselineOffset = 0; // points, upward

    bool operator==(const TextRun&) const = default;
};

// How a paragraph wraps: lines break between words (overlong words anywhere), with extra space
// between lines.
struct ParagraphStyle {
    double lineSpacing = 0;

    bool operator==(const ParagraphStyle&) const = default;
};

// Rich text as a list of runs, the value that text helpers build and draw.
class StyledText {
public:
    StyledText() = default;
    StyledText(QString text, const QFont& font, const QColor& color) { append({std::move(text), font, color}); }

    const QList<TextRun>& runs() const { return m_runs; }
    void append(TextRun run);

    std::optional<ParagraphStyle> paragraph;

    QString plainText() const;
    bool isEmpty() const { return m_runs.isEmpty(); }
    // The run that holds the character at index, or nullptr.
    const TextRun* runAt(qsizetype index) const;
    // The characters from..to (end exclusive), with their runs' styles.
    StyledText slice(qsizetype from, qsizetype to) const;

    bool operator==(const StyledText&) const = default;

private:
    QList<TextRun> m_runs;
};

// The advance width of the text laid out as one line.
double typographicWidth(const StyledText& text);

// The bounds of the visible glyphs of the text as one line, relative to its origin on the
// baseline (y down). Empty when nothing would show (no text, or only spaces).
QRectF glyphBounds(const StyledText& text);

// Draws the text as one line starting at the origin on the baseline.
void drawLine(QPainter& painter, const StyledText& text, QPointF baselineOrigin);

// The text with its runs as formats, for wrapped layout with QTextLayout.
void fillLayout(QTextLayout& layout, const StyledText& text);

} // namespace vq::skin

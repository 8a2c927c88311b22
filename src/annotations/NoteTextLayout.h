#pragma once

#include <QColor>
#include <QList>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace vq::annotations {

// The font of every note: the interface font at the note's size in image pixels, medium weight.
QFont noteFont(double fontSize);

// One note text laid out for a width: wrapped between words (overlong words anywhere), the
// font's leading included, every line break a new line (a trailing one adds an empty line).
// The same object measures and draws, so a bubble always fits what it shows.
class NoteTextLayout {
public:
    // The cached layout for these inputs, made and cached when missing. The process-wide cache
    // keeps the 64 most recently made layouts, first in first out (a hit does not refresh an
    // entry), keyed by text, font size, width (at least 1) and colour. The cache is the main
    // thread's: called on another thread (an off-main render), it makes a layout without caching.
    static std::shared_ptr<const NoteTextLayout> layout(const QString& text, const QFont& font, const QColor& colour,
                                                        double width);

    static constexpr int cacheCapacity = 64;
    static int cacheCount();
    // Empties the cache (memory relief does this too).
    static void clearCache();

    // The rectangle the text occupies, from (0, 0).
    QRectF used() const { return m_used; }
    // The caret before the character at position (a UTF-16 index), from (0, 0): one unit wide,
    // the height of its line.
    QRectF caretRect(int position) const;
    // The caret position nearest to a point (from (0, 0)): the line at its height (the first or
    // last line above or below the text), the closest character edge on it.
    int positionAt(QPointF point) const;
    // The highlight of text[start, end), one rectangle per line it covers, from (0, 0).
    QList<QRectF> rangeRects(int start, int end) const;
    // Draws the text's glyphs with their top-left corner at topLeft.
    void draw(QPainter& painter, QPointF topLeft) const;

    NoteTextLayout(const QString& text, const QFont& font, const QColor& colour, double width);
    NoteTextLayout(const NoteTextLayout&) = delete;
    NoteTextLayout& operator=(const NoteTextLayout&) = delete;

private:
    QTextLayout m_layout;
    QRectF m_used;
};

} // namespace vq::annotations

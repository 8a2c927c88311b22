#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace vq::annotations {

// Width of a text set in one line: its glyphs' ink, rounded up; 0 for an empty text.
double measureTextWidth(const QString& text, const QFont& font);

// The measures of the note confirm pill at a size factor s: the confirm segment (a check and
// the label) and the secondary segment ("取消" while editing in place, else a delete cross).
class NoteConfirmPillLayout {
public:
    enum class Segment : quint8 { none = 0, confirm = 1, secondary = 2 };

    NoteConfirmPillLayout(double scale, QString label, bool editing);

    double scale() const { return m_scale; }
    double gap() const; // around and between the segments
    double height() const;
    QFont labelFont() const;
    QFont cancelFont() const;
    double checkSize() const; // the checkmark's point size
    double crossSize() const;
    double confirmWidth() const;
    double secondaryWidth() const;
    QSizeF preferredSize() const;
    QRectF confirmRect(QSizeF bounds) const;
    QRectF secondaryRect(QSizeF bounds) const;
    Segment segmentAt(QPointF point, QSizeF bounds) const;

    // The factor for a reference size (twice the note's font size on screen) within the room
    // available; the current factor is kept when the new one is within 0.004 of it.
    static double scaleFor(double reference, double availableWidth, double availableHeight, double current);

private:
    double m_scale;
    QString m_label;
    bool m_editing;
};

} // namespace vq::annotations

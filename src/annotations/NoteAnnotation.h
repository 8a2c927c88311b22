#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;

namespace vq::annotations {

// A note callout on an image: a rounded bubble of wrapped text, optionally with a leader arrow
// from the bubble's edge to a tip. Geometry is in the image's pixels, origin top-left, y down.
struct NoteAnnotation {
    QUuid id;
    QString text; // may be empty while typed; may hold line breaks
    QPointF origin; // requested top-left of the bubble; bodyRect clamps it
    double fontSize = 0; // image pixels
    QColor leaderColor;
    QColor textColor; // also decides between the light and the dark bubble
    std::optional<QPointF> tip;

    // All fields exactly equal (a NaN size never is).
    bool operator==(const NoteAnnotation& other) const;

    // The bubble's size for an available width: the text (or the placeholder when empty) wrapped
    // at no more than 22 x fontSize, inside a padding of max(0.45 x fontSize, 4).
    QSizeF bubbleSize(double availableWidth) const;
    // The bubble's rectangle kept inside an image of that size, up to 6 pixels from its edges.
    QRectF bodyRect(QSizeF imageSize) const;
    // Where the leader leaves the bubble: the ray from the bubble's centre towards the tip at the
    // bubble's edge. None without a tip or with the tip inside the bubble.
    std::optional<QPointF> leaderStart(QSizeF imageSize) const;
    // The leader's filled arrow outline, or none (no tip, tip in the bubble, too short to draw).
    std::optional<QPainterPath> leaderPath(QSizeF imageSize) const;
    // Where the text lies inside the bubble: the body inset by the padding.
    QRectF textRect(QSizeF imageSize) const;

    // Draws leader, bubble, outline and text with the painter in image pixels.
    void draw(QPainter& painter, QSizeF imageSize) const;
    // The two halves of draw: leader, bubble and outline; then the text over them.
    void drawShapes(QPainter& painter, QSizeF imageSize) const;
    void drawText(QPainter& painter, QSizeF imageSize) const;
};

// The placeholder measured for a note without text.
QString notePlaceholderText();

// A rectangle's containment as the note geometry counts it: left and top edges in, right and
// bottom edges out.
bool containsHalfOpen(const QRectF& rect, QPointF point);

} // namespace vq::annotations

#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::inspection {

// The pixel ruler drawn over one frozen display in measurement mode (top-down view points). Its
// owner, the selection overlay, sets the fields as the pointer moves and paints it in front of
// its other content; it draws one picture: the snapped box (snap mode), the drag, or the
// crosshair through the pointer with its pixel read-out. It never takes input.
class PrecisionRulerOverlay {
public:
    double scale = 1;
    std::optional<QPointF> pointer;
    std::optional<QPointF> dragStart;
    std::optional<QPointF> dragEnd;
    std::optional<QRectF> snapRect;
    bool snapMode = false;
    std::optional<double> snapGuideX;
    std::optional<double> snapGuideY;
    // The owner's own texts (hint, read-out), which labels keep clear of.
    QList<QRectF> avoidRects;

    void draw(QPainter& painter, QSizeF bounds) const;
    void drawSnapGuides(QPainter& painter, QSizeF bounds) const;

    // The pointer read-out ("X 201  Y 82" at scale 2 for (100.25, 40.75)) and where it is centred.
    QString pointerText() const;
    static QPointF pointerLabelCentre(QPointF pointer, QSizeF bounds);

private:
    void drawSnapped(QPainter& painter, QSizeF bounds) const;
    void drawDrag(QPainter& painter, QSizeF bounds) const;
    void drawPointer(QPainter& painter, QSizeF bounds) const;
};

} // namespace vq::inspection

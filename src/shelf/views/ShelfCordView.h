#pragma once

#include "skin/FlippedView.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSet>

#include <optional>

namespace vq::shelf {

// The cord the cards hang from, drawn plainly for now: a thin curve with a short string to each
// card. Decorative: clicks pass through.
class ShelfCordView : public FlippedView {
    Q_OBJECT
public:
    explicit ShelfCordView(QWidget* parent = nullptr);

    // The cord's height at x in a view w wide (the same curve the layout uses).
    static double cordY(double x, double width, double topOffset);

    double topOffset = 0;
    bool dark = false;
    QList<QPainterPath> controlOutlines;
    std::optional<QRectF> incomingDropSlot;
    bool incomingDropTargeted = false;
    QList<QRectF> cardFrames;
    QSet<int> unclippedIndices;

    void pluckStop() {}
    void stopSnaps() {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vq::shelf

#pragma once

#include "skin/FlippedView.h"

#include <QPointF>

#include <optional>

class QPainter;

namespace vq::shelf {

// The values of the paste and manage buttons' effects that reach beyond their discs.
struct EffectsLayerValues {
    bool dark = false;
    QPointF plusCenter;
    double plusBaseRadius = 11.5;
    double plusScale = 1;
    double plusDrag = 0;
    double plusPhase = 0;
    std::optional<double> plusLandElapsed;
    QPointF manageCenter;
    double manageBaseRadius = 11.5;
    double manageScale = 1;
    bool manageUndoActive = false;
    double manageUndoElapsed = 0;
    std::optional<double> manageEchoElapsed;

    // Anything to draw at all.
    bool showsSomething() const { return plusDrag > 0.01 || plusLandElapsed || manageEchoElapsed; }
};

// The drop glow, shimmer and dashed rim around the paste button, its landing rings and the
// manage button's echo rings.
void drawEffectsLayer(QPainter& painter, const EffectsLayerValues& values);

// A transparent, click-through view over the shelf that draws those rings; it has no timing of
// its own: the effects engine writes its values every frame and hides it when nothing shows.
class ShelfActionFXView : public FlippedView {
    Q_OBJECT
public:
    explicit ShelfActionFXView(QWidget* parent = nullptr);

    EffectsLayerValues values;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vq::shelf

#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace vq::capture {

// Which picture the overlay shows; the first that applies: measurement mode; an anchored window
// or box in window mode; a free selection with a non-empty area (long shot, recording, region);
// else nothing chosen (the whole display dimmed).
enum class OverlayCase { nothing, region, recording, longShot, anchored, measurement };

struct OverlayLabel {
    QString text;
    QRectF rect;
};

struct OverlayPill {
    QString text;
    QRectF rect;
    double fillAlpha = 0.94;
};

// Everything the overlay draws for one state, in top-down view points.
struct OverlayScene {
    OverlayCase kind = OverlayCase::nothing;
    QString hint;
    QRectF hintRect;
    QPainterPath hole; // empty: the whole display is dimmed
    std::optional<QRectF> outline; // the free region's white outline
    QPainterPath ring; // the spectrum ring around an anchor or a recording region
    bool ringHalo = false; // the soft violet halo under the ring
    bool innerRim = false; // the thin white rim inside the ring (anchored, not recording)
    QList<QPointF> grips; // recording grips, 8-point dots
    std::optional<QRectF> rail; // long shot: the selection whose three sides carry the rail
    bool scrollCue = false;
    QPointF scrollCueCentre;
    std::optional<OverlayLabel> label;
    bool measurementLabelStyle = false;
    std::optional<OverlayPill> pill;
    std::optional<double> guideX, guideY; // magnetic snap guides (recording)
};

} // namespace vq::capture

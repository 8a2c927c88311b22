#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::inspection {

// The three label sizes of the pixel rulers.
enum class RulerLabelSize { regular, compact, small };

// The label font: semibold, 11.5, 11 or 10.5 points.
double rulerLabelFontSize(RulerLabelSize size);

// The pill of a label centred on centre in a view of size bounds: as wide as the text plus its
// insets (at most the view less 12, at least 22), kept 6 points inside the view on each axis
// (the far edge first, so a view too small puts it 6 points from the near edge), on whole points.
QRectF rulerLabelRect(const QString& text, RulerLabelSize size, QPointF centre, QSizeF bounds);

// Draws a label pill: the fill (a dark default when none), a soft shadow, a hairline border and
// the text in white, cut with "…" when the pill is capped.
void drawRulerLabel(QPainter& painter, const QString& text, const std::optional<QColor>& fill, RulerLabelSize size,
                    QPointF centre, QSizeF bounds);

} // namespace vq::inspection

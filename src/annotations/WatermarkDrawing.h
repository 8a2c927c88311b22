#pragma once

#include "annotations/WatermarkTypes.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace vq::annotations {

// The mark's size on a width x height image, both sides at least 1: a logo is base x scale
// pixels tall (base = 8 % of the shorter side, within 8...512) unless that makes it wider than
// 2.6 times that or larger than its box; text is measured in a semibold font of 0.46 x base x
// scale and scaled down into its box. The box is 55 % x 55 % (logo) or 55 % x 40 % (text) of the
// image up to scale 1, and grows with the scale to at most 96 % x 94 % (logo) or 96 % x 90 % (text).
QSizeF watermarkMarkSize(const WatermarkMark& mark, double width, double height);

// The mark's rectangle for one placement: corners keep the margin (at least 4 pixels) from
// their edges but never cross the image's centre line; centre and tiled marks sit in the middle.
QRectF watermarkMarkRect(const WatermarkMark& mark, double width, double height);
// The same for a mark of a given size.
QRectF watermarkMarkRect(const WatermarkMark& mark, QSizeF markSize, double width, double height);

// The centres of the tiled marks of that size: rows stepY = max(3 x height, shorter side / 20)
// apart from y = -stepY while y < height + stepY; marks stepX = max(2.2 x width, width / 20)
// apart from x = -stepX (odd rows: -stepX / 2) while x < image width + stepX.
QList<QPointF> watermarkTileCentres(QSizeF markSize, double width, double height);

// Draws the mark's content into rect at an opacity: the logo scaled smoothly into the rect, or
// the text (its first 80 characters) centred, shrunk to fit (not below 7 pixels) and truncated
// with "…" if still too wide.
void drawWatermarkMark(QPainter& painter, const WatermarkMark& mark, const QRectF& rect, double opacity);

// Draws the whole watermark for a width x height image with the painter in image pixels (origin
// top-left; a painter on an image is taken in that image's pixels whatever its device pixel
// ratio), clipped to the image: one mark at opacity 0.88, or, tiled, rows of marks at 0.2
// turned 22.5 degrees (rising to the right), every other row shifted by half a step.
void drawWatermark(QPainter& painter, const WatermarkMark& mark, double width, double height);

// The first count characters (whole grapheme clusters) of a text.
QString firstCharacters(const QString& text, int count);

} // namespace vq::annotations

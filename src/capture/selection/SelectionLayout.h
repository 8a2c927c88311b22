#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vq::capture {

// Rounds to the nearest integer, halves away from zero.
double roundHalfAway(double value);

// "W × H px" of a rectangle in points at scale pixels per point, each side rounded.
QString selectionSizeText(const QRectF& rect, double scale);

// The size label over a region or long-shot selection (23 points high).
QRectF regionLabelRect(const QRectF& selection, double labelWidth, QSizeF bounds);
// The size label of an anchored window or box: above it, else inside its top.
QRectF anchoredLabelRect(const QRectF& anchor, double labelWidth, QSizeF bounds);

// The recording label and confirm pill placed as one group: below the selection, else above it
// (clear of the hint), else inside its bottom-right corner. pillWidth 0: no pill.
struct RecordingLabelGroup {
    QRectF label;
    std::optional<QRectF> pill;
};
RecordingLabelGroup placeRecordingGroup(const QRectF& selection, double labelWidth, double pillWidth,
                                        const QRectF& hintRect, QSizeF bounds);

// The measurement label (25 points high) about the measured rectangle; textWidth is the text's
// measured width.
QRectF measurementLabelRect(const QRectF& selection, double textWidth, QSizeF bounds);

// Grip centres of a recording selection: corners, then top/bottom midpoints from 44 points wide,
// then right/left midpoints from 44 points high.
QList<QPointF> recordingGripCentres(const QRectF& selection);

} // namespace vq::capture

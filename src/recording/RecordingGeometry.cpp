/*
 * Turns a requested rectangle into what a capture needs: the area in points, its size in pixels
 * and an encoded size that fits the preset.
 */
#include "recording/RecordingGeometry.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <algorithm>
#include <cmath>

namespace vq::recording {

RecordingGeometry makeRecordingGeometry(const QRectF& requested, const QSizeF& displaySize, double backingScale,
                                        RecordingQuality quality)
{
    const QRectF clipped = requested.normalized().intersected(QRectF(QPointF(0, 0), displaySize));
    // The negated comparison also rejects a scale that is not a number.
    if (clipped.isEmpty() || clipped.width() < 32 || clipped.height() < 32 || !(backingScale > 0)
        || !std::isfinite(backingScale)) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("录屏区域至少需要 32 × 32 点，请重新框选。")));
    }
    RecordingGeometry geometry;
    geometry.rect = clipped;
    geometry.pixelSize = QSizeF(clipped.width() * backingScale, clipped.height() * backingScale);
    const RecordingPreset& preset = recordingPreset(quality);
    const double w = geometry.pixelSize.width();
    const double h = geometry.pixelSize.height();
    double a = 0;
    double b = 0;
    if (w >= h) {
        a = preset.longEdge / w;
        b = preset.shortEdge / h;
    } else {
        a = preset.shortEdge / w;
        b = preset.longEdge / h;
    }
    // The tighter bound wins, and 1.0 rules out enlarging. For 3000 x 2000 pixels and 1080p30, a =
    // 0.64 and b = 0.54, so the output is 1620 x 1080.
    const double k = std::min(b, std::min(a, 1.0));
    const auto even = [k](double side) { return std::max(2.0 * std::floor(k * side * 0.5), 2.0); };
    geometry.outputSize = QSizeF(even(w), even(h));
    return geometry;
}

} // namespace vq::recording

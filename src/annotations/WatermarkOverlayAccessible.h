#pragma once

#include "annotations/WatermarkTypes.h"

class QAccessibleInterface;
class QObject;
class QString;

namespace vq::annotations {

// What screen readers see of the watermark overlay: a group named after what it offers, with one
// action per position ("左上水印" ... "铺满水印") that places the mark there. It counts as an
// element only while the watermark mode is on; an action while it is off does nothing.
QAccessibleInterface* watermarkOverlayAccessible(const QString& className, QObject* object);

// The name of a position's action, in the user's language.
QString watermarkPositionActionName(WatermarkPosition position);

} // namespace vq::annotations

#pragma once

#include "shelf/views/ShelfMultiAction.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vq::shelf {

// What each capture-button mode shows and says. Without region recording a record mode counts
// as region everywhere.
// The stored words: "region", "long", "record"; any other word is none.
QString captureModeName(ShelfCaptureMode mode);
std::optional<ShelfCaptureMode> captureModeFromName(const QString& name);
// A stored value as this or an earlier build wrote it: a word, or the number 0, 1 or 2 of
// builds before the words. Anything else is region.
ShelfCaptureMode captureModeFromStored(const std::optional<QVariant>& stored);
// The mode the button offers: one of its three, recordRegion only where region recording is
// supported; any other kind is region.
ShelfCaptureMode effectiveCaptureMode(bool supportsRegionRecording, ShelfCaptureMode mode);
QString captureModeSymbol(ShelfCaptureMode mode);
QString captureModeTitle(ShelfCaptureMode mode);
// The button's help: the title and "长按切换功能".
QString captureModeHelp(bool supportsRegionRecording, ShelfCaptureMode mode);
// The status text after switching to the mode.
QString captureModeToast(bool supportsRegionRecording, ShelfCaptureMode mode);
// The modes the picker offers: the others, in cyclic order after the current one.
QList<ShelfCaptureMode> captureModeAlternatives(bool supportsRegionRecording, ShelfCaptureMode current);
// The long press without a picker: region, long, record (when supported), region again.
ShelfCaptureMode nextCaptureMode(bool supportsRegionRecording, ShelfCaptureMode current);

} // namespace vq::shelf

/*
 * Maps capture modes to their stored names, symbols and localized texts, and decides which can be
 * chosen. effectiveCaptureMode turns a mode that is not offered into region; the help, the toast
 * and the alternatives go through it, while name, symbol and title take the mode as given.
 * allModes sets the order in which captureModeAlternatives and nextCaptureMode step.
 */
#include "shelf/views/CaptureModes.h"

#include "foundation/Localized.h"

namespace vq::shelf {

namespace {

// The order here is the order of cycling. Each mode effectiveCaptureMode can return must be
// listed, or indexOf in captureModeAlternatives would give -1.
QList<ShelfCaptureMode> allModes(bool supportsRegionRecording)
{
    if (supportsRegionRecording) {
        return {ShelfCaptureMode::region, ShelfCaptureMode::longShot, ShelfCaptureMode::recordRegion};
    }
    return {ShelfCaptureMode::region, ShelfCaptureMode::longShot};
}

} // namespace

QString captureModeName(ShelfCaptureMode mode)
{
    switch (mode) {
    case ShelfCaptureMode::longShot:
        return QStringLiteral("long");
    case ShelfCaptureMode::recordRegion:
        return QStringLiteral("record");
    case ShelfCaptureMode::region:
    // These two share region's name, so they do not survive being stored: they read back as
    // region.
    case ShelfCaptureMode::full:
    case ShelfCaptureMode::screenRuler:
        break;
    }
    return QStringLiteral("region");
}

std::optional<ShelfCaptureMode> captureModeFromName(const QString& name)
{
    // Compares against captureModeName, so reading and writing cannot drift apart. The match is
    // case-sensitive, and a mode given its own name must also be added to this list.
    for (const ShelfCaptureMode mode :
         {ShelfCaptureMode::region, ShelfCaptureMode::longShot, ShelfCaptureMode::recordRegion}) {
        if (name == captureModeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

// Accepts a name or a number and falls back to region for anything else. Support for recording is
// not checked here: recordRegion can come back where it is not offered, and effectiveCaptureMode
// settles that.
ShelfCaptureMode captureModeFromStored(const std::optional<QVariant>& stored)
{
    if (!stored) {
        return ShelfCaptureMode::region;
    }
    if (stored->metaType().id() == QMetaType::QString) {
        return captureModeFromName(stored->toString()).value_or(ShelfCaptureMode::region);
    }
    const int type = stored->metaType().id();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
        const double number = stored->toDouble();
        // Compared exactly as a double: 1 and 1.0 give longShot, while 0, 1.5 and 3 end as region.
        if (number == 1) {
            return ShelfCaptureMode::longShot;
        }
        if (number == 2) {
            return ShelfCaptureMode::recordRegion;
        }
    }
    return ShelfCaptureMode::region;
}

ShelfCaptureMode effectiveCaptureMode(bool supportsRegionRecording, ShelfCaptureMode mode)
{
    // region itself counts as not offered here, which does no harm because the fallback is region.
    const bool offered =
        mode == ShelfCaptureMode::longShot || (mode == ShelfCaptureMode::recordRegion && supportsRegionRecording);
    return offered ? mode : ShelfCaptureMode::region;
}

QString captureModeSymbol(ShelfCaptureMode mode)
{
    switch (mode) {
    case ShelfCaptureMode::longShot:
        return QStringLiteral("scroll");
    case ShelfCaptureMode::recordRegion:
        return QStringLiteral("record.circle");
    case ShelfCaptureMode::region:
    case ShelfCaptureMode::full:
    case ShelfCaptureMode::screenRuler:
        break;
    }
    return QStringLiteral("viewfinder");
}

QString captureModeTitle(ShelfCaptureMode mode)
{
    switch (mode) {
    case ShelfCaptureMode::longShot:
        return foundation::localized(QStringLiteral("滚动长截图"));
    case ShelfCaptureMode::recordRegion:
        return foundation::localized(QStringLiteral("选区录屏"));
    case ShelfCaptureMode::region:
    case ShelfCaptureMode::full:
    case ShelfCaptureMode::screenRuler:
        break;
    }
    return foundation::localized(QStringLiteral("框选截图"));
}

QString captureModeHelp(bool supportsRegionRecording, ShelfCaptureMode mode)
{
    // Switches on the effective mode, so recordRegion without recording support shows region's
    // help.
    switch (effectiveCaptureMode(supportsRegionRecording, mode)) {
    case ShelfCaptureMode::longShot:
        return foundation::localized(QStringLiteral("滚动长截图 · 长按切换功能"));
    case ShelfCaptureMode::recordRegion:
        return foundation::localized(QStringLiteral("选区录屏 · 长按切换功能"));
    case ShelfCaptureMode::region:
    case ShelfCaptureMode::full:
    case ShelfCaptureMode::screenRuler:
        break;
    }
    return foundation::localized(QStringLiteral("框选截图 · 长按切换功能"));
}

QString captureModeToast(bool supportsRegionRecording, ShelfCaptureMode mode)
{
    switch (effectiveCaptureMode(supportsRegionRecording, mode)) {
    case ShelfCaptureMode::longShot:
        return foundation::localized(QStringLiteral("已切换为滚动长截图"));
    case ShelfCaptureMode::recordRegion:
        return foundation::localized(QStringLiteral("已切换为选区录屏"));
    case ShelfCaptureMode::region:
    case ShelfCaptureMode::full:
    case ShelfCaptureMode::screenRuler:
        break;
    }
    return foundation::localized(QStringLiteral("已切换为框选截图"));
}

QList<ShelfCaptureMode> captureModeAlternatives(bool supportsRegionRecording, ShelfCaptureMode current)
{
    const QList<ShelfCaptureMode> all = allModes(supportsRegionRecording);
    const qsizetype k = all.indexOf(effectiveCaptureMode(supportsRegionRecording, current));
    QList<ShelfCaptureMode> result;
    // Starts one past the current mode and wraps round, leaving the current one out. With
    // recording and longShot current, k is 1, which gives recordRegion and then region; full is
    // looked up as region, k = 0.
    for (qsizetype j = 1; j < all.size(); ++j) {
        result.append(all[(k + j) % all.size()]);
    }
    return result;
}

ShelfCaptureMode nextCaptureMode(bool supportsRegionRecording, ShelfCaptureMode current)
{
    // first() needs a non-empty list: allModes has at least two modes, so one alternative always
    // remains. Without recording this toggles between region and longShot.
    return captureModeAlternatives(supportsRegionRecording, current).first();
}

} // namespace vq::shelf

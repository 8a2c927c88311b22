/*
 * Works out where a screen's notch lies, or which band along the top edge stands in for it.
 * computeNotchGeometry() first uses the measured gap between the two top areas, then an estimate
 * from inset and shape. Both paths record recognised displays in a process-wide set, so a result
 * can depend on earlier calls for the same display.
 */
#include "foundation/NotchGeometry.h"

#include "foundation/ScreenLookup.h"

#include <QSet>

#include <cmath>
#include <mutex>

namespace vq::foundation {

namespace {

constexpr double kMinimumInset = 20.0;
constexpr double kMinimumGap = 8.0;
constexpr double kMaximumNotchGap = 120.0;
constexpr double kMaximumGapShare = 0.095;
constexpr double kOversizedInset = 52.0;
constexpr double kOversizedGap = 96.0;
constexpr double kNotchHeight = 31.0;
constexpr double kNotchTopMargin = 8.5;
constexpr double kMinimumNotchWidth = 58.0;
constexpr double kEstimatedNotchInset = 28.0;
constexpr double kEstimatedMaximumAspect = 1.533;
constexpr double kInsetBandWidth = 188.0;

// Displays on which a notch was recognised; never shrinks.
class RememberedNotchDisplays {
public:
    void insert(quint32 id)
    {
        std::lock_guard lock(m_mutex);
        m_ids.insert(id);
    }
    bool contains(quint32 id)
    {
        std::lock_guard lock(m_mutex);
        return m_ids.contains(id);
    }

private:
    std::mutex m_mutex;
    QSet<quint32> m_ids;
};

RememberedNotchDisplays& remembered()
{
    static RememberedNotchDisplays displays;
    return displays;
}

double right(const QRectF& r)
{
    return r.left() + r.width();
}

// The y axis grows upwards here, so the upper edge is y plus height, the value QRectF itself calls
// bottom().
double top(const QRectF& r)
{
    return r.top() + r.height();
}

// With the frame's upper edge at y = 1000, the notch spans y from 960.5 to 991.5.
QRectF notchRectAt(double x, double width, const QRectF& frame)
{
    return {x, top(frame) - kNotchTopMargin - kNotchHeight, width, kNotchHeight};
}

} // namespace

NotchGeometry computeNotchGeometry(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea,
                                   quint32 displayID, const QRectF& frame, const QRectF& visibleFrame,
                                   double safeAreaTop)
{
    NotchGeometry result{frame, visibleFrame, std::nullopt, NotchKind::none, safeAreaTop, std::nullopt};
    if (safeAreaTop < kMinimumInset) {
        return result;
    }
    const double maxY = top(frame);
    const auto set = [&result](NotchKind kind, std::optional<QRectF> notch, QRectF anchor) {
        result.kind = kind;
        result.notchRect = notch;
        result.anchorRect = anchor;
        return result;
    };
    // Id 0 is neither stored nor looked up; otherwise displays without an id would share one
    // answer.
    const auto isRemembered = [displayID] { return displayID != 0 && remembered().contains(displayID); };

    if (topLeftArea && topRightArea) {
        const double leftEdge = right(*topLeftArea);
        const double rightEdge = topRightArea->left();
        const double gap = rightEdge - leftEdge;
        // A smaller gap, including a negative one from overlapping areas, falls through to the
        // estimate below.
        if (gap >= kMinimumGap) {
            // The width test guards the division. A gap of 90 passes on a frame 1512 wide (share
            // about 0.06) but fails on one 800 wide (0.1125).
            const bool recognised =
                frame.width() >= 1.0 && gap < kMaximumNotchGap && gap / frame.width() < kMaximumGapShare;
            if (recognised && displayID != 0) {
                remembered().insert(displayID);
            }
            const bool notch = recognised || isRemembered();
            const QRectF band(leftEdge, maxY - safeAreaTop, gap, safeAreaTop);
            // An oversized notch gets no notchRect, only the measured band as its anchor. A
            // recognised gap from just above 96 up to the limit of 120 ends here.
            if (notch && (safeAreaTop > kOversizedInset || gap > kOversizedGap)) {
                return set(NotchKind::oversizedNotch, std::nullopt, band);
            }
            if (notch) {
                // Areas meeting the gap at 700 and 770.5 give a width of 71 and an x of 699.75,
                // rounded to 700; a gap of 40 is widened to 58 about the same centre.
                const double width = std::max(std::ceil(gap), kMinimumNotchWidth);
                const double x = std::round((leftEdge + rightEdge) / 2.0 - width / 2.0);
                const QRectF rect = notchRectAt(x, width, frame);
                return set(NotchKind::notch, rect, rect);
            }
            return set(NotchKind::insetOnly, band, band);
        }
    }

    // No usable measurement: estimate from the inset and the screen's shape.
    const bool estimated = safeAreaTop >= kEstimatedNotchInset && frame.height() > 0.0
        && frame.width() / frame.height() < kEstimatedMaximumAspect;
    if (estimated && displayID != 0) {
        remembered().insert(displayID);
    }
    const double midX = frame.center().x();
    // A remembered display gets the estimated notch even when its present inset or shape would not
    // qualify.
    if (estimated || isRemembered()) {
        const QRectF rect = notchRectAt(std::round(midX - kMinimumNotchWidth / 2.0), kMinimumNotchWidth, frame);
        return set(NotchKind::notch, rect, rect);
    }
    const QRectF band(midX - kInsetBandWidth / 2.0, maxY - safeAreaTop, kInsetBandWidth, safeAreaTop);
    return set(NotchKind::insetOnly, band, band);
}

NotchGeometry notchGeometry(const platform::ScreenRef& screen)
{
    // No screen gives a default-constructed geometry.
    if (!screen) {
        return {};
    }
    return computeNotchGeometry(screen->auxiliaryTopLeftArea, screen->auxiliaryTopRightArea, screenDisplayID(screen),
                                screen->frame, screen->visibleFrame, screen->safeAreaTop);
}

} // namespace vq::foundation

#pragma once

#include "platform/ClockTask.h"
#include "skin/FlippedView.h"

#include <optional>

namespace vq::shelf {

class ShelfDropGlassChrome;

// The frosted panel behind the shelf while something is dragged over it: a translucent fill (the
// stand-in for a blur) under the drawn chrome. It never takes the mouse. While targeted and
// motion is allowed, a 24 Hz shimmer animates the chrome on the clock.
class ShelfDropGlass : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ShelfDropGlass(QWidget* parent = nullptr);
    ~ShelfDropGlass() override;

    ShelfDropGlassChrome* chrome() const { return m_chrome; }
    bool targeted() const { return m_targeted; }
    bool shimmering() const { return m_shimmer.isPending(); }
    // The fill's opacity (0 when the opaque chrome stands in for it).
    double fillAlpha() const;

    void setDark(bool dark);
    // Applies the look for targeted; also re-applies it after an appearance change.
    void setTargeted(bool targeted);
    void setSlotRect(std::optional<QRectF> slot);
    // Replaces the desktop's answer (no compositor means an opaque panel); none follows it.
    void overrideReduceTransparency(std::optional<bool> reduces) { m_reduceTransparencyOverride = reduces; }
    bool reducesTransparency() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<bool> m_reduceTransparencyOverride;
    void updateShimmer();
    void stopShimmer();
    void shimmerTick();

    ShelfDropGlassChrome* m_chrome = nullptr;
    bool m_dark = false;
    bool m_targeted = false;
    platform::ClockTask m_shimmer;
    double m_shimmerStartedAt = 0;
};

} // namespace vq::shelf

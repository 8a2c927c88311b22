#pragma once

#include "platform/SyntheticScroll.h"

#include <memory>

namespace vq::platform {

class XcbConnection;

// Wheel input through XTest: X has no pixel wheel, so an amount becomes whole clicks of buttons
// 4 and 5 (kPointsPerClick each, the rest carried to the next request). Activation asks the
// window manager through _NET_ACTIVE_WINDOW.
class XTestSyntheticScroll final : public SyntheticScroll {
public:
    // What one wheel click moves in the toolkits' default settings (three lines of text).
    static constexpr double kPointsPerClick = 48.0;

    XTestSyntheticScroll();
    ~XTestSyntheticScroll() override;

    bool canScroll() const override { return m_x != nullptr; }
    void scrollAtPointer(double points) override;
    void scrollAt(QPointF location, double points) override;
    bool activateWindowAt(QPointF location) override;

    // Whole clicks for points plus what was left over (carry), at least one click toward the
    // sign of points when atLeastOne; carry keeps the remainder.
    static int clicksFor(double points, double& carry, bool atLeastOne);

private:
    void click(int clicks);

    std::unique_ptr<XcbConnection> m_x;
    double m_carry = 0;
};

} // namespace vq::platform

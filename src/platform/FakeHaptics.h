/*
 * Keeps haptic patterns in a list instead of playing them, so a test can check which were asked
 * for, repeats included.
 */
#pragma once

#include "platform/Haptics.h"

#include <QList>

namespace vq::platform {

// Records every performed pattern, in order.
class FakeHaptics final : public Haptics {
public:
    bool isAvailable() const override { return true; }
    void perform(HapticPattern pattern) override { m_performed.append(pattern); }

    // Refers to the live list, so later perform and clear calls show through it.
    const QList<HapticPattern>& performed() const { return m_performed; }
    void clear() { m_performed.clear(); }

private:
    QList<HapticPattern> m_performed;
};

} // namespace vq::platform

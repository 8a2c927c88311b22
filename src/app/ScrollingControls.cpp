#include "app/ScrollingControls.h"

#include "foundation/StandardDefaults.h"

#include <algorithm>

namespace vq {

ScrollingControls::ScrollingControls()
    : m_speed(scrollAutoSpeedFromStored(platform::readSetting(standardDefaults(), ShellSettings::scrollAutoSpeed)))
{
}

void ScrollingControls::setSpeed(ScrollAutoSpeed speed)
{
    static constexpr double kStored[] = {0.5, 1.0, 2.0, 4.0};
    const int index = std::clamp(static_cast<int>(speed), 0, 3);
    m_speed = static_cast<ScrollAutoSpeed>(index);
    platform::writeSetting(standardDefaults(), ShellSettings::scrollAutoSpeed, kStored[index]);
    Q_EMIT speedChanged(m_speed);
}

void ScrollingControls::forgetSpeed()
{
    m_speed = ScrollAutoSpeed::normal;
}

} // namespace vq

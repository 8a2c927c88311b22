#pragma once

#include "app/ShellSettings.h"

#include <QObject>

namespace vq {

// The scrolling capture's controls on the island: stop, cancel, pause and the automatic speed.
// The capture listens to the signals; the speed is kept in the preferences.
class ScrollingControls final : public QObject {
    Q_OBJECT
public:
    // Reads the stored speed.
    ScrollingControls();

    ScrollAutoSpeed speed() const { return m_speed; }
    // Stores the speed and announces it.
    void setSpeed(ScrollAutoSpeed speed);
    // Back to the default speed after the preferences were reset (nothing stored, nothing said).
    void forgetSpeed();

    void requestStop() { Q_EMIT stopRequested(); }
    void requestCancel() { Q_EMIT cancelRequested(); }
    void requestPauseToggle() { Q_EMIT pauseToggleRequested(); }

Q_SIGNALS:
    void stopRequested();
    void cancelRequested();
    void pauseToggleRequested();
    void speedChanged(ScrollAutoSpeed speed);

private:
    ScrollAutoSpeed m_speed;
};

} // namespace vq

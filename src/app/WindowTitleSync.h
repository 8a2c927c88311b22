#pragma once

#include <QObject>

namespace vq::app {

// Hands every top-level window's title to the platform's WindowTitles once the window is shown
// and whenever its title changes, so the window system's copies all read the same.
class WindowTitleSync final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vq::app

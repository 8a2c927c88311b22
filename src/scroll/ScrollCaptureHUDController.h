#pragma once

#include "scroll/FrameWindowGeometry.h"

#include <QGradientStops>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vq {
namespace skin {
class FloatingWindow;
} // namespace skin
namespace platform {
class HotKeys;
} // namespace platform
} // namespace vq

namespace vq::scroll {

class ScrollFrameBorderView;

// The on-screen and keyboard side of one scrolling capture: the click-through frame window
// around the region and the keys that steer the capture while another program is in front
// (grabbed from the whole desktop for the capture's length, so they reach no other program).
class ScrollCaptureHUDController final : public QObject {
    Q_OBJECT
public:
    // Key codes as the stored hot keys spell them (platform/KeyCodes.h).
    enum Key : quint16 { esc = 53, one = 18, two = 19, three = 20, four = 21, ret = 36, keypadEnter = 76, space = 49 };

    // region and screen in global y-up points; the window is made hidden.
    ScrollCaptureHUDController(QRectF region, QRectF screen, bool paused, QGradientStops spectrum);
    ~ScrollCaptureHUDController() override;

    // What is grabbed while the capture runs: Esc with any of Shift, Ctrl, Alt and Super held,
    // the other keys alone or with Shift. A press reports its grab's identifier.
    struct KeyGrabSpec {
        quint32 id;
        quint16 code;
        quint32 modifiers; // platform::keymod bits
    };
    static QList<KeyGrabSpec> keyGrabs();

    // Acts on one of the controller's keys and says whether it was one. Other keys, and every
    // key but Esc with Ctrl, Alt or Super held, are not the controller's; nothing is after dismiss.
    bool handleKey(quint16 code, bool commandHeld);
    // Shows the frame and grabs the keys.
    void show();
    void installKeyHandlers();
    void removeKeyHandlers();
    // The region moved with its display (same size and scale).
    void relayout(QRectF region, QRectF screen);
    void dismiss();

    bool dismissed() const { return m_dismissed; }
    const FrameWindowGeometry& geometry() const { return m_geometry; }
    QRectF worldRect() const { return m_geometry.region; }
    ScrollFrameBorderView* frameView() const;
    skin::FloatingWindow* border() const;

Q_SIGNALS:
    // The keys' requests; none after dismiss.
    void doneRequested();
    void cancelRequested();
    void pauseToggleRequested();
    void speedSelected(int speed);

private:
    void place();

    FrameWindowGeometry m_geometry;
    QPointer<skin::FloatingWindow> m_border;
    QPointer<ScrollFrameBorderView> m_frameView;
    std::shared_ptr<platform::HotKeys> m_keys;
    bool m_dismissed = false;
};

} // namespace vq::scroll

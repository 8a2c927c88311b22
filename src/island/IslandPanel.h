#pragma once

#include "platform/ClockTask.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>

namespace vq::skin {
class FloatingWindow;
} // namespace vq::skin

namespace vq::island {

class IslandTextMeasurer;
class IslandView;

// The island's window and its view: where it stands (global y-up), how opaque it is, whether it
// is shown and takes the pointer, and the animation of its frame and opacity. Main thread.
class IslandPanel : public QObject {
    Q_OBJECT
public:
    static constexpr QSizeF kRestingSize{220, 44};

    explicit IslandPanel(const IslandTextMeasurer& measurer);
    ~IslandPanel() override;

    skin::FloatingWindow& window() const { return *m_window; }
    IslandView& view() const { return *m_view; }

    bool visible() const { return m_visible; }
    QRectF frame() const { return m_frame; }
    double alpha() const { return m_alpha; }
    bool ignoresMouse() const { return m_ignoresMouse; }

    void setFrame(const QRectF& frame, bool display = true);
    void setAlpha(double alpha);
    void setVisible(bool visible);
    void setIgnoresMouse(bool ignores);
    // Keeps the window off the screen while a picture is taken; its state goes on changing and
    // shows again when released.
    void setHiddenForCapture(bool hidden);
    bool hiddenForCapture() const { return m_hiddenForCapture; }
    // Kept off a running recording's picture; apart from the capture's hiding, which a
    // screenshot taken during the recording ends.
    void setHiddenForRecording(bool hidden);
    bool hiddenForRecording() const { return m_hiddenForRecording; }

    // Moves the frame and opacity to their targets over duration seconds, then calls completion.
    void animate(const QRectF& to, double alpha, double duration, bool easeIn, std::function<void()> completion);
    void stopAnimation();
    bool animating() const { return m_animation.isPending(); }
    // Shows the panel at frame: slides there when shown (goes on with a move already on its way
    // there when sameTarget), grows there from growFrom when hidden, or jumps without animation.
    void present(const QRectF& frame, const QRectF& growFrom, bool sameTarget, bool animated);
    // Hidden at once, emptied and back at its resting size.
    void hideNow();

private:
    std::unique_ptr<skin::FloatingWindow> m_window;
    IslandView* m_view = nullptr;
    platform::ClockTask m_animation;
    bool m_visible = false;
    bool m_hiddenForCapture = false;
    bool m_hiddenForRecording = false;
    QRectF m_frame{QPointF(0, 0), kRestingSize};
    double m_alpha = 1;
    bool m_ignoresMouse = true;
};

} // namespace vq::island

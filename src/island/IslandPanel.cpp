/*
 * Keeps the island's window and its view in step in geometry, opacity and visibility. present and
 * hideNow change several of these at once through setFrame, setAlpha and setVisible, and animate
 * calls the first two on every tick. One repeating task carries the animation, so a new move
 * replaces the one under way. The wanted visibility is stored apart from the two hiding flags, and
 * the window shows when it is wanted and neither flag is set.
 */
#include "island/IslandPanel.h"

#include "foundation/Localized.h"
#include "island/IslandLog.h"
#include "island/IslandView.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/Motion.h"

#include <algorithm>

namespace vq::island {

namespace {

QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

} // namespace

IslandPanel::IslandPanel(const IslandTextMeasurer& measurer)
{
    m_window =
        std::make_unique<skin::FloatingWindow>(nullptr, Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    m_window->setWindowTitle(QStringLiteral("Vorquell · ") + foundation::localized(QStringLiteral("灵动岛")));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setNonActivating(true);
    m_window->setClickThrough(true);
    m_window->resize(kRestingSize.toSize());
    m_view = new IslandView(m_window.get(), measurer);
    m_view->setGeometry(QRect(QPoint(0, 0), kRestingSize.toSize()));
    m_view->setManagesHoverExternally(true);
    // Translucent only while a compositor blends the body's soft edges; else opaque and shaped.
    auto& compositing = platform::service<platform::Compositing>();
    m_view->setTranslucent(compositing.running());
    // The view is the connection's context object, so the connection ends with the view and the
    // captured pointer is not used after it.
    connect(&compositing, &platform::Compositing::changed, m_view,
            [view = m_view, &compositing] { view->setTranslucent(compositing.running()); });
}

// Defined here because the header only forward-declares FloatingWindow, and unique_ptr needs the
// complete type to delete it.
IslandPanel::~IslandPanel() = default;

void IslandPanel::setFrame(const QRectF& frame, bool display)
{
    m_frame = frame;
    // Rounded outwards to whole coordinates, so the window covers the entire frame. m_frame keeps
    // the exact values for the next animation to start from.
    const QRect qt = platform::GlobalCoordinates::current().rectToQt(frame).toAlignedRect();
    const bool moved = m_window->geometry() != qt;
    m_window->setGeometry(qt);
    m_view->setGeometry(0, 0, qt.width(), qt.height());
    if (moved && !m_animation.isPending() && m_window->isVisible()) {
        // A frame set without an animation is where the island rests, as an animation's end is.
        qCDebug(lcIsland).nospace() << "island settled at " << qt.x() << ' ' << qt.y() << ' ' << qt.width() << ' '
                                    << qt.height();
    }
    if (display) {
        m_view->update();
    }
}

void IslandPanel::setAlpha(double alpha)
{
    m_alpha = alpha;
    m_window->setWindowOpacity(alpha);
}

void IslandPanel::setVisible(bool visible)
{
    // The wish is stored even while a flag keeps the window hidden, so that releasing the flag can
    // restore it.
    m_visible = visible;
    if (visible && !m_hiddenForCapture && !m_hiddenForRecording) {
        m_window->show();
        m_window->raise();
    } else {
        m_window->hide();
    }
}

void IslandPanel::setHiddenForCapture(bool hidden)
{
    m_hiddenForCapture = hidden;
    // Applies the stored wish again. If a capture ends while the recording flag is still set, the
    // window stays hidden.
    setVisible(m_visible);
}

void IslandPanel::setHiddenForRecording(bool hidden)
{
    m_hiddenForRecording = hidden;
    setVisible(m_visible);
}

void IslandPanel::setIgnoresMouse(bool ignores)
{
    m_ignoresMouse = ignores;
    m_window->setClickThrough(ignores);
}

void IslandPanel::stopAnimation()
{
    m_animation.cancel();
}

void IslandPanel::animate(const QRectF& to, double alpha, double duration, bool easeIn,
                          std::function<void()> completion)
{
    // The completion of a move that is cut short here is dropped, not called.
    stopAnimation();
    qCDebug(lcIsland) << "island moving";
    // Starting from the current frame and opacity lets an interrupted move turn towards its new
    // target without a jump.
    const QRectF from = m_frame;
    const double fromAlpha = m_alpha;
    const double start = platform::service<platform::Clock>().uptime();
    // The task is the panel's own, so its frames stop when the panel goes.
    m_animation.every(1.0 / 60.0, [this, from, to, fromAlpha, alpha, duration, easeIn, start, completion] {
        const double now = platform::service<platform::Clock>().uptime();
        // Progress follows the clock and not the number of ticks, so late ticks do not lengthen
        // the move: 0.05 s into 0.2 s gives 0.25. duration is the divisor and has to be above
        // zero.
        const double t = std::clamp((now - start) / duration, 0.0, 1.0);
        const double e =
            easeIn ? skin::cubicBezierEase(t, 0.42, 0, 1, 1) : skin::cubicBezierEase(t, 0.2, 0.9, 0.2, 1.0);
        setFrame(t >= 1 ? to : lerp(from, to, e));
        setAlpha(fromAlpha + (alpha - fromAlpha) * e);
        if (t >= 1) {
            // Stopped before the completion runs, so a completion may start the next animation
            // without having it cancelled here.
            stopAnimation();
            const QRect g = m_window->geometry();
            qCDebug(lcIsland).nospace() << "island settled at " << g.x() << ' ' << g.y() << ' ' << g.width() << ' '
                                        << g.height();
            if (completion) {
                completion();
            }
        }
    });
}

void IslandPanel::hideNow()
{
    stopAnimation();
    if (m_visible) {
        qCDebug(lcIsland) << "island hidden";
    }
    // The window goes first, so that emptying the view and restoring full opacity are not seen.
    setVisible(false);
    m_view->setHovered(false);
    m_view->setState(HiddenState{});
    setAlpha(1);
    if (m_frame.size() != kRestingSize) {
        setFrame(QRectF(m_frame.topLeft(), kRestingSize), false);
    }
}

void IslandPanel::present(const QRectF& frame, const QRectF& growFrom, bool sameTarget, bool animated)
{
    if (m_visible && sameTarget) {
        // A move already on its way there goes on: stopped, it would leave the island part-way.
        if (!animating()) {
            setAlpha(1);
        }
        m_view->update();
    } else if (m_visible && animated) {
        // Also brings the opacity back to 1, which reverses a fade-out that was under way.
        animate(frame, 1, 0.2, false, {});
    } else if (m_visible) {
        stopAnimation();
        setFrame(frame);
        setAlpha(1);
    } else if (animated) {
        stopAnimation();
        // Placed at the small starting frame before it is shown, so the island does not flash up
        // at an older place.
        setFrame(growFrom, false);
        setAlpha(1);
        setVisible(true);
        animate(frame, 1, 0.22, false, {});
    } else {
        stopAnimation();
        setFrame(frame);
        setAlpha(1);
        setVisible(true);
    }
}

} // namespace vq::island

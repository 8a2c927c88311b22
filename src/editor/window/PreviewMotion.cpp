/*
 * Animates the preview window's opening and closing by moving a picture of it in a separate panel
 * while the real window is transparent or hidden. open and close first cancel a running motion,
 * then take a picture and hand it to run, which registers a Transition and moves the panel on
 * clock ticks. The shared table holds one transition per window, and finish is the one place that
 * removes it. Without animation or a usable picture, both show or hide the window directly.
 */
#include "editor/window/PreviewMotion.h"

#include "editor/EditorLog.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "editor/window/ZoomControls.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/Motion.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/PillBar.h"

#include <QHash>

#include <algorithm>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace vq::editor::previewmotion {

namespace {

constexpr double kOpenSeconds = 0.2;
constexpr double kCloseSeconds = 0.18;
constexpr double kHandOffSeconds = 0.05;
constexpr double kFrameInterval = 1.0 / 60;

// Position, size and opacity all follow this one curve, so they stay in step.
double ease(double t)
{
    return skin::cubicBezierEase(t, 0.18, 0.72, 0.28, 1.0);
}

// The click-through panel that carries the picture.
class MotionPanel final : public skin::FloatingWindow {
public:
    explicit MotionPanel(QImage picture)
        : skin::FloatingWindow(nullptr, Qt::WindowDoesNotAcceptFocus), m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setNonActivating(true);
        setClickThrough(true);
        ++s_count;
    }
    ~MotionPanel() override { --s_count; }

    // frame is in screen coordinates; paintEvent turns it into the panel's own.
    void setState(const QRectF& frame, double opacity)
    {
        m_frame = frame;
        m_opacity = opacity;
        update();
    }

    static int s_count;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Source mode overwrites with transparent pixels and so clears the previous frame;
        // SourceOver would leave it in place.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(m_opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // With the panel at (96, 96), a frame at (100, 100) is drawn at (4, 4).
        p.drawImage(m_frame.translated(-pos()), m_picture);
    }

private:
    QImage m_picture;
    QRectF m_frame;
    double m_opacity = 0;
};

int MotionPanel::s_count = 0;

struct Transition {
    QPointer<QWidget> window;
    std::unique_ptr<MotionPanel> panel;
    std::unique_ptr<platform::ClockTask> ticks = std::make_unique<platform::ClockTask>();
};

// The table holds the lasting strong reference to a transition, so erasing the entry lets it go
// once running callbacks return.
QHash<const QWidget*, std::shared_ptr<Transition>>& transitions()
{
    static QHash<const QWidget*, std::shared_ptr<Transition>> table;
    return table;
}

void showKey(QWidget* window)
{
    window->setWindowOpacity(1);
    window->show();
    window->raise();
    window->activateWindow();
}

// Removes the window's transition when it is still `transition`; true when it was.
bool finish(QWidget* window, const std::shared_ptr<Transition>& transition)
{
    // A transition that is no longer the window's current one changes nothing here, so a late
    // callback cannot end the motion that replaced it.
    auto& table = transitions();
    const auto found = table.find(window);
    if (found == table.end() || found.value() != transition) {
        return false;
    }
    table.erase(found);
    transition->ticks->cancel();
    transition->panel.reset();
    // Opening sets the opacity to 0; a motion cut short must not leave the window invisible.
    if (window) {
        window->setWindowOpacity(1);
    }
    return true;
}

// Runs the picture from `from` to `to`, fading between the opacities; then `end`.
void run(QWidget* window, QImage picture, const QRectF& from, const QRectF& to, double fromOpacity, double toOpacity,
         double seconds, std::function<void(const std::shared_ptr<Transition>&)> end)
{
    auto transition = std::make_shared<Transition>();
    transition->window = window;
    transition->panel = std::make_unique<MotionPanel>(std::move(picture));
    // The panel covers the whole path from the start, so ticks only repaint and do not move a
    // window. From (100, 100, 200 x 100) to (50, 50, 400 x 300), it lies at (46, 46) and measures
    // 408 x 308.
    const QRectF panelFrame = from.united(to).adjusted(-4, -4, 4, 4);
    transition->panel->setGeometry(panelFrame.toAlignedRect());
    transition->panel->setState(from, fromOpacity);
    transitions().insert(window, transition);
    transition->panel->show();
    auto& clock = platform::service<platform::Clock>();
    const double start = clock.uptime();
    // The tick callback is held by the transition's own task; a strong reference in it would be a
    // cycle that keeps the panel alive.
    const std::weak_ptr<Transition> weak = transition;
    transition->ticks->every(kFrameInterval, [weak, from, to, fromOpacity, toOpacity, seconds, start, end] {
        const auto t = weak.lock();
        if (!t || !t->panel) {
            return;
        }
        // Progress comes from the clock, not from counting ticks, so late ticks skip ahead instead
        // of stretching the motion: 0.05 s into 0.2 s is 0.25. The cap makes the last frame use a
        // progress of exactly 1.
        const double progress = std::min((platform::service<platform::Clock>().uptime() - start) / seconds, 1.0);
        const double eased = ease(progress);
        t->panel->setState(interpolate(from, to, eased), fromOpacity + (toOpacity - fromOpacity) * eased);
        if (progress >= 1) {
            // Cancelled before end runs, because open's end starts the hand-off delay on the same
            // task.
            t->ticks->cancel();
            end(t);
        }
    });
}

} // namespace

bool animates()
{
    return !skin::reducedMotion() && platform::service<platform::Compositing>().running();
}

QRectF interpolate(const QRectF& from, const QRectF& to, double t)
{
    // Halfway from (0, 0, 100 x 100) to (100, 0, 200 x 100), the centre is (125, 50) and the size
    // 150 x 100, which gives (50, 0, 150 x 100).
    const QPointF c = from.center() + (to.center() - from.center()) * t;
    const QSizeF s = from.size() + (to.size() - from.size()) * t;
    return {c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()};
}

QImage snapshot(QWidget* content)
{
    // A null or foreign widget, or an empty surface, gives a null picture, which open and close
    // take as a sign not to animate.
    auto* surface = qobject_cast<PreviewSurface*>(content);
    if (!surface || surface->width() < 1 || surface->height() < 1) {
        return {};
    }
    const double dpr = surface->devicePixelRatioF();
    // The pixels follow the screen scale while painting stays in logical units: 800 x 600 at 1.5
    // makes 1200 x 900 pixels.
    QImage picture(surface->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = skin::continuousRoundedRectPath(QRectF(surface->rect()), 20);
    p.setClipPath(outline);
    p.fillPath(outline, surface->dark() ? QColor(30, 31, 35) : QColor(239, 244, 250));
    // The image from its reduced copy, where the viewport shows it (or the picture it shows
    // over the image meanwhile).
    ImageViewport* viewport = surface->viewport();
    const QRectF visible = QRectF(viewport->QWidget::geometry());
    const ImageCanvas* canvas = viewport->canvas();
    const QImage shown =
        canvas->presentationBase() ? *canvas->presentationBase() : MotionImageCache::shared().lookup(canvas->image());
    // The canvas gives its image rectangle from its own corner; the viewport's offset moves it
    // into surface coordinates.
    const QRectF imageRect = viewport->canvas()->imageRect().translated(visible.topLeft());
    p.save();
    // Intersecting keeps the rounded corners in force, and the restore below lifts the viewport
    // clip so that it does not cut the controls.
    p.setClipRect(visible, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect, shown);
    p.restore();
    for (QWidget* child : {static_cast<QWidget*>(surface->zoom()), static_cast<QWidget*>(surface->zoomHint()),
                           static_cast<QWidget*>(surface->pill())}) {
        if (child->isVisible()) {
            child->render(&p, child->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    p.end();
    return picture;
}

// Ends a motion without running its end callback, so a closing cut short this way does not call
// finished.
void cancel(QWidget* window)
{
    const auto found = transitions().find(window);
    if (found != transitions().end()) {
        const std::shared_ptr<Transition> running = found.value(); // a copy: finish erases the entry
        finish(window, running);
    }
}

bool isRunning(const QWidget* window)
{
    return transitions().contains(window);
}

int panelCount()
{
    return MotionPanel::s_count;
}

void open(QWidget* window, std::optional<QRectF> source)
{
    cancel(window);
    const QRectF target = window->frameGeometry();
    if (!animates()) {
        showKey(window);
        return;
    }
    // Without a source, the picture grows from the target inset by 2.5 % on each side: 1000 x 800
    // starts at 950 x 760.
    const QRectF from = source.value_or(target.adjusted(target.width() * 0.025, target.height() * 0.025,
                                                        -target.width() * 0.025, -target.height() * 0.025));
    const QImage picture = snapshot(window->findChild<PreviewSurface*>());
    if (picture.isNull() || from.width() <= 0 || from.height() <= 0 || target.width() <= 0 || target.height() <= 0) {
        showKey(window);
        return;
    }
    // The window takes the keyboard at once, still invisible under the picture.
    window->setWindowOpacity(0);
    window->show();
    window->raise();
    window->activateWindow();
    const QPointer<QWidget> guarded(window);
    run(window, picture, from, target, 0, 1, kOpenSeconds, [guarded](const std::shared_ptr<Transition>& t) {
        if (!guarded) {
            return;
        }
        // Hand-off: the real window shows under the picture, which fades out.
        guarded->setWindowOpacity(1);
        guarded->raise();
        guarded->activateWindow();
        t->panel->hide();
        // The entry stays in the table through this delay, so isRunning remains true until finish.
        // The weak reference makes the callback do nothing if the transition was dropped
        // meanwhile.
        t->ticks->after(kHandOffSeconds, [guarded, weak = std::weak_ptr<Transition>(t)] {
            if (const auto still = weak.lock()) {
                finish(guarded, still);
            }
        });
    });
}

void close(QWidget* window, std::optional<QRectF> target, std::function<void()> finished,
           const std::function<QImage()>& drawn)
{
    cancel(window);
    const QRectF frame = window->frameGeometry();
    const QRectF to = target.value_or(
        frame.adjusted(frame.width() * 0.025, frame.height() * 0.025, -frame.width() * 0.025, -frame.height() * 0.025));
    // Taken while the window still shows; drawn, when given, replaces the snapshot, and neither
    // runs when motion is off.
    const QImage picture = !animates() ? QImage() : drawn ? drawn() : snapshot(window->findChild<PreviewSurface*>());
    if (picture.isNull() || frame.width() <= 0 || frame.height() <= 0 || to.width() <= 0 || to.height() <= 0) {
        window->hide();
        // Here finished runs before close returns; with a motion it runs later, from a clock tick.
        if (finished) {
            finished();
        }
        return;
    }
    run(window, picture, frame, to, 1, 0, kCloseSeconds, [finished](const std::shared_ptr<Transition>& t) {
        // finish is true only for the window's current transition, so finished is not called for
        // one already removed.
        if (finish(t->window, t) && finished) {
            finished();
        }
    });
    // The window goes at once; the picture shrinks in its place.
    window->hide();
}

} // namespace vq::editor::previewmotion

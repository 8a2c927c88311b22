#include "skin/AlphaFade.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/DropShadowEffect.h"
#include "skin/Motion.h"
#include "skin/SkinLog.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vq::skin {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The fade a widget is running: each fade takes a new number, and a frame of an older one
// finds a different number on the widget and stops.
constexpr const char* kFadeProperty = "vq.fade";

quint64 newFadeNumber()
{
    static quint64 last = 0; // main thread only
    return ++last;
}

// The effect that carries a view's alpha, made when the view has none. Nothing when the view
// has an effect of another kind.
QGraphicsEffect* alphaEffect(QWidget* view, bool create)
{
    QGraphicsEffect* effect = view->graphicsEffect();
    if (!effect && create) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    if (qobject_cast<QGraphicsOpacityEffect*>(effect) || qobject_cast<DropShadowEffect*>(effect)) {
        return effect;
    }
    return nullptr;
}

void setAlpha(QWidget* widget, double alpha)
{
    if (widget->isWindow()) {
        widget->setWindowOpacity(alpha);
        return;
    }
    QGraphicsEffect* effect = alphaEffect(widget, true);
    if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(effect)) {
        opacity->setOpacity(alpha);
    } else if (auto* shadow = qobject_cast<DropShadowEffect*>(effect)) {
        shadow->setOpacity(alpha);
    }
}

double easeInOut(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

struct Fade {
    QPointer<QWidget> target;
    quint64 number = 0;
    double from = 1;
    double to = 1;
    double duration = 0;
    double elapsed = 0;
    double lastUptime = 0;
};

// One frame. The clock is taken afresh each time (it may have been replaced since the last
// frame), and each frame schedules the next one, so nothing ever has to be cancelled on a
// clock other than the current one.
void runFrame(const std::shared_ptr<Fade>& fade)
{
    QWidget* target = fade->target;
    if (!target || target->property(kFadeProperty).toULongLong() != fade->number) {
        return; // gone, or replaced by a newer fade
    }
    platform::Clock& clock = platform::service<platform::Clock>();
    const double now = clock.uptime();
    // Another clock's uptime may lie behind the last one read: such a frame counts as one frame.
    fade->elapsed += now >= fade->lastUptime ? now - fade->lastUptime : kFrame;
    fade->lastUptime = now;
    const double t = std::clamp(fade->elapsed / fade->duration, 0.0, 1.0);
    setAlpha(target, fade->from + (fade->to - fade->from) * easeInOut(t));
    if (t >= 1.0) {
        target->setProperty(kFadeProperty, QVariant());
        return;
    }
    clock.after(kFrame, [fade] { runFrame(fade); });
}

} // namespace

double currentAlpha(const QWidget* widget)
{
    if (widget->isWindow()) {
        return widget->windowOpacity();
    }
    const QGraphicsEffect* effect = widget->graphicsEffect();
    if (auto* opacity = qobject_cast<const QGraphicsOpacityEffect*>(effect)) {
        return opacity->opacity();
    }
    if (auto* shadow = qobject_cast<const DropShadowEffect*>(effect)) {
        return shadow->opacity();
    }
    return 1.0;
}

void animateAlpha(QWidget* widget, double duration, double alpha)
{
    if (!widget) {
        return;
    }
    if (!widget->isWindow() && widget->graphicsEffect() && !alphaEffect(widget, false)) {
        qCWarning(lcSkin) << "not fading" << widget << "whose graphics effect cannot carry an opacity";
        return;
    }
    const quint64 number = newFadeNumber();
    widget->setProperty(kFadeProperty, QVariant::fromValue(number)); // a running fade stops
    if (duration <= 0 || reducedMotion()) {
        widget->setProperty(kFadeProperty, QVariant());
        setAlpha(widget, alpha);
        return;
    }
    auto fade = std::make_shared<Fade>();
    fade->target = widget;
    fade->number = number;
    fade->from = currentAlpha(widget);
    fade->to = alpha;
    fade->duration = duration;
    platform::Clock& clock = platform::service<platform::Clock>();
    fade->lastUptime = clock.uptime();
    clock.after(kFrame, [fade] { runFrame(fade); });
}

} // namespace vq::skin

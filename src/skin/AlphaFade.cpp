#include "skin/AlphaFade.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kFadeTaskProperty = "vq.fadeTask";

void setAlpha(QWidget* widget, double alpha)
{
    if (widget->isWindow()) {
        widget->setWindowOpacity(alpha);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

double easeInOut(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

} // namespace

double currentAlpha(const QWidget* widget)
{
    if (widget->isWindow()) {
        return widget->windowOpacity();
    }
    auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void animateAlpha(QWidget* widget, double duration, double alpha)
{
    if (!widget) {
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    if (const QVariant running = widget->property(kFadeTaskProperty); running.isValid()) {
        clock.cancel(running.value<platform::Clock::TaskId>());
        widget->setProperty(kFadeTaskProperty, QVariant());
    }
    if (duration <= 0 || reducedMotion()) {
        setAlpha(widget, alpha);
        return;
    }
    const double from = currentAlpha(widget);
    const double start = clock.uptime();
    QPointer<QWidget> target(widget);
    auto task = std::make_shared<platform::Clock::TaskId>(0);
    *task = clock.every(kFrame, [target, task, from, alpha, start, duration, &clock] {
        if (!target) {
            clock.cancel(*task);
            return;
        }
        const double t = std::clamp((clock.uptime() - start) / duration, 0.0, 1.0);
        setAlpha(target, from + (alpha - from) * easeInOut(t));
        if (t >= 1.0) {
            clock.cancel(*task);
            target->setProperty(kFadeTaskProperty, QVariant());
        }
    });
    widget->setProperty(kFadeTaskProperty, QVariant::fromValue(*task));
}

} // namespace vq

/*
 * Fills the menu's replaceable service table with lambdas that forward to the shared feedback,
 * memory relief and screen helpers. One table, built on first use, is handed out by reference, so
 * a replacement written through it stays in force until the reset puts a new set of defaults over
 * it.
 */
#include "skin/menu/MenuServices.h"

#include "foundation/AppFeedback.h"
#include "foundation/MemoryRelief.h"
#include "foundation/ScreenLookup.h"
#include "platform/GlobalCoordinates.h"

namespace vq::skin {

namespace {

foundation::FeedbackEvent feedbackEvent(MenuSound sound)
{
    switch (sound) {
    case MenuSound::toggleOn:
        return foundation::FeedbackEvent::toggleOn;
    case MenuSound::toggleOff:
        return foundation::FeedbackEvent::toggleOff;
    case MenuSound::toolSelect:
        return foundation::FeedbackEvent::toolSelect;
    case MenuSound::tap:
        break;
    }
    return foundation::FeedbackEvent::tap;
}

MenuServices defaults()
{
    MenuServices services;
    services.playRequestCount = [] { return foundation::AppFeedback::shared().playRequestCount(); };
    services.play = [](MenuSound sound) { foundation::AppFeedback::shared().play(feedbackEvent(sound)); };
    services.scheduleMemoryRelief = [](double delay) { vq::foundation::scheduleMemoryRelief(delay); };
    // The current coordinates are asked for on every call, not captured when the table is built.
    services.pointFromQt = [](QPointF p) { return platform::GlobalCoordinates::current().pointFromQt(p); };
    services.rectToQt = [](QRectF r) { return platform::GlobalCoordinates::current().rectToQt(r); };
    services.visibleFrameAt = [](QPointF p) -> std::optional<QRectF> {
        const platform::ScreenRef screen = foundation::screenContaining(p);
        if (!screen) {
            return std::nullopt;
        }
        return screen->visibleFrame;
    };
    return services;
}

} // namespace

MenuServices& menuServices()
{
    static MenuServices services = defaults();
    return services;
}

void resetMenuServices()
{
    // Assigning into the existing object keeps references handed out earlier valid; they see the
    // defaults again.
    menuServices() = defaults();
}

} // namespace vq::skin

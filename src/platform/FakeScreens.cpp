/*
 * Keeps a display layout and window placements in memory and answers from them. Each new layout is
 * built from fresh shared objects, so a reference taken earlier still describes the old screen.
 */
#include "platform/FakeScreens.h"

namespace vq::platform {

FakeScreens::FakeScreens()
{
    setScreens({display(1, QRectF(0, 0, 1440, 900), 2.0)});
}

ScreenInfo FakeScreens::display(std::optional<quint32> number, const QRectF& frame, double scale)
{
    ScreenInfo info;
    info.displayNumber = number;
    info.name = number ? QStringLiteral("FAKE-%1").arg(*number) : QStringLiteral("FAKE");
    info.frame = frame;
    info.visibleFrame = frame;
    info.backingScaleFactor = scale;
    return info;
}

void FakeScreens::setScreens(const QList<ScreenInfo>& screens)
{
    m_screens.clear();
    for (const ScreenInfo& info : screens) {
        m_screens.append(std::make_shared<const ScreenInfo>(info));
    }
    // Drops a main screen chosen from the old layout, so mainScreen() falls back to the first new
    // one. This precedes the signal so that listeners already see the final state.
    m_main = nullptr;
    Q_EMIT screensChanged();
}

void FakeScreens::placeWindow(const QWindow* window, ScreenRef screen, const QRectF& frame)
{
    m_windows.insert(window, {std::move(screen), frame});
}

ScreenRef FakeScreens::screenOfWindow(const QWindow* window)
{
    // A window never placed yields a null screen.
    return m_windows.value(window).first;
}

QRectF FakeScreens::frameOfWindow(const QWindow* window)
{
    return m_windows.value(window).second;
}

} // namespace vq::platform

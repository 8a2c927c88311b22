#pragma once

#include "platform/Screens.h"

#include <QHash>

namespace vq::platform {

// Screens set by the test. The default is one 1440 x 900 display at scale 2 with number 1.
class FakeScreens final : public Screens {
    Q_OBJECT
public:
    FakeScreens();

    QList<ScreenRef> screens() override { return m_screens; }
    ScreenRef mainScreen() override { return m_main ? m_main : (m_screens.isEmpty() ? nullptr : m_screens.first()); }
    QPointF mouseLocation() override { return m_mouse; }
    ScreenRef screenOfWindow(const QWindow* window) override;
    QRectF frameOfWindow(const QWindow* window) override;

    // Replaces the configuration with new objects (as a real display change does) and signals it.
    void setScreens(const QList<ScreenInfo>& screens);
    void setMainScreen(ScreenRef screen) { m_main = std::move(screen); }
    void setMouseLocation(const QPointF& location) { m_mouse = location; }
    void placeWindow(const QWindow* window, ScreenRef screen, const QRectF& frame);

    // A screen description for tests.
    static ScreenInfo display(std::optional<quint32> number, const QRectF& frame, double scale = 1.0);

private:
    QList<ScreenRef> m_screens;
    ScreenRef m_main;
    QPointF m_mouse;
    QHash<const QWindow*, std::pair<ScreenRef, QRectF>> m_windows;
};

} // namespace vq::platform

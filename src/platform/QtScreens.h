#pragma once

#include "platform/Screens.h"

namespace vq::platform {

class RandrMonitors;

// The screens as Qt's X11 backend reports them (RandR monitors, else outputs), with the
// geometry of each RandR 1.5 monitor read from the server itself where it has them (Qt can keep a
// stale one). A display's number is derived from its RandR name, so it survives a change of the
// configuration.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    QtScreens();
    ~QtScreens() override;

    QList<ScreenRef> screens() override;
    ScreenRef mainScreen() override;
    QPointF mouseLocation() override;
    ScreenRef screenOfWindow(const QWindow* window) override;
    QRectF frameOfWindow(const QWindow* window) override;

    // The display number for a RandR monitor or output name: a 32-bit FNV-1a hash, never 0;
    // nullopt for an empty name.
    static std::optional<quint32> displayNumberForName(const QString& name);

private:
    void watch(QScreen* screen);

    QList<ScreenInfo> current() const;

    QList<ScreenRef> m_last;
    RandrMonitors* m_monitors = nullptr;
};

} // namespace vq::platform

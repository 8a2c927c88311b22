#pragma once

#include "platform/RandrMonitors.h"
#include "platform/Screens.h"

namespace vq::platform {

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

    // What the service needs of one of Qt's screens.
    struct QtScreenState {
        QString name;
        QRect geometry; // device-independent pixels
        QRect availableGeometry; // device-independent pixels
        double devicePixelRatio = 1.0;
        QScreen* screen = nullptr;
    };
    // The displays from the server's monitors (device pixels), primary first. A monitor's frame is
    // in points as Qt places it: its top-left where the server has it, its size in device pixels
    // divided by the scale of the Qt screen of that name (the fallback scale when Qt has none).
    static QList<ScreenInfo> screensFromMonitors(QList<RandrMonitors::Monitor> monitors,
                                                 const QList<QtScreenState>& qtScreens, double fallbackScale);
    // A monitor's geometry in Qt's device-independent pixels at a scale.
    static QRect monitorGeometryInPoints(const QRect& pixels, double scale);

private:
    void watch(QScreen* screen);

    QList<ScreenInfo> current() const;

    QList<ScreenRef> m_last;
    RandrMonitors* m_monitors = nullptr;
};

} // namespace vq::platform

#pragma once

#include "platform/Screens.h"

namespace vq::platform {

// The screens as Qt's X11 backend reports them (RandR monitors, else outputs). A display's
// number is derived from its RandR name, so it survives a change of the configuration.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    QtScreens();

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

    QList<ScreenRef> m_last;
};

} // namespace vq::platform

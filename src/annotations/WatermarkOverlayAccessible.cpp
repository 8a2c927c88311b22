/*
 * Presents the watermark overlay to assistive tools as a group whose actions are the watermark
 * positions. The factory at the end wraps a matching overlay in an adapter, which lists one
 * localized name per position and turns a name it receives back into a position for the overlay to
 * act on. The name is the only link between listing and acting, so both sides must build it with
 * watermarkPositionActionName.
 */
#include "annotations/WatermarkOverlayAccessible.h"

#include "annotations/WatermarkOverlay.h"
#include "foundation/Localized.h"

#include <QAccessibleWidget>

namespace vq::annotations {

namespace {

class Accessible : public QAccessibleWidget {
public:
    explicit Accessible(WatermarkOverlay* overlay) : QAccessibleWidget(overlay, QAccessible::Grouping) {}

    QStringList actionNames() const override
    {
        QStringList names;
        for (const WatermarkPosition position : allWatermarkPositions) {
            names.append(watermarkPositionActionName(position));
        }
        return names;
    }

    // Finds the position by building each localized name again and comparing. An unknown name does
    // nothing, and the base class's own actions are neither listed nor handled here.
    void doAction(const QString& name) override
    {
        for (const WatermarkPosition position : allWatermarkPositions) {
            if (name == watermarkPositionActionName(position)) {
                overlay()->performAccessibilityAction(position);
                return;
            }
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A visible widget still reports itself invisible while the mode is off, and a hidden one
        // stays invisible even when the mode is on.
        s.invisible = s.invisible || !overlay()->flags().active;
        return s;
    }

private:
    WatermarkOverlay* overlay() const { return static_cast<WatermarkOverlay*>(widget()); }
};

} // namespace

QString watermarkPositionActionName(WatermarkPosition position)
{
    switch (position) {
    case WatermarkPosition::topLeft:
        return foundation::localized(QStringLiteral("左上水印"));
    case WatermarkPosition::topRight:
        return foundation::localized(QStringLiteral("右上水印"));
    case WatermarkPosition::bottomLeft:
        return foundation::localized(QStringLiteral("左下水印"));
    case WatermarkPosition::bottomRight:
        return foundation::localized(QStringLiteral("右下水印"));
    case WatermarkPosition::center:
        return foundation::localized(QStringLiteral("居中水印"));
    // Leaves the switch for the return below, so the function has a result even for a value
    // outside the enumeration.
    case WatermarkPosition::tiled:
        break;
    }
    return foundation::localized(QStringLiteral("铺满水印"));
}

QAccessibleInterface* watermarkOverlayAccessible(const QString& className, QObject* object)
{
    // Both the name and the cast must fit; otherwise the result is null, which lets Qt ask its
    // other factories.
    if (className == QLatin1String(WatermarkOverlay::staticMetaObject.className())) {
        if (auto* overlay = qobject_cast<WatermarkOverlay*>(object)) {
            return new Accessible(overlay);
        }
    }
    return nullptr;
}

} // namespace vq::annotations

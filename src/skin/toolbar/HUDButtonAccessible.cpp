/*
 * Gives assistive technology a button interface for HUDButton. Qt calls the factory function with
 * a class name and an object, and the adapter it returns forwards actions to the button's own
 * choose() and performLongPress(), so they end in the same signals as mouse input. The long press
 * is found by its localized name, which both the list of actions and their execution get from one
 * function.
 */
#include "skin/toolbar/HUDButtonAccessible.h"

#include "foundation/Localized.h"
#include "skin/toolbar/HUDButton.h"

#include <QAccessibleWidget>

namespace vq::skin {

namespace {

class Accessible : public QAccessibleWidget {
public:
    explicit Accessible(HUDButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        QStringList names = {pressAction()};
        if (const QString longPress = hudButtonLongPressActionName(button()->identifierName()); !longPress.isEmpty()) {
            names.append(longPress);
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        if (!button()->isEnabled()) {
            return;
        }
        if (name == pressAction()) {
            button()->choose();
        } else if (name == hudButtonLongPressActionName(button()->identifierName())) {
            button()->performLongPress();
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Mirrors the mouse press, as highlighted() reads the same flag that the mouse handlers
        // set.
        s.pressed = button()->highlighted();
        s.checkable = false;
        return s;
    }

private:
    HUDButton* button() const { return static_cast<HUDButton*>(widget()); }
};

} // namespace

QString hudButtonLongPressActionName(const QString& identifier)
{
    if (identifier == QLatin1String("undo")) {
        return foundation::localized(QStringLiteral("全部撤销（本次编辑）"));
    }
    return {};
}

QAccessibleInterface* hudButtonAccessible(const QString& className, QObject* object)
{
    // Qt also tries the names of base classes, so a subclass of HUDButton gets this interface as
    // well.
    if (className == QLatin1String(HUDButton::staticMetaObject.className())) {
        if (auto* button = qobject_cast<HUDButton*>(object)) {
            return new Accessible(button);
        }
    }
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace vq::skin

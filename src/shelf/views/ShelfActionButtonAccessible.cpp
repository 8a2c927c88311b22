/*
 * Gives assistive technology a button's actions by name and carries them out. The factory answers
 * only when both the class name and the object's real type match. The interface stores no state
 * and asks the button on each call, so a changed long-press name shows at once.
 */
#include "shelf/views/ShelfActionButtonAccessible.h"

#include "shelf/views/ShelfActionButton.h"

#include <QAccessibleWidget>

namespace vq::shelf {

namespace {

class Accessible : public QAccessibleWidget {
public:
    explicit Accessible(ShelfActionButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        QStringList names = {pressAction()};
        if (const QString& longPress = button()->longPressActionName(); !longPress.isEmpty()) {
            names.append(longPress);
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        // A disabled button still lists its actions, but asking for one does nothing.
        if (!button()->isEnabled()) {
            return;
        }
        if (name == pressAction()) {
            Q_EMIT button()->triggered();
        } else if (!name.isEmpty() && name == button()->longPressActionName()) {
            // Without the empty check, an empty name would match a button that names no long
            // press.
            button()->performLongPress();
        }
    }

private:
    ShelfActionButton* button() const { return static_cast<ShelfActionButton*>(widget()); }
};

} // namespace

QAccessibleInterface* shelfActionButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ShelfActionButton::staticMetaObject.className())) {
        if (auto* button = qobject_cast<ShelfActionButton*>(object)) {
            return new Accessible(button);
        }
    }
    return nullptr;
}

} // namespace vq::shelf

#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vq::skin {

// What screen readers see of a toolbar button: a button named by its accessible name, with the
// press action and, where the button has one, the long press as an action of its own ("undo"
// offers undoing the whole session this way).
QAccessibleInterface* hudButtonAccessible(const QString& className, QObject* object);

// The name of the long-press action of a button, empty when it offers none.
QString hudButtonLongPressActionName(const QString& identifier);

} // namespace vq::skin

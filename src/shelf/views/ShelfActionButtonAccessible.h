#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vq::shelf {

// What screen readers see of a round shelf button: a button named by its accessible name, with
// the press action and, where the button names one (the capture button: the mode its picker
// would offer first), the long press as an action of its own.
QAccessibleInterface* shelfActionButtonAccessible(const QString& className, QObject* object);

} // namespace vq::shelf

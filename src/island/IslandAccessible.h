#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vq::island {

struct IslandButtonID;

// The name a screen reader gives an island control that is drawn as a bare symbol; empty for the
// controls that show their title or are announced through the island's own label.
QString islandControlAccessibleName(const IslandButtonID& id);

// What screen readers see of the island: the view, and as its children the controls that carry
// a name of their own, each a button with a press action.
QAccessibleInterface* islandAccessible(const QString& className, QObject* object);

} // namespace vq::island

#pragma once

class QKeyEvent;

namespace vq::skin {

// The keys a menu reacts to.
enum class MenuKey { up, down, left, right, choose, escape, other };

MenuKey menuKeyFor(const QKeyEvent& event);

// Arrow navigation over count enabled rows: the position after current (-1 when none is
// highlighted). Down from none takes the first, up from none the last; both ends wrap.
int menuStep(int count, int current, bool down);

} // namespace vq::skin

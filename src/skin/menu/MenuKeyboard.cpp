/*
 * Translates key events into menu keys and steps an index through a list, wrapping at both ends.
 */
#include "skin/menu/MenuKeyboard.h"

#include <QKeyEvent>

namespace vq::skin {

MenuKey menuKeyFor(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        return MenuKey::up;
    case Qt::Key_Down:
        return MenuKey::down;
    case Qt::Key_Left:
        return MenuKey::left;
    case Qt::Key_Right:
        return MenuKey::right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return MenuKey::choose;
    case Qt::Key_Escape:
        return MenuKey::escape;
    default:
        return MenuKey::other;
    }
}

int menuStep(int count, int current, bool down)
{
    if (count <= 0) {
        return -1;
    }
    // Without a valid current index, down enters at the first entry and up at the last.
    if (current < 0 || current >= count) {
        return down ? 0 : count - 1;
    }
    // Adding count keeps the remainder from going negative: up from 0 of 5 is 4 % 5, which is 4.
    return down ? (current + 1) % count : (current + count - 1) % count;
}

} // namespace vq::skin

/*
 * Judges darkness by lightness on a scale of 0 to 255: 127 is dark, 128 is light.
 */
#include "foundation/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace vq::foundation {

bool isDarkAppearance(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace vq::foundation

/*
 * Fills the rectangles of a region with one colour, in a widget that mouse events pass through.
 */
#include "skin/menu/EdgeBackdrop.h"

#include <QPainter>

namespace vq::skin {

EdgeBackdrop::EdgeBackdrop(const QRegion& kept, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_kept(kept), m_fill(fill)
{
    // Overrides any transparency in the caller's fill.
    m_fill.setAlpha(255);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EdgeBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const QRect& r : m_kept) {
        painter.fillRect(r, m_fill);
    }
}

} // namespace vq::skin

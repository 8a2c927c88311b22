#include "capture/selection/AccessibleBoxSearch.h"

#include <cmath>

namespace vq::capture {

AccessibleBoxSearch::AccessibleBoxSearch(std::shared_ptr<platform::AccessibleElements> elements, QPoint displayOrigin,
                                         double scale, bool launchedWithOptions)
    : m_elements(std::move(elements)), m_origin(displayOrigin), m_scale(scale > 0 ? scale : 1.0),
      m_launchedWithOptions(launchedWithOptions)
{
}

std::optional<QRectF> AccessibleBoxSearch::find(qint64 pid, QRectF window, QPointF p)
{
    if (pid <= 0 || !m_elements || m_launchedWithOptions || !m_elements->available()) {
        return std::nullopt;
    }
    const auto column = qint64(std::floor(p.x() / kCellSide));
    const auto row = qint64(std::floor(p.y() / kCellSide));
    if (m_cache && m_cache->pid == pid && m_cache->column == column && m_cache->row == row) {
        return m_cache->box;
    }
    const std::optional<QRectF> box = walk(pid, window, p);
    m_cache = Cached{pid, column, row, box};
    return box;
}

std::optional<QRectF> AccessibleBoxSearch::walk(qint64 pid, QRectF window, QPointF p)
{
    const QPoint pixel(m_origin.x() + int(std::floor(p.x() * m_scale)),
                       m_origin.y() + int(std::floor(p.y() * m_scale)));
    std::optional<platform::AccessibleElement> element = m_elements->elementAt(pid, pixel, kTimeout);
    const double area = std::max(window.width() * window.height(), 1.0);
    std::optional<QRectF> remembered;
    for (int step = 0; element && step < kMaxElements; ++step) {
        if (const std::optional<QRect> extents = m_elements->extents(*element, kTimeout);
            extents && extents->width() >= 110 * m_scale && extents->height() >= 72 * m_scale) {
            const QRectF points((extents->x() - m_origin.x()) / m_scale, (extents->y() - m_origin.y()) / m_scale,
                                extents->width() / m_scale, extents->height() / m_scale);
            const QRectF r = points.toAlignedRect().toRectF().intersected(window);
            const bool candidate = !r.isEmpty() && r.width() >= 110 && r.height() >= 72
                && (r.width() <= window.width() - 6 || r.height() <= window.height() - 6)
                && r.width() * r.height() / area <= 0.94 && r.contains(p);
            if (candidate) {
                const std::optional<platform::AccessibleRole> role = m_elements->role(*element, kTimeout);
                const bool whole =
                    role == platform::AccessibleRole::window || role == platform::AccessibleRole::application;
                if (!whole) {
                    if (r.width() >= 180 && r.height() >= 100) {
                        return r;
                    }
                    remembered = r;
                }
            }
        }
        if (step + 1 < kMaxElements) {
            element = m_elements->parent(*element, kTimeout);
        }
    }
    return remembered;
}

} // namespace vq::capture

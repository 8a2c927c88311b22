#include "capture/selection/AccessibleBoxSearch.h"

#include "capture/CaptureLog.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vq::capture {

namespace {

// On a pool thread: reads nothing of the search, only what it was handed.
std::optional<QRectF> walkElements(platform::AccessibleElements& elements, QPoint origin, double scale, qint64 pid,
                                   QRectF window, QPointF p)
{
    using Search = AccessibleBoxSearch;
    const QPoint pixel(origin.x() + int(std::floor(p.x() * scale)), origin.y() + int(std::floor(p.y() * scale)));
    std::optional<platform::AccessibleElement> element = elements.elementAt(pid, pixel, Search::kTimeout);
    const double area = std::max(window.width() * window.height(), 1.0);
    std::optional<QRectF> remembered;
    for (int step = 0; element && step < Search::kMaxElements; ++step) {
        if (const std::optional<QRect> extents = elements.extents(*element, Search::kTimeout);
            extents && extents->width() >= 110 * scale && extents->height() >= 72 * scale) {
            const QRectF points((extents->x() - origin.x()) / scale, (extents->y() - origin.y()) / scale,
                                extents->width() / scale, extents->height() / scale);
            const QRectF r = points.toAlignedRect().toRectF().intersected(window);
            const bool candidate = !r.isEmpty() && r.width() >= 110 && r.height() >= 72
                && (r.width() <= window.width() - 6 || r.height() <= window.height() - 6)
                && r.width() * r.height() / area <= 0.94 && r.contains(p);
            if (candidate) {
                const std::optional<platform::AccessibleRole> role = elements.role(*element, Search::kTimeout);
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
        if (step + 1 < Search::kMaxElements) {
            element = elements.parent(*element, Search::kTimeout);
        }
    }
    return remembered;
}

} // namespace

AccessibleBoxSearch::AccessibleBoxSearch(std::shared_ptr<platform::AccessibleElements> elements, QPoint displayOrigin,
                                         double scale, bool launchedWithOptions)
    : m_elements(std::move(elements)), m_origin(displayOrigin), m_scale(scale > 0 ? scale : 1.0),
      m_launchedWithOptions(launchedWithOptions)
{
}

// A walk still on its way goes on by itself and its answer, with its watcher, goes nowhere.
AccessibleBoxSearch::~AccessibleBoxSearch() = default;

std::optional<QRectF> AccessibleBoxSearch::find(qint64 pid, QRectF window, QPointF p)
{
    if (pid <= 0 || !m_elements || m_launchedWithOptions || !m_elements->available()) {
        return std::nullopt;
    }
    const Cell cell{pid, qint64(std::floor(p.x() / kCellSide)), qint64(std::floor(p.y() / kCellSide))};
    if (m_cacheCell == cell) {
        m_wanted.reset(); // the pointer came back: what was asked on the way is no longer wanted
        return m_cacheBox;
    }
    m_wanted = Request{cell, window, p};
    if (!m_running) {
        start(*m_wanted);
    }
    return std::nullopt;
}

void AccessibleBoxSearch::start(const Request& request)
{
    m_running = request.cell;
    auto* watcher = new QFutureWatcher<std::optional<QRectF>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cell = request.cell] {
        watcher->deleteLater();
        walked(cell, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [elements = m_elements, origin = m_origin, scale = m_scale, request] {
            return walkElements(*elements, origin, scale, request.cell.pid, request.window, request.p);
        }));
}

void AccessibleBoxSearch::walked(const Cell& cell, std::optional<QRectF> box)
{
    m_running.reset();
    if (!m_wanted) {
        return; // the pointer has gone back to the cell already known
    }
    if (m_wanted->cell != cell) {
        start(*m_wanted); // stale: the pointer's latest cell is asked instead
        return;
    }
    m_wanted.reset();
    m_cacheCell = cell;
    m_cacheBox = box;
    Q_EMIT answered();
    // After the box it led to: a walk that timed out leaves this cell without one.
    qCDebug(lcCapture) << "window elements walked:" << (box ? "a box" : "no box");
}

} // namespace vq::capture

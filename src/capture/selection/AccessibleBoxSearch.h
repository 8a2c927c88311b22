#pragma once

#include "platform/AccessibleElements.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

namespace vq::capture {

// Finds the box under the pointer inside a window through the window's application's
// accessible elements: the innermost element there and its ancestors, the first large enough
// that is clearly smaller than the window. Each lookup is bounded (a per-message time-out, a
// number of elements) and its answer kept for the pointer's 6-point cell. The elements are read
// on a pool thread, since an application may take its time with every message: find answers at
// once from what is known, and answered() says when the walk for the pointer's latest cell is in.
// Only the latest cell is walked; a walk that ends after the pointer has moved on is dropped.
// Geometry in the overlay's top-down points; the display's top-left desktop pixel and scale
// place it. Main thread.
class AccessibleBoxSearch : public QObject {
    Q_OBJECT
public:
    static constexpr double kTimeout = 0.035;
    static constexpr int kMaxElements = 14;
    static constexpr double kCellSide = 6;

    AccessibleBoxSearch(std::shared_ptr<platform::AccessibleElements> elements, QPoint displayOrigin, double scale,
                        bool launchedWithOptions);
    ~AccessibleBoxSearch() override;

    // The box in window (the window's frame) of process pid at p, or nothing: none there, or
    // not known yet (asked now; answered() follows).
    std::optional<QRectF> find(qint64 pid, QRectF window, QPointF p);
    // Whether a walk is on its way.
    bool asking() const { return m_running.has_value(); }

Q_SIGNALS:
    // The walk for the pointer's latest cell is done: find there now answers from it.
    void answered();

private:
    struct Cell {
        qint64 pid;
        qint64 column, row;
        bool operator==(const Cell&) const = default;
    };
    struct Request {
        Cell cell;
        QRectF window;
        QPointF p;
    };
    void start(const Request& request);
    void walked(const Cell& cell, std::optional<QRectF> box);

    std::shared_ptr<platform::AccessibleElements> m_elements;
    QPoint m_origin;
    double m_scale;
    bool m_launchedWithOptions;
    std::optional<Cell> m_cacheCell;
    std::optional<QRectF> m_cacheBox;
    std::optional<Cell> m_running;
    std::optional<Request> m_wanted;
};

} // namespace vq::capture

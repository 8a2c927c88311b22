#pragma once

#include "platform/AccessibleElements.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

namespace vq::capture {

// Finds the box under the pointer inside a window through the window's application's
// accessible elements: the innermost element there and its ancestors, the first large enough
// that is clearly smaller than the window. Each lookup is bounded (a per-message time-out, a
// number of elements) and its answer kept for the pointer's 6-point cell. Geometry in the
// overlay's top-down points; the display's top-left desktop pixel and scale place it.
class AccessibleBoxSearch {
public:
    static constexpr double kTimeout = 0.035;
    static constexpr int kMaxElements = 14;
    static constexpr double kCellSide = 6;

    AccessibleBoxSearch(std::shared_ptr<platform::AccessibleElements> elements, QPoint displayOrigin, double scale,
                        bool launchedWithOptions);

    // The box in window (the window's frame) of process pid at p, or nothing.
    std::optional<QRectF> find(qint64 pid, QRectF window, QPointF p);

private:
    struct Cached {
        qint64 pid;
        qint64 column, row;
        std::optional<QRectF> box;
    };
    std::optional<QRectF> walk(qint64 pid, QRectF window, QPointF p);

    std::shared_ptr<platform::AccessibleElements> m_elements;
    QPoint m_origin;
    double m_scale;
    bool m_launchedWithOptions;
    std::optional<Cached> m_cache;
};

} // namespace vq::capture

#pragma once

#include "skin/FloatingWindow.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace vq::skin {
class FloatingWindow;
} // namespace vq::skin

namespace vq::comparison {

class ComparisonSurface;

// The comparison window: two to four images side by side in a floating window centred on the
// screen they came from, opened out of their cards and closed back onto them (or at once). It
// keeps the window on its screen after display changes and reports its closing once
// (closed). The owner keeps at most one. Main thread.
class ComparisonController final : public QObject {
    Q_OBJECT
public:
    // sourceRect (global, y up) is where the images came from: it chooses the screen and where
    // the opening motion starts. The window is on screen when this returns.
    ComparisonController(const QList<QImage>& images, std::optional<QRectF> sourceRect, QObject* parent = nullptr);
    // Opened before the images are decoded: each pane shows reduced[i] over an image of
    // sizes[i] until imagesDecoded hands the images over. Fit, zoom and labels use the sizes.
    ComparisonController(const QList<QSize>& sizes, const QList<QImage>& reduced, std::optional<QRectF> sourceRect,
                         QObject* parent = nullptr);
    ~ComparisonController() override;

    // The decoded images of a window opened with reduced pictures, in pane order.
    void imagesDecoded(const QList<QImage>& images);

    skin::FloatingWindow* window() const { return m_window.data(); }
    ComparisonSurface* surface() const { return m_surface; }
    bool closing() const { return m_closing; }

    // Closes with the motion back into the return target's rectangle (or the window's own frame
    // less 2.5 %); a second call while closing does nothing.
    void closeWithMotion();
    // Closes at once, without motion, also while a motion close runs (another window opens).
    void closeImmediately();
    // After a display change: inside its screen again; a new size fits the panes again.
    void keepWindowOnScreen();
    // The shelf's dark preference (or the desktop's) again.
    void applyAppearance();

    // The rectangle (global, y up) to close into, asked as the closing motion starts: the
    // compared cards' union, or none.
    void setReturnTarget(std::function<std::optional<QRectF>()> target);

    static constexpr const char* kClosedLog = "comparison closed";

Q_SIGNALS:
    // Once, after the window closed (also when the controller is destroyed open).
    void closed();

private:
    void finishClose();

    std::function<std::optional<QRectF>()> m_returnTarget;
    QPointer<skin::FloatingWindow> m_window;
    ComparisonSurface* m_surface = nullptr; // owned by the window
    bool m_closing = false;
    bool m_closed = false;
};

} // namespace vq::comparison

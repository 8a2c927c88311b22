#pragma once

#include "capture/CapturedScreen.h"
#include "capture/selection/AccessibleBoxSearch.h"
#include "capture/selection/OverlayScene.h"
#include "capture/selection/SelectionDetector.h"
#include "capture/selection/SelectionHandle.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

namespace vq::capture {

// Modifier keys as the overlay reads them: Ctrl stands for Command (bypass snapping, copy), Alt
// for Option (box snapping, no shadow), Shift for Shift (axis lock, 10-point nudges).
struct OverlayModifiers {
    bool command = false;
    bool option = false;
    bool shift = false;
};

enum class OverlayKey { escape, returnKey, keypadEnter, space, left, right, down, up, c, other };

// What the overlay is for; fixed when it opens (region or long shot), or set right after.
enum class SelectionMode { region, longShot, recording, measurement };
// How the pointer picks: by dragging, by clicking a window, or (recording and measurement with
// Alt held in window mode) by clicking a box found inside the window.
enum class PickMode { drag, window, box };

// The cursor the overlay shows: a system shape, or one of its own drawings.
struct OverlayCursor {
    enum class Kind { shape, camera, measurement };
    Kind kind = Kind::shape;
    Qt::CursorShape shape = Qt::CrossCursor;
    bool operator==(const OverlayCursor&) const = default;
};

// The state and behaviour of one display's selection overlay, apart from the widget that shows
// it: region, long-shot, recording and measurement modes, window and box sub-modes, drags with
// grips, panning, nudges, axis lock and magnetic snapping. Every point is in top-down view points
// (x from the left, y from the top), clamped into the view by the caller. What the user chose, and
// that something visible changed, leave as signals. Main thread.
class SelectionModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kGripRadius = 11.0;

    SelectionModel(QImage image, bool longShot, QList<TargetWindow> windows, bool allowWindowCapture, QSizeF size,
                   double scale);
    ~SelectionModel() override;

    // Seams: the detector factory (default: the pixel detector over the frozen image), the
    // snapping tick, the text copy of a measurement (true when the clipboard took it) and the
    // width of a label's text (default: the label font's).
    using DetectorFactory = std::function<std::unique_ptr<SelectionDetector>(const QImage&, QSizeF)>;
    void setDetectorFactory(DetectorFactory factory) { m_makeDetector = std::move(factory); }
    // Boxes inside a window from its application's accessible elements (none: pixels alone).
    // Their answers come later: the box shown meanwhile is the pixels' (or the window).
    void setAccessibleBoxSearch(std::unique_ptr<AccessibleBoxSearch> search);
    void setSnapTick(std::function<void()> tick) { m_playSnapTick = std::move(tick); }
    void setTextCopier(std::function<bool(const QString&)> copier) { m_copyText = std::move(copier); }
    void setLabelMeasure(std::function<double(const QString&, double fontSize)> measure)
    {
        m_measureLabelText = std::move(measure);
    }

    // Modes. Recording and measurement are set right after creation; switching one off goes
    // back to the mode the overlay opened in.
    void setMode(SelectionMode mode);
    void setRecordingMode(bool on);
    void setMeasurementMode(bool on);
    SelectionMode mode() const { return m_mode; }
    PickMode pickMode() const { return m_pick; }
    bool recordingMode() const { return m_mode == SelectionMode::recording; }
    bool measurementMode() const { return m_mode == SelectionMode::measurement; }
    bool longShot() const { return m_mode == SelectionMode::longShot; }
    bool allowWindowCapture() const { return m_allowWindowCapture; }
    bool windowCaptureMode() const { return m_pick != PickMode::drag; }
    bool boxSnapMode() const { return m_pick == PickMode::box; }
    QSizeF size() const { return m_size; }
    QRectF bounds() const { return {QPointF(0, 0), m_size}; }
    double scale() const { return m_scale; }
    const QImage& image() const { return m_image; }
    const QList<TargetWindow>& windows() const { return m_windows; }

    // State read by drawing and tests.
    std::optional<QPointF> start, end, rulerPointer, lastDragPoint;
    bool activeDragging = false;
    bool panningSelection = false;
    std::optional<SelectionHandle> dragAction;
    QRectF dragOriginRect;
    QPointF dragOriginPoint;
    bool panFlipX = false, panFlipY = false;
    bool hoveringConfirm = false, pressingConfirm = false;
    std::optional<TargetWindow> hoveredWindow;
    std::optional<QRectF> hoveredBoxRect;
    std::optional<double> magneticSnapX, magneticSnapY;
    // A text shown in place of the hint table's (after a measurement copy).
    std::optional<QString> hintOverride;

    std::optional<QRectF> selectionRect() const;
    // The window candidates when they are listed after the picture: window picking finds the
    // window under the pointer again.
    void setWindows(QList<TargetWindow> windows);
    std::optional<TargetWindow> windowAt(QPointF point) const;
    std::optional<QRectF> anchorRect() const;
    void setWindowCaptureMode(bool on, std::optional<QPointF> pointer);
    void updateHoveredWindow(QPointF point);
    void commitRecordingSelection();

    // Box detection and magnetic snapping.
    SelectionDetector* ensureBoxDetector();
    void setBoxSnapMode(bool on, std::optional<QPointF> pointer);
    std::optional<QRectF> detectBox(QPointF point);
    void setMagneticSnap(std::optional<double> x, std::optional<double> y);
    QPointF snapPointer(QPointF point, bool bypass);
    QRectF snapMovedRect(QRectF rect, bool bypass);
    QRectF snapResizedRect(SelectionHandle grip, bool bypass, QRectF originRect, QPointF originPoint, QPointF pointer);
    QPointF panSelection(QPointF pointer, bool bypass);

    // Pointer.
    void mouseEntered(QPointF p);
    void mouseMoved(QPointF p, OverlayModifiers modifiers);
    void mouseExited();
    void mouseDown(QPointF p, OverlayModifiers modifiers, int clickCount);
    void mouseDragged(QPointF p, OverlayModifiers modifiers);
    void mouseUp(QPointF p, OverlayModifiers modifiers);
    void rightMouseDown();

    // Keys. pointer: where the mouse is now in this view, when known.
    void keyDown(OverlayKey key, bool isAutoRepeat, OverlayModifiers modifiers, std::optional<QPointF> pointer);
    void keyUp(OverlayKey key);
    void flagsChanged(OverlayModifiers modifiers, std::optional<QPointF> pointer);
    void copyMeasurement();
    // In measurement mode, with something measured (or anchored) to copy.
    bool hasMeasurement() const;

    // What the user sees, rebuilt by updateLayers.
    QString hintText() const;
    OverlayCursor cursorForPointer(std::optional<QPointF> point = std::nullopt) const;
    const OverlayScene& scene() const { return m_scene; }
    QRectF confirmRect() const { return m_scene.pill ? m_scene.pill->rect : QRectF(); }
    void updateLayers();

    // Releases the image and the detector and reports nothing more; the model is not used again.
    void reset();
    bool isReset() const { return m_reset; }

Q_SIGNALS:
    // The region chosen, or nothing (cancelled).
    void selected(std::optional<QRectF> rect);
    void windowSelected(const TargetWindow& window, bool withShadow);
    void windowModeToggled(bool on);
    void measurementFinished(double width, double height, double distance, double scale);
    // The overlay under the pointer wants the keyboard (entering in window, measurement or recording modes).
    void keyWanted();
    // Something visible changed: redraw, refresh the cursor.
    void appearanceChanged();

private:
    void changed();
    void accessibleBoxAnswered();
    void reportSelect(std::optional<QRectF> rect);
    void reportMeasurement(double width, double height, double distance);
    QList<QRectF> snapCandidates() const;
    void clearSnaps();
    QPointF axisLocked(QPointF snapped) const;
    std::optional<QPointF> pointerOr(std::optional<QPointF> pointer) const;
    void reapplyRecordingDrag(QPointF pointer, bool bypass);
    void finishRegionOrMeasurement(QPointF p, OverlayModifiers modifiers);
    void finishRecordingDrag(QPointF p, OverlayModifiers modifiers);

    QImage m_image;
    const SelectionMode m_baseMode;
    SelectionMode m_mode;
    PickMode m_pick = PickMode::drag;
    QList<TargetWindow> m_windows;
    bool m_allowWindowCapture;
    QSizeF m_size;
    double m_scale;
    bool m_optionHeld = false;
    bool m_shiftHeld = false;
    std::unique_ptr<SelectionDetector> m_detector;
    DetectorFactory m_makeDetector;
    std::unique_ptr<AccessibleBoxSearch> m_accessibleBoxes;
    std::function<void()> m_playSnapTick;
    std::function<bool(const QString&)> m_copyText;
    std::function<double(const QString&, double fontSize)> m_measureLabelText;
    OverlayScene m_scene;
    bool m_reset = false;
};

} // namespace vq::capture

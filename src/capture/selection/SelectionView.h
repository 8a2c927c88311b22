#pragma once

#include "capture/selection/SelectionModel.h"
#include "platform/Clock.h"
#include "skin/OverlayPromptLayer.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace vq::capture {

// Shows one display's overlay: the frozen picture, the dimmed shade with its hole, the outline,
// the turning spectrum ring, grips, size label, confirm pill, snap guides and the key hint. It
// hands pointer and key events on as signals to its owner, which routes them to the model of the
// display under the pointer (the overlays share one pointer and keyboard grab).
class SelectionView : public QWidget {
    Q_OBJECT
public:
    SelectionView(std::unique_ptr<SelectionModel> model, QWidget* parent = nullptr);
    ~SelectionView() override;

    SelectionModel& model() { return *m_model; }
    // Shows another overlay state in this window (a window is kept from one capture to the next).
    void setModel(std::unique_ptr<SelectionModel> model);

    // Applies the model's cursor for the pointer (nothing: the last known one).
    void refreshCursor();
    // Lets go of the picture and the model's references; the view is not used again.
    void reset();
    // Sizes the window's pixel buffer and writes it once, before the window is first shown: the
    // first frame would otherwise pay for fresh memory (a page fault per page, 8 MB at 1080p).
    void prepareBackingStore();
    // Paints the first frame into the window's pixel buffer and sends it to the window at once,
    // once the window is shown: the frame need not wait for the server's Expose to come through
    // Qt's event thread. False (nothing sent) when the buffer cannot take it; the Expose paints.
    bool presentFirstFrame();

    // The ring's turn in radians (tests pin it).
    void setRingAngle(double radians) { m_ringAngle = radians; }

    static OverlayModifiers modifiersOf(Qt::KeyboardModifiers modifiers);
    // Draws a hint and a size label once, off screen, so that their fonts are loaded before the
    // first overlay needs them.
    static void loadFonts();

Q_SIGNALS:
    // The pointer and key events the window gets, while its model is in use.
    void mouseInput(QMouseEvent* event);
    void keyInput(QKeyEvent* event);
    // After the first frame is painted (the window is on screen from then on).
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void modelChanged();
    void paintFrame(QPainter& painter, const QRegion& area);
    void updateSpin();
    QColor shadeColor() const;
    // Writes the picture under the shade straight into the painter's pixels over `region`, in one
    // pass; false (nothing written) where the painter's pixels are not the picture's own, 1:1.
    bool paintShadedPicture(QPainter& painter, const QRegion& region, int alpha);
    void paintShade(QPainter& painter, const QRegion& area, const OverlayScene& scene, QColor color);
    void paintShadeAroundHole(QPainter& painter, const QRegion& area, const OverlayScene& scene, QColor color);
    // The box around the hole where the shade is drawn antialiased (empty without a hole).
    static QRect shadeHoleBox(const OverlayScene& scene);
    void paintRing(QPainter& painter, const OverlayScene& scene);
    void paintLabel(QPainter& painter, const OverlayScene& scene);
    // The pixel ruler of measurement mode: crosshair, drag or snapped box, in front of the rest.
    void paintRuler(QPainter& painter, const OverlayScene& scene);

    std::unique_ptr<SelectionModel> m_model;
    QImage m_picture; // the model's pixels, not a copy
    skin::OverlayPromptLayer m_hint;
    double m_ringAngle = 0;
    // What was last scheduled for painting, so that a change repaints only what it moved.
    OverlayScene m_drawnScene;
    bool m_drawnRecording = false;
    bool m_drawnMeasurement = false;
    platform::Clock::TaskId m_spinTask = 0;
    QString m_paintedLabel;
    bool m_painted = false;
    // The buffer holds the frame sent ahead and nothing has changed since: the Expose's paints
    // leave it as it is.
    bool m_frameHeld = false;
    QSize m_heldSize; // of the buffer it was painted into
};

// The camera cursor of window picking, made once.
const QCursor& windowCaptureCursor();

} // namespace vq::capture

#pragma once

#include "capture/timed/TimedStagingModel.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace vq::capture {

// The staging window of a timed capture: covers one display, shades it outside the rectangle
// (region mode) or outlines it (full mode), and reports changes, confirmation and cancellation.
// Its own top-level window: borderless, above other windows, taking the keyboard while shown.
class TimedStagingView final : public QWidget {
    Q_OBJECT
public:
    // size: the display in points; scale: its backing scale (at least 1); background: the display
    // as it looked when staging began, painted under the shade when no compositor can show the
    // live screen through the window (null: the window is almost transparent).
    TimedStagingView(const QSizeF& size, const QRectF& rect, TimedCaptureMode mode, double scale,
                     const QImage& background = {});
    ~TimedStagingView() override;

    TimedStagingModel& model() { return m_model; }
    QRectF selectionRect() const { return m_model.selectionRect(); }
    TimedCaptureMode mode() const { return m_model.mode(); }
    void setMode(TimedCaptureMode mode);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double scale() const { return m_scale; }

    // The picture under the shade (null: almost transparent); before the window first shows.
    void setBackground(const QImage& background);
    const QImage& background() const { return m_background; }
    // Places the window over the display (Qt's global geometry) and takes the keyboard.
    void present(const QRect& qtGeometry);
    // Brings the window forward again and takes the keyboard.
    void bringForward();
    // Takes the keyboard back (after a click on the island) where it stands: the island stays
    // above it.
    void takeKeyboard();

    // The size label's text ("W × H px" in pixels) and the hint's text for the current mode.
    QString sizeLabelText() const;
    QString hintText() const;
    // Draws the view's content (tests render it into an image).
    void paintContent(QPainter& painter);

Q_SIGNALS:
    void confirmed();
    void cancelled();
    // The selection the user moved or resized, to be remembered for the next time.
    void rectChanged(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateCursor(QPointF point);
    void grabKeyboard(int attempt);

    TimedStagingModel m_model;
    double m_scale = 1.0;
    bool m_dark = false;
    QImage m_background;
    quint64 m_grabGeneration = 0;
};

} // namespace vq::capture

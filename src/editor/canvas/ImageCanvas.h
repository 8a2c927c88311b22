#pragma once

#include "skin/FlippedView.h"

#include <QImage>
#include <QPointF>

#include <functional>
#include <optional>

namespace vq::editor {

// The cursor a canvas shows, from its tool and whether its image can be panned.
Qt::CursorShape canvasCursor(const QString& tool, bool canPan, bool panning,
                             std::optional<Qt::CursorShape> noteCursor = std::nullopt,
                             std::optional<Qt::CursorShape> stitchOverride = std::nullopt);

// The drawing view of the editor: it covers the viewport and shows the displayed image (or the
// presentation base in its place) stretched over the image's rectangle, which the viewport sets
// for its zoom and scroll position (only the visible part is ever drawn, so no coordinate grows
// with the zoom); in the view tool a drag pans the viewport. The drawing tools build on it.
class ImageCanvas : public FlippedView {
    Q_OBJECT
public:
    explicit ImageCanvas(QImage image, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    const std::optional<QImage>& presentationBase() const { return m_presentationBase; }
    // Draws base in place of the image; redraws only when it changed.
    void setPresentationBase(const std::optional<QImage>& base);
    const QString& tool() const { return m_tool; }
    void setTool(const QString& tool);
    // The unfinished stroke (image pixels); the drawing tools fill it.
    const QList<QPointF>& points() const { return m_points; }
    void setPoints(QList<QPointF> points);
    // Where the whole image lies in the canvas's coordinates.
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF& rect);
    // A canvas point in image pixels, clamped to the image.
    QPointF imagePoint(const QPointF& canvasPoint) const;
    // Re-chooses the cursor (after a zoom, a tool change, a pan).
    void refreshCursor();
    // Drops the image, callbacks and strokes when the window closes.
    void teardown();
    // The reduced copy to draw when the image is shown at that scale or smaller (1 = none).
    void setReduction(const QImage& reduced);

    std::function<bool()> canPan;
    std::function<void(double dx, double dy)> onPan;
    std::function<void()> onPanEnded;
    std::function<void()> onFocus;
    std::function<void()> onCancel;
    // Called after each paint (the first painted frame is logged by the editor).
    std::function<void()> onPainted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage& shownImage() const;

    QImage m_image;
    QImage m_reduced;
    std::optional<QImage> m_presentationBase;
    QString m_tool = QStringLiteral("查看");
    QList<QPointF> m_points;
    std::optional<QPointF> m_panLast;
    QRectF m_imageRect;
};

} // namespace vq::editor

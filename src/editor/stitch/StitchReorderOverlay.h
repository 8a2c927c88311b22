#pragma once

#include "stitching/StitchLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

namespace vq::editor {

// Lies over the canvas in stitch mode and shows what the pointer does: a ring and the number
// of the item under it; while an item is held, the other items' numbers, the dashed slot where
// it would land, the held image floating and a pill "from → to". It only draws: the canvas
// takes the mouse. Frames are image pixels; imageToView maps them onto the canvas.
class StitchReorderOverlay : public QWidget {
    Q_OBJECT
public:
    explicit StitchReorderOverlay(QWidget* canvas);

    // Where the canvas shows the image now; unset, nothing is drawn.
    using ImageToView = std::function<QTransform()>;
    void setImageToView(ImageToView map) { m_imageToView = std::move(map); }

    bool active() const { return m_active; }
    void setActive(bool active);
    void setDirection(stitching::Direction direction);
    const QList<QRectF>& itemFrames() const { return m_frames; }
    void setItemFrames(const QList<QRectF>& frames);
    std::optional<int> hoveredIndex() const { return m_hovered; }
    void setHoveredIndex(std::optional<int> index);
    std::optional<int> dragOriginIndex() const { return m_origin; }
    std::optional<int> draggingIndex() const { return m_dragging; }
    void setDrag(std::optional<int> origin, std::optional<int> dragging, const QImage& image, const QRectF& floating);
    void clearDrag();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageToView m_imageToView;
    void drawHover(QPainter& painter, const QRectF& r, int index) const;
    void drawDrag(QPainter& painter, int k) const;

    bool m_active = false;
    stitching::Direction m_direction = stitching::Direction::vertical;
    QList<QRectF> m_frames;
    std::optional<int> m_hovered;
    std::optional<int> m_origin;
    std::optional<int> m_dragging;
    QImage m_draggedImage;
    QRectF m_floating;
};

} // namespace vq::editor

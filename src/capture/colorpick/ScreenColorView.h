#pragma once

#include "inspection/PixelSampler.h"
#include "skin/OverlayPromptLayer.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vq::inspection {
class ColorLoupe;
} // namespace vq::inspection

namespace vq::capture {

// One display's colour-picker window: the display's still, the hint at the top and the loupe
// beside the pointer with the colour of the pixel under it, read from the still. It draws and
// answers questions; its owner routes the pointer and keys to it.
class ScreenColorView : public QWidget {
    Q_OBJECT
public:
    // still: the display's picture (device pixels); size: the display in points.
    ScreenColorView(std::shared_ptr<const inspection::PixelSampler> sampler, const QImage& still, QSizeF size,
                    QWidget* parent = nullptr);
    ~ScreenColorView() override;

    // Places the loupe beside p (view points) with the colour under it, or hides it where no
    // pixel is read.
    void updateLoupe(QPointF p);
    void hideLoupe();
    const std::optional<inspection::SampleColor>& selected() const { return m_selected; }
    inspection::ColorLoupe* loupe() const { return m_loupe; }
    // The pixel of the still under p (view points): the still's size times p over the view's.
    static QPointF stillPixel(QPointF p, QSizeF view, qint64 width, qint64 height);
    // Drops the sampler and the still; the view is not used again.
    void reset();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const inspection::PixelSampler> m_sampler;
    QImage m_still;
    skin::OverlayPromptLayer m_hint;
    inspection::ColorLoupe* m_loupe;
    std::optional<inspection::SampleColor> m_selected;
    bool m_painted = false;
};

} // namespace vq::capture

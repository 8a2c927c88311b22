/*
 * Paints one display's frozen picture with a hint near its top, and keeps a loupe child widget
 * beside the pointer. A position given to updateLoupe is mapped to a pixel of the still, and the
 * colour read there goes both to the loupe and to m_selected. Whenever the loupe is hidden the
 * selection is cleared too, so selected() matches what the loupe last showed.
 */
#include "capture/colorpick/ScreenColorView.h"

#include "capture/CaptureLog.h"
#include "foundation/Localized.h"
#include "inspection/ColorLoupe.h"

#include <QPainter>

#include <cmath>

namespace vq::capture {

ScreenColorView::ScreenColorView(std::shared_ptr<const inspection::PixelSampler> sampler, const QImage& still,
                                 QSizeF size, QWidget* parent)
    : QWidget(parent), m_sampler(std::move(sampler)), m_still(still), m_loupe(new inspection::ColorLoupe(this))
{
    // Qt no longer clears the background, so paintEvent has to cover it itself, with the still or
    // with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    resize(qRound(size.width()), qRound(size.height()));
    if (!m_still.isNull() && size.width() > 0) {
        // A still 3840 pixels wide on a 1920-point display gets ratio 2, so drawing it at (0, 0)
        // without a target size fills the view.
        m_still.setDevicePixelRatio(m_still.width() / size.width());
    }
    m_hint.setString(foundation::localized(QStringLiteral("点击复制色号 · Esc / 右键取消")));
    m_hint.setDark(true);
    m_hint.setPromptFontSize(12.5);
}

ScreenColorView::~ScreenColorView() = default;

QPointF ScreenColorView::stillPixel(QPointF p, QSizeF view, qint64 width, qint64 height)
{
    return {double(width) * p.x() / view.width(), double(height) * p.y() / view.height()};
}

void ScreenColorView::updateLoupe(QPointF p)
{
    if (!m_sampler) {
        hideLoupe();
        return;
    }
    // The last row and column of the still are readable: the pointer's point lies in [0, size)
    // and maps inside the picture (a y-up mapping would put the top row's edge out of range).
    const QPointF px = stillPixel(p, size(), m_sampler->width, m_sampler->height);
    const std::optional<inspection::SampleColor> c = m_sampler->color(px.x(), px.y());
    if (!c) {
        hideLoupe();
        return;
    }
    m_selected = c;
    m_loupe->move(inspection::screenLoupeOrigin(p, m_loupe->size(), size()).toPoint());
    m_loupe->setSample(c, m_sampler->grid(px.x(), px.y()));
    m_loupe->show();
}

void ScreenColorView::hideLoupe()
{
    m_selected.reset();
    m_loupe->hide();
}

// Afterwards updateLoupe takes its no-sampler path and paintEvent fills black.
void ScreenColorView::reset()
{
    m_sampler.reset();
    m_still = QImage();
    m_selected.reset();
    m_loupe->hide();
}

void ScreenColorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_still.isNull()) {
        p.fillRect(rect(), Qt::black);
    } else {
        p.drawImage(QPointF(0, 0), m_still);
    }
    // Whole points for width and left edge: a 300-point hint in a 1920-point view starts at 810.
    const double w = std::round(m_hint.preferredWidth(width() - 24));
    m_hint.paint(p, QRectF(std::round((width() - w) / 2), 34, w, 34));
    if (!m_painted) {
        m_painted = true;
        qCDebug(lcCapture) << "colour picker painted";
    }
}

} // namespace vq::capture

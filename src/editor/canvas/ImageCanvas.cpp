#include "editor/canvas/ImageCanvas.h"

#include "foundation/BlankPixelImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vq::editor {

Qt::CursorShape canvasCursor(const QString& tool, bool canPan, bool panning, std::optional<Qt::CursorShape> noteCursor,
                             std::optional<Qt::CursorShape> stitchOverride)
{
    if (noteCursor) {
        return *noteCursor;
    }
    const bool stitch = tool == QLatin1String("拼图");
    if (stitch && stitchOverride) {
        return *stitchOverride;
    }
    if (tool == QLatin1String("文字")) {
        return Qt::IBeamCursor;
    }
    if (tool == QLatin1String("查看") || stitch) {
        if (panning) {
            return Qt::ClosedHandCursor;
        }
        return canPan ? Qt::OpenHandCursor : Qt::ArrowCursor;
    }
    return Qt::CrossCursor;
}

ImageCanvas::ImageCanvas(QImage image, QWidget* parent) : FlippedView(parent), m_image(std::move(image))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
}

void ImageCanvas::setImage(const QImage& image)
{
    m_image = image;
    m_reduced = QImage();
    update();
}

void ImageCanvas::setReduction(const QImage& reduced)
{
    // Only a real reduction of the current image counts.
    m_reduced = reduced.width() < m_image.width() ? reduced : QImage();
    update();
}

void ImageCanvas::setPresentationBase(const std::optional<QImage>& base)
{
    const bool same = base.has_value() == m_presentationBase.has_value()
        && (!base || base->cacheKey() == m_presentationBase->cacheKey());
    m_presentationBase = base;
    if (!same) {
        update();
    }
}

void ImageCanvas::setTool(const QString& tool)
{
    if (tool == m_tool) {
        return;
    }
    m_tool = tool;
    if (!m_points.isEmpty()) {
        m_points.clear();
        update();
    }
    refreshCursor();
}

void ImageCanvas::setPoints(QList<QPointF> points)
{
    m_points = std::move(points);
    update();
}

void ImageCanvas::setImageRect(const QRectF& rect)
{
    if (rect != m_imageRect) {
        m_imageRect = rect;
        update();
    }
}

QPointF ImageCanvas::imagePoint(const QPointF& canvasPoint) const
{
    const double w = m_image.width();
    const double h = m_image.height();
    const QPointF p = canvasPoint - m_imageRect.topLeft();
    // A side under one point is not divided by.
    const double x = m_imageRect.width() < 1 ? p.x() * w : p.x() * w / m_imageRect.width();
    const double y = m_imageRect.height() < 1 ? p.y() * h : p.y() * h / m_imageRect.height();
    return {std::clamp(x, 0.0, w), std::clamp(y, 0.0, h)};
}

void ImageCanvas::refreshCursor()
{
    setCursor(canvasCursor(m_tool, canPan && canPan(), m_panLast.has_value()));
}

void ImageCanvas::teardown()
{
    m_presentationBase.reset();
    m_image = blankPixelImage();
    m_reduced = QImage();
    m_points.clear();
    canPan = nullptr;
    onPan = nullptr;
    onPanEnded = nullptr;
    onFocus = nullptr;
    onCancel = nullptr;
    onPainted = nullptr;
    update();
}

const QImage& ImageCanvas::shownImage() const
{
    return m_presentationBase ? *m_presentationBase : m_image;
}

void ImageCanvas::paintEvent(QPaintEvent* event)
{
    const QImage& image = shownImage();
    const QRectF target = m_imageRect;
    const QRectF exposed = QRectF(event->rect()).intersected(target);
    if (image.isNull() || exposed.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const double scale = target.width() * devicePixelRatioF() / image.width();
    // Shown no larger than the reduction: the small copy looks the same and draws in a fraction
    // of the time. Up close only the exposed pixels of the full image are sampled.
    const QImage& source = (!m_presentationBase && !m_reduced.isNull() && scale <= double(m_reduced.width()) / image.width())
        ? m_reduced
        : image;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
    const double sx = source.width() / target.width();
    const double sy = source.height() / target.height();
    const QRectF from((exposed.x() - target.x()) * sx, (exposed.y() - target.y()) * sy, exposed.width() * sx,
                      exposed.height() * sy);
    painter.drawImage(exposed, source, from);
    painter.end();
    if (onPainted) {
        onPainted();
    }
}

void ImageCanvas::mousePressEvent(QMouseEvent* event)
{
    if (onFocus) {
        onFocus();
    }
    const bool panTool = m_tool == QLatin1String("查看") || m_tool == QLatin1String("拼图");
    if (event->button() == Qt::LeftButton && panTool && canPan && canPan()) {
        m_panLast = event->globalPosition();
        refreshCursor();
        return;
    }
    FlippedView::mousePressEvent(event);
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panLast) {
        const QPointF now = event->globalPosition();
        const QPointF d = now - *m_panLast;
        m_panLast = now;
        if (onPan) {
            onPan(d.x(), d.y());
        }
        return;
    }
    FlippedView::mouseMoveEvent(event);
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panLast) {
        m_panLast.reset();
        refreshCursor();
        if (onPanEnded) {
            onPanEnded();
        }
        return;
    }
    FlippedView::mouseReleaseEvent(event);
}

} // namespace vq::editor

#include "recording/ui/RecordingFrameView.h"

#include "skin/Motion.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace vq {

RecordingFrameView::RecordingFrameView(bool fullScreen, QWidget* parent) : QWidget(parent), m_fullScreen(fullScreen)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshStyle();
}

void RecordingFrameView::setState(bool recording, bool paused)
{
    if (m_recording != recording || m_paused != paused) {
        m_recording = recording;
        m_paused = paused;
        refreshStyle();
    }
}

void RecordingFrameView::setFullScreen(bool fullScreen)
{
    if (m_fullScreen != fullScreen) {
        m_fullScreen = fullScreen;
        refreshStyle();
    }
}

void RecordingFrameView::setAngle(double degrees)
{
    m_angle = degrees;
    // A turn changes the ring alone: the window's inside (a whole screen when it records one) is
    // neither drawn nor sent again.
    if (m_style) {
        const double reach = m_style->inset + m_style->strokeWidth / 2 + 1.5;  // the contrast pen's edge, antialiased
        const int m = std::max(1, int(std::ceil(reach)));
        update(QRegion(rect()).subtracted(QRegion(rect().adjusted(m, m, -m, -m))));
    } else {
        update();
    }
}

void RecordingFrameView::refreshStyle()
{
    if (auto style = RecordingFrameStyle::make(size(), m_fullScreen, m_recording, m_paused, reducedMotion())) {
        m_style = style;
    }
    update();
}

void RecordingFrameView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshStyle();
}

void RecordingFrameView::paintEvent(QPaintEvent*)
{
    if (!m_style) {
        return;
    }
    const RecordingFrameStyle& style = *m_style;
    // The backing store of a translucent window clears the repainted area before this is called;
    // clearing it again cost a whole extra fill of the ring's band at every turn step.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_fullScreen) {
        // The rounded corners would reach into the recorded area's corners: the area is never drawn on.
        const int m = int(kRecordingBorderMargin);
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(rect().adjusted(m, m, -m, -m))));
    }
    const QPainterPath path = continuousRoundedRectPath(style.ringRect, style.cornerRadius);
    const auto dashes = [&](QPen& pen) {
        if (style.dashed) {
            // Qt's dashes are in units of the pen width.
            pen.setDashPattern({8.0 / pen.widthF(), 6.0 / pen.widthF()});
        }
    };
    QPen contrast(QColor::fromRgbF(0, 0, 0, style.contrastAlpha), style.strokeWidth + 0.9, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin);
    dashes(contrast);
    painter.strokePath(path, contrast);

    QConicalGradient gradient(style.ringRect.center(), -m_angle);
    const QList<QColor>& colors = brandGradientColors();
    const QList<double>& locations = brandGradientLocations();
    for (qsizetype i = 0; i < colors.size() && i < locations.size(); ++i) {
        gradient.setColorAt(locations[i], colors[i]);
    }
    QPen ring(QBrush(gradient), style.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    dashes(ring);
    painter.setOpacity(style.ringOpacity);
    painter.strokePath(path, ring);
}

} // namespace vq

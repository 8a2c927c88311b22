/*
 * Draws a thumbnail with a label below it as a button, and on a click hands its on-screen frame to
 * the perform callback. The pointer state is kept in m_hot, which the enter and leave events set
 * and painting reads together with the pressed and focus states. The label uses the text and size
 * that menuRecentButtonWidth measures, so the two must change together.
 */
#include "skin/menu/MenuRecentButton.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"
#include "skin/menu/MenuServices.h"

#include <QPainter>

namespace vq::skin {

MenuRecentButton::MenuRecentButton(const QImage& thumbnail, bool light, QWidget* parent)
    : QAbstractButton(parent), m_thumbnail(thumbnail), m_light(light)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(foundation::localized(QStringLiteral("继续编辑最近截图")));
    setObjectName(QStringLiteral("vorquell-header-recent"));
    setToolTip(foundation::localized(QStringLiteral("打开最近暂存的截图继续标注")));
    connect(this, &QAbstractButton::clicked, this, &MenuRecentButton::choose);
}

void MenuRecentButton::choose()
{
    QRectF frame;
    if (window() && window()->isVisible()) {
        // Qt's y grows downwards, while the receiver expects a rect whose origin is its bottom
        // edge, so the bottom left corner is the one converted. With a hidden window the frame
        // stays empty.
        const QRectF qt(QRectF(mapToGlobal(QPointF(0, 0)), QSizeF(size())));
        frame = QRectF(menuServices().pointFromQt(qt.bottomLeft()), qt.size());
    }
    if (perform) {
        // A copy is run, so the callback may replace perform or delete the button while it is
        // still executing.
        auto keep = perform;
        keep(frame);
    }
}

void MenuRecentButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hot = true;
    update();
    // Emitted after m_hot is set, so a listener already sees isHot() as true.
    Q_EMIT hovered();
}

void MenuRecentButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hot = false;
    update();
}

void MenuRecentButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double W = width();
    const QRectF bounds(rect());
    const bool lit = m_hot || isDown();
    QColor fill = m_light ? QColor(55, 66, 82) : QColor(Qt::white);
    fill.setAlphaF(m_light ? (lit ? 0.11 : 0.055) : (lit ? 0.075 : 0.035));
    p.fillPath(continuousRoundedRectPath(bounds, 8), fill);
    QColor outline;
    if (m_light) {
        outline = hasFocus() ? paletteAccentBlue() : QColor(55, 66, 82);
        outline.setAlphaF(hasFocus() ? 0.65 : 0.14);
    } else {
        outline = Qt::white;
        outline.setAlphaF(hasFocus() ? 0.35 : 0.08);
    }
    p.setPen(QPen(outline, 0.7));
    p.drawPath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));

    const QRectF box((W - 48) / 2, 3, 48, 28);
    // Fits the image inside 48 by 28 with its proportions kept: 1920 by 1080 gives a factor of
    // 0.025 and 48 by 27. The lower bound of 1 avoids dividing by zero for a null image, and small
    // images are enlarged.
    const double factor = std::min(48.0 / std::max(m_thumbnail.width(), 1), 28.0 / std::max(m_thumbnail.height(), 1));
    const QSizeF drawn(m_thumbnail.width() * factor, m_thumbnail.height() * factor);
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    if (!m_thumbnail.isNull()) {
        p.save();
        // The corner radius is a quarter of the drawn height up to 4, so a very flat thumbnail is
        // not rounded away.
        p.setClipPath(continuousRoundedRectPath(target, std::min(drawn.height() * 0.25, 4.0)));
        p.drawImage(target, m_thumbnail);
        p.restore();
    }
    const QColor label = m_light ? QColor(55, 66, 82) : QColor(224, 226, 233);
    drawTruncatedLine(p, StyledText(foundation::localized(QStringLiteral("继续编辑")), interfaceFont(9.5), label),
                      Qt::AlignCenter, QRectF(2, 33, W - 4, 13));
}

} // namespace vq::skin

/*
 * Draws a capsule-shaped button that shows either the version text or a notice that it was copied.
 * The button neither copies nor times anything: its owner handles the click and switches the
 * notice with setShowingCopied(). Text, width and colours all follow that one flag, with hover and
 * press refining the colours of the normal state.
 */
#include "support/about/AboutVersionPillButton.h"

#include "foundation/ColorAlpha.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "support/SupportVersion.h"
#include "support/UpdateFeed.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::support {

namespace {

QFont pillFont()
{
    QFont font = skin::interfaceFont(11.5, QFont::Medium);
    font.setStyleHint(QFont::Monospace); // digits of equal width in the version
    return font;
}

} // namespace

AboutVersionPillButton::AboutVersionPillButton(QWidget* parent) : QAbstractButton(parent)
{
    setText(foundation::localized("版本 {0}（构建 {1}）", {appVersionString(), bundleBuildString()}));
    setToolTip(foundation::localized("复制版本信息"));
    setAccessibleName(foundation::localized("复制版本信息"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void AboutVersionPillButton::setShowingCopied(bool copied)
{
    if (copied == m_showingCopied) {
        return;
    }
    m_showingCopied = copied;
    // The two texts differ in width, so the size hint changes. An owner that places the pill by
    // hand must also lay it out again.
    updateGeometry();
    update();
}

QString AboutVersionPillButton::shownText() const
{
    // text() keeps the version throughout, so ending the notice needs no rebuilding of it.
    return m_showingCopied ? foundation::localized("已复制 ✓") : text();
}

QSize AboutVersionPillButton::sizeHint() const
{
    // Adds 22 of padding and never goes below 96: a text 60 wide gives 82 and so 96, one of 100.2
    // gives 101 + 22 = 123.
    const double width = std::ceil(QFontMetricsF(pillFont()).horizontalAdvance(shownText())) + 22;
    return {static_cast<int>(std::max(width, 96.0)), 24};
}

void AboutVersionPillButton::enterEvent(QEnterEvent*)
{
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
}

void AboutVersionPillButton::leaveEvent(QEvent*)
{
    if (m_hovered) {
        m_hovered = false;
        update();
    }
}

void AboutVersionPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool pressed = isDown();
    QColor fill, stroke, ink;
    // The copied colours come first, so hover and press do not alter the pill while the notice
    // shows.
    if (m_showingCopied) {
        fill = foundation::withAlpha(QColor(0x2E, 0xC4, 0xB6), darkAppearance ? 0.16 : 0.11);
        stroke = darkAppearance ? foundation::withAlpha(QColor(0x2E, 0xC4, 0xB6), 0.34)
                                : foundation::withAlpha(QColor(0x1E, 0x96, 0x8A), 0.26);
        ink = darkAppearance ? QColor(0x86, 0xE6, 0xD6) : QColor(0x14, 0x7C, 0x72);
    } else if (darkAppearance) {
        // A press changes only the fill; outline and ink depend on hover alone.
        fill = foundation::withAlpha(Qt::white, pressed ? 0.13 : m_hovered ? 0.095 : 0.06);
        stroke = foundation::withAlpha(Qt::white, m_hovered ? 0.14 : 0.085);
        ink = m_hovered ? QColor(0xEE, 0xF2, 0xFA) : QColor(0xC4, 0xCC, 0xDA);
    } else {
        const QColor slate(0x0F, 0x17, 0x2A);
        fill = foundation::withAlpha(slate, pressed ? 0.095 : m_hovered ? 0.068 : 0.044);
        stroke = foundation::withAlpha(slate, m_hovered ? 0.12 : 0.075);
        ink = m_hovered ? QColor(0x1A, 0x20, 0x2C) : QColor(0x4C, 0x55, 0x66);
    }
    // A radius of half the height makes the ends round: at height 24 the inset box is 23 tall and
    // the radius 11.5.
    const QPainterPath path = skin::continuousRoundedRectPath(box, box.height() / 2);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
    painter.setFont(pillFont());
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}

} // namespace vq::support

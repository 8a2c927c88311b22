/*
 * Lays two pills side by side on a dark rounded bar, passes their clicks on as its own signals and
 * works out where the bar belongs. The constructor takes its width once from the pills' preferred
 * widths and leaves the bar hidden. placement is static and reads no bar state, so moving the bar
 * to its result and showing it are left to the caller.
 */
#include "editor/inspect/TextSelectionBar.h"

#include "editor/inspect/TextActionPill.h"
#include "foundation/Localized.h"
#include "skin/DropShadowEffect.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::editor {

TextSelectionBar::TextSelectionBar(QWidget* parent)
    : skin::FlippedView(parent),
      m_copy(new TextActionPill(foundation::localized(QStringLiteral("复制")), QStringLiteral("doc.on.doc"),
                                QStringLiteral("vorquell-text-copy-selected"), this)),
      m_copyAll(new TextActionPill(foundation::localized(QStringLiteral("复制全部")), QStringLiteral("doc.on.doc.fill"),
                                   QStringLiteral("vorquell-text-copy-all"), this))
{
    setObjectName(QStringLiteral("pirk-text-selection-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new skin::DropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(std::round(0.34 * 255))));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    const int w1 = m_copy->preferredWidth();
    const int w2 = m_copyAll->preferredWidth();
    const int h = int(kHeight);
    m_copy->setGeometry(4, 0, w1, h);
    m_copyAll->setGeometry(4 + w1 + 1, 0, w2, h);
    // Margin 4, first pill, divider 1, second pill, margin 4: pills of 65 and 89 make a bar 163
    // wide.
    resize(w1 + 4 + 1 + w2 + 4, h);
    connect(m_copy, &TextActionPill::clicked, this, &TextSelectionBar::copySelectedClicked);
    connect(m_copyAll, &TextActionPill::clicked, this, &TextSelectionBar::copyAllClicked);
    hide();
}

QPointF TextSelectionBar::placement(QPointF anchor, QSizeF bar, const QRectF& viewport, double surfaceWidth,
                                    double toolbarTop)
{
    const QRectF area = viewport.adjusted(8, 8, -8, -8);
    const double w = bar.width();
    const double h = bar.height();
    double x = 0;
    double y = 0;
    // With a viewport of 800 by 600 at the origin and a bar of 163 by 34, an anchor at (400, 300)
    // gives x 318.5, rounded to 319, and y 300 - 34 - 14 = 252. An anchor at y 50 would give 2,
    // above the area's top of 8, so the bar goes below, at 66.
    if (area.width() >= w && area.height() >= h) {
        x = std::max(area.left(), std::min(anchor.x() - w / 2, area.right() - w));
        const double above = anchor.y() - h - 14;
        y = above >= area.top() ? std::min(above, area.bottom() - h)
                                : std::max(area.top(), std::min(anchor.y() + 16, area.bottom() - h));
    } else {
        x = std::max(8.0, std::min(anchor.x() - w / 2, surfaceWidth - w - 8));
        // The outer max wins when the limits cross, so a narrow surface keeps the bar's left edge
        // at 8 and a high toolbar keeps its top at 56.
        y = std::max(56.0, std::min(anchor.y() - 48, toolbarTop - 42));
    }
    return {std::round(x), std::round(y)};
}

void TextSelectionBar::clearPillStates()
{
    m_copy->clearStates();
    m_copyAll->clearStates();
}

void TextSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath body = skin::continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11);
    p.fillPath(body, skin::paletteCharcoal());
    p.setPen(QPen(QColor(255, 255, 255, int(std::round(0.18 * 255))), 1));
    p.drawPath(body);
    // The divider between the pills.
    const double x = m_copy->geometry().right() + 1;
    // QRect::right() is left + width - 1, so the added 1 lands on the gap between the pills: 4 +
    // 65 = 69 for a first pill of 65.
    p.fillRect(QRectF(x, 9, 1, height() - 18), QColor(255, 255, 255, 46));
}

void TextSelectionBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TextSelectionBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace vq::editor

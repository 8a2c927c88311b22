#include "editor/inspect/TextSelectionBar.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

QPushButton* barButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(interfaceFont(12, QFont::DemiBold));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 0 10px; }"
                                         "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 8px; }"));
    return button;
}

} // namespace

TextSelectionBar::TextSelectionBar(QWidget* parent)
    : FlippedView(parent),
      m_copy(barButton(localized(QStringLiteral("复制")), QStringLiteral("pirk-text-selection-copy"), this)),
      m_copyAll(barButton(localized(QStringLiteral("复制全部")), QStringLiteral("pirk-text-selection-copy-all"), this))
{
    setObjectName(QStringLiteral("pirk-text-selection-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    const QFontMetricsF metrics(m_copy->font());
    const int w1 = int(std::ceil(metrics.horizontalAdvance(m_copy->text()))) + 24;
    const int w2 = int(std::ceil(metrics.horizontalAdvance(m_copyAll->text()))) + 24;
    m_copy->setGeometry(4, 4, w1, 26);
    m_copyAll->setGeometry(4 + w1 + 2, 4, w2, 26);
    resize(4 + w1 + 2 + w2 + 4, 34);
    connect(m_copy, &QPushButton::clicked, this, &TextSelectionBar::copySelectedClicked);
    connect(m_copyAll, &QPushButton::clicked, this, &TextSelectionBar::copyAllClicked);
    hide();
}

QPointF TextSelectionBar::placement(QPointF anchor, QSizeF bar, const QRectF& area)
{
    double x = anchor.x() - bar.width() / 2;
    double y = anchor.y() + 10;
    if (y + bar.height() > area.bottom() - 4) {
        y = anchor.y() - 10 - bar.height();
    }
    x = std::clamp(x, area.left() + 4, std::max(area.left() + 4, area.right() - bar.width() - 4));
    y = std::clamp(y, area.top() + 4, std::max(area.top() + 4, area.bottom() - bar.height() - 4));
    return {std::round(x), std::round(y)};
}

void TextSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11), QColor(28, 29, 33, 240));
    p.setPen(QPen(QColor(255, 255, 255, 50), 0.75));
    p.drawPath(continuousRoundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11));
}

} // namespace vq::editor

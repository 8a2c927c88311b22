/*
 * Mirrors a scroll area's hidden vertical bar in a bar laid over the content. The hidden bar stays
 * the source of the range, while the value travels both ways through two connections. An event
 * filter on the area keeps the overlay at its right edge when the area is resized.
 */
#include "skin/menu/MenuOverlayScrollBar.h"

#include <QEvent>
#include <QScrollArea>

namespace vq::skin {

MenuOverlayScrollBar::MenuOverlayScrollBar(QScrollArea* area, bool light) : QScrollBar(Qt::Vertical, area), m_area(area)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* hidden = area->verticalScrollBar(); // still scrolls on wheel and keys
    // The range comes before the value, since setValue clamps to the current range.
    setRange(hidden->minimum(), hidden->maximum());
    setPageStep(hidden->pageStep());
    setSingleStep(hidden->singleStep());
    setValue(hidden->value());
    setVisible(hidden->maximum() > hidden->minimum());
    connect(hidden, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        setRange(min, max);
        setVisible(max > min);
    });
    // The two connections do not loop: a slider emits valueChanged only when its value really
    // changes.
    connect(hidden, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, hidden, &QScrollBar::setValue);
    const char* thumb = light ? "rgba(0, 0, 0, 0.32)" : "rgba(255, 255, 255, 0.36)";
    setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 2px; min-height: 28px;"
                       " margin: 14px 3px 14px 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(kWidth)
            .arg(QLatin1String(thumb)));
    area->installEventFilter(this);
    place();
    raise();
}

bool MenuOverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        place();
    }
    return QScrollBar::eventFilter(watched, event);
}

void MenuOverlayScrollBar::place()
{
    setGeometry(m_area->width() - kWidth, 0, kWidth, m_area->height());
    // The area's viewport is a sibling widget and would cover the bar if it were above it.
    raise();
}

} // namespace vq::skin

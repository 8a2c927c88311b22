/*
 * Shows a button's title once the pointer has stayed on it for a short delay. An enter event
 * remembers the button and starts a clock task, which checks the state again when it fires and
 * then lets show place the label. Leaving that button, entering another or calling suppressHover
 * goes through hide, which cancels the pending task. suppressHover also records a deadline and a
 * pointer position that later enter events are checked against.
 */
#include "skin/toolbar/PillTooltip.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/HUDLabel.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include <QCursor>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vq::skin {

namespace {

double uptime()
{
    return platform::service<platform::Clock>().uptime();
}

} // namespace

PillTooltip::PillTooltip(QWidget* host, PillBar* pill, HUDLabel* label) : m_host(host), m_pill(pill), m_label(label) {}

void PillTooltip::hide()
{
    m_work.cancel();
    m_button.clear();
    if (m_label) {
        m_label->hide();
    }
}

void PillTooltip::hoverChanged(HUDButton* button, bool entered)
{
    if (!entered) {
        // If the exit of the old button arrives after the enter of the next one, it must not
        // cancel the new tooltip.
        if (m_button == button) {
            hide();
        }
        return;
    }
    if (m_suppressUntil > uptime()) {
        const QPointF d = QCursor::pos() - m_suppressPoint;
        // Less than 2 units of movement counts as resting: an offset of (1, 1) is about 1.41 and
        // stays suppressed, (2, 0) ends the suppression.
        if (std::hypot(d.x(), d.y()) < 2) {
            button->resetHover();
            return;
        }
    }
    m_suppressUntil = 0;
    hide();
    m_button = button;
    const QPointer<HUDButton> target(button);
    // The task belongs to this object and is cancelled with it.
    m_work.after(kDelay, [this, target] {
        m_work.done();
        if (target && m_button == target && target->hot() && m_host && target->window() == m_host->window()) {
            show(target);
        }
    });
}

void PillTooltip::show(HUDButton* button)
{
    if (!m_host || !m_pill || !m_label) {
        return;
    }
    const double w = m_host->width();
    m_label->setText(button->title(), true, false, std::nullopt, std::max(w - 8, 48.0));
    const double midX = button->mapTo(m_host, QPointF(button->width() / 2.0, 0)).x();
    // Keeps 4 units free at both sides: in a host 300 wide, a label of 80 centred on 20 moves from
    // -20 to 4, and one centred on 290 moves from 250 to 216.
    const double x = std::min(std::max(midX - m_label->width() / 2.0, 4.0), w - m_label->width() - 4);
    const double y = std::max(4.0, double(m_pill->y() - m_label->height() - 8));
    m_label->move(int(x), int(y));
    m_label->raise();
    m_label->show();
}

void PillTooltip::suppressHover()
{
    hide();
    if (m_pill) {
        for (HUDButton* button : m_pill->buttons()) {
            button->resetHover();
        }
    }
    m_suppressUntil = uptime() + kHoverSuppression;
    m_suppressPoint = QCursor::pos();
}

} // namespace vq::skin

/*
 * Keeps a set of toolbar buttons in step with the groups the owner names. When the groups are
 * unchanged, setButtons only rewires the callbacks; otherwise it matches existing buttons to the
 * new groups, removes the leftovers and lays out again. layoutButtons takes the pill size, button
 * frames and dividers from layoutToolbar and applies the frames by index, so m_buttons has to stay
 * in the flattened order of m_configuredGroups. paintEvent draws the background, the border and
 * the dividers stored by the last layout; the buttons are child widgets on top.
 */
#include "skin/toolbar/PillBar.h"

#include "skin/DropShadowEffect.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/HUDButton.h"

#include <QHash>
#include <QPainter>

namespace vq::skin {

PillBar::PillBar(QWidget* parent) : FlippedView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(2 * ToolbarMetrics::margin), int(2 * ToolbarMetrics::margin + ToolbarMetrics::rowHeight));
    // Fading the pill keeps this shadow (see animateAlpha).
    auto* shadow = new DropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    setGraphicsEffect(shadow);
}

HUDButton* PillBar::button(const QString& identifier) const
{
    for (HUDButton* b : m_buttons) {
        if (b->identifierName() == identifier) {
            return b;
        }
    }
    return nullptr;
}

void PillBar::wire(HUDButton* button, const TapHandler& onTap, const HoverHandler& onHover)
{
    // Rewiring replaces the pill's earlier subscriptions, never adds to them.
    QObject::disconnect(button, nullptr, this, nullptr);
    const QString identifier = button->identifierName();
    if (onTap) {
        // The handler and identifier are captured by value, so they outlive the setButtons call
        // that passed them in.
        connect(button, &HUDButton::chosen, this, [onTap, identifier] { onTap(identifier); });
        if (const auto menu = secondaryMenuAction(identifier)) {
            connect(button, &HUDButton::secondaryChosen, this, [onTap, menu = *menu] { onTap(menu); });
        }
    }
    if (onHover) {
        connect(button, &HUDButton::hoverChanged, this, onHover);
    }
}

void PillBar::setButtons(const ToolGroups& groups, TapHandler onTap, HoverHandler onHover)
{
    // The flag tells a first call with empty groups from a repeated one, as m_configuredGroups
    // also starts empty.
    if (m_configured && groups == m_configuredGroups) {
        for (HUDButton* b : m_buttons) {
            wire(b, onTap, onHover);
        }
        return;
    }
    m_configured = true;
    m_configuredGroups = groups;
    // Each identifier maps to a list because it may occur more than once: with two old buttons and
    // one new place, the first is reused and the second stays in the pool for removal.
    QHash<QString, QList<HUDButton*>> pool;
    for (HUDButton* b : m_buttons) {
        pool[b->identifierName()].append(b);
    }
    QList<HUDButton*> next;
    for (const QStringList& group : groups) {
        for (const QString& identifier : group) {
            HUDButton* b = nullptr;
            if (auto it = pool.find(identifier); it != pool.end() && !it->isEmpty()) {
                b = it->takeFirst();
            } else {
                b = new HUDButton(identifier, this);
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                b->show();
            }
            wire(b, onTap, onHover);
            next.append(b);
        }
    }
    for (const QList<HUDButton*>& unused : std::as_const(pool)) {
        for (HUDButton* b : unused) {
            // Hidden at once but deleted later from the event loop, so a button whose own signal
            // led to this call is not destroyed while its code is still running.
            b->hide();
            b->deleteLater();
        }
    }
    m_buttons = next;
    layoutButtons(toolbarPreferredWidth(groups));
    // Runs after the layout: a reused button may have moved away from the pointer, so hover from
    // its old place is dropped.
    for (HUDButton* b : m_buttons) {
        b->resetHover();
    }
}

void PillBar::layoutButtons(double availableWidth)
{
    const ToolbarLayout layout = layoutToolbar(m_configuredGroups, availableWidth);
    const QSize pill = layout.pillSize.toSize();
    if (size() != pill) {
        resize(pill);
    }
    m_separators = layout.separators;
    for (qsizetype i = 0; i < m_buttons.size() && i < layout.buttonFrames.size(); ++i) {
        const QRect frame = layout.buttonFrames[i].toRect();
        if (m_buttons[i]->geometry() != frame) {
            m_buttons[i]->setGeometry(frame);
        }
    }
    update();
}

void PillBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(continuousRoundedRectPath(bounds, kCornerRadius), paletteCharcoal());
    // The inset of half the pen width keeps the whole border inside the widget, and the radius
    // shrinks by the same 0.5, from 22 to 21.5, to follow the outer curve.
    painter.strokePath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5),
                       QPen(QColor::fromRgbF(1, 1, 1, 0.17f), 1));
    for (const QRectF& divider : m_separators) {
        // The divider is one point wide: filling its rectangle keeps it crisp on whole pixels.
        painter.fillRect(divider, QColor::fromRgbF(1, 1, 1, 0.17f));
    }
}

} // namespace vq::skin

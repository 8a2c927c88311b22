#pragma once

#include "skin/FlippedView.h"
#include "skin/toolbar/ToolbarLayout.h"

#include <functional>

namespace vq::skin {

class HUDButton;

// The floating toolbar of the editor and the comparison window: a dark rounded pill holding
// HUDButtons in groups, with thin dividers between groups, wrapped into rows when the owner
// gives it too little width. The owner names the groups; the pill makes, reuses, wires, places
// and removes the buttons. It sizes itself; the owner positions it.
class PillBar : public FlippedView {
    Q_OBJECT
public:
    using TapHandler = std::function<void(const QString& identifier)>;
    using HoverHandler = std::function<void(HUDButton*, bool)>;

    explicit PillBar(QWidget* parent = nullptr);

    // The buttons in display order, one per identifier of the groups.
    const QList<HUDButton*>& buttons() const { return m_buttons; }
    // The first button of an identifier, or nullptr.
    HUDButton* button(const QString& identifier) const;
    const QList<QRectF>& separators() const { return m_separators; }
    const ToolGroups& configuredGroups() const { return m_configuredGroups; }

    // Shows the groups. Buttons are kept by identifier across calls, so their state survives;
    // equal groups only renew the callbacks. A click taps the button's identifier, a right click
    // its menu identifier (when it has one).
    void setButtons(const ToolGroups& groups, TapHandler onTap, HoverHandler onHover);
    // Wraps the groups into rows for the available width, resizes the pill in place and places
    // the buttons.
    void layoutButtons(double availableWidth);

    static constexpr double kCornerRadius = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void wire(HUDButton* button, const TapHandler& onTap, const HoverHandler& onHover);

    QList<HUDButton*> m_buttons;
    QList<QRectF> m_separators;
    ToolGroups m_configuredGroups;
    bool m_configured = false;
};

} // namespace vq::skin

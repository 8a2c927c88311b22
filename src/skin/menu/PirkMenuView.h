#pragma once

#include "skin/FlippedView.h"
#include "skin/menu/MenuKeyboard.h"
#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuShortcutHost.h"
#include "skin/menu/MenuStyle.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vq::skin {

class MenuRecentButton;
class MenuRowButton;
class MenuToggleSwitch;

// The content of every popup menu: lays out the rows, creates a row button per item row, the
// switches of toggle rows, the inline shortcut fields and the header's recent-capture button;
// tracks the highlighted row, moves it with the keyboard and releases everything on teardown.
class PirkMenuView : public FlippedView {
    Q_OBJECT
public:
    // availableHeight: the height of the free area the menu opens in; a taller menu lowers its
    // rows (rowScale) so as to fit it, or as far as they may go.
    PirkMenuView(PirkMenuRows rows, bool light, bool compact, std::unique_ptr<MenuShortcutHost> shortcuts = {},
                 std::optional<bool> modern = std::nullopt, QWidget* parent = nullptr,
                 std::optional<double> availableHeight = std::nullopt);
    ~PirkMenuView() override;

    const PirkMenuRows& rows() const { return m_rows; }
    bool light() const { return m_light; }
    bool compact() const { return m_style == MenuStyle::compact; }
    bool modern() const { return m_style == MenuStyle::modern; }
    MenuStyle style() const { return m_style; }
    double rowScale() const { return m_rowScale; }

    const QList<MenuRowButton*>& buttons() const { return m_buttons; }
    MenuToggleSwitch* switchOf(const MenuRowButton* button) const { return m_switches.value(button); }
    QWidget* shortcutField(int index) const { return m_shortcutFields.value(index); }
    MenuShortcutHost* shortcutHost() const { return m_shortcuts.get(); }
    MenuRecentButton* headerRecentButton() const { return m_headerRecentButton; }
    QWidget* headerStatusView() const { return m_headerStatusView; }
    const std::optional<MenuHeaderContent>& currentHeader() const { return m_currentHeader; }
    MenuRowButton* highlighted() const { return m_highlighted; }
    const QString& shortcutHint() const { return m_shortcutHint; }
    bool shortcutHintError() const { return m_shortcutHintError; }
    int backgroundDraws() const { return m_backgroundDraws; }
    // The colour the menu's rounded background is filled with.
    QColor backgroundFill() const;

    // Set by the popup.
    std::function<void()> closeMenu;

    void highlight(MenuRowButton* button);
    void focusFirstRow();
    // The menu's own keys; false when the key is not the menu's.
    bool handleKeyDown(MenuKey key);
    void rebuildHeader();
    void refreshShortcutFields();
    void showShortcutStatus(const QString& text, bool isError);
    // Places the inline shortcut fields in their rows.
    void layoutShortcutFields();
    // The second line of the header as drawn now.
    QString headerSecondLine() const;
    // Breaks every closure and removes every control; the popup calls it when it closes.
    void teardown();
    bool isTornDown() const { return m_tornDown; }

Q_SIGNALS:
    // A row with a submenu was chosen.
    void submenuRequested(vq::skin::MenuRowButton* button);
    void rowHovered(vq::skin::MenuRowButton* button);
    void headerHovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addItemRow(const PirkMenuRow& row, double y, double rowHeight, double fieldGrowth);
    // The growth of each row's shortcut field as the host measures it now.
    MenuFieldGrowths fieldGrowths() const;
    void performPlain(MenuRowButton* button);
    void removeHeaderControls();
    void runToggle(MenuRowButton* button, MenuToggleSwitch* toggle, std::shared_ptr<bool> lastState);
    // After a switch's action: the header and the switch follow what it changed (the row's
    // widgets are gone when the action rebuilt or closed the menu).
    void toggleActed(const PirkMenuRow& row, QPointer<MenuRowButton> weakButton, QPointer<MenuToggleSwitch> weakToggle,
                     const std::shared_ptr<bool>& lastState);
    void paintModern(class QPainter& painter);
    void paintClassic(class QPainter& painter);
    void drawLogo(class QPainter& painter, const QRectF& rect);

    PirkMenuRows m_rows;
    bool m_light;
    MenuStyle m_style;
    double m_rowScale = 1;
    QList<MenuRowButton*> m_buttons;
    QHash<const MenuRowButton*, MenuToggleSwitch*> m_switches;
    std::unique_ptr<MenuShortcutHost> m_shortcuts;
    QHash<int, QWidget*> m_shortcutFields;
    std::optional<MenuHeaderContent> m_currentHeader;
    MenuRecentButton* m_headerRecentButton = nullptr;
    QWidget* m_headerStatusView = nullptr;
    QPointer<MenuRowButton> m_highlighted;
    int m_backgroundDraws = 0;
    QString m_shortcutHint;
    bool m_shortcutHintError = false;
    bool m_tornDown = false;
};

} // namespace vq::skin

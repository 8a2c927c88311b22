#pragma once

#include "skin/menu/MenuShortcutHost.h"
#include "skin/menu/PirkMenuRow.h"

#include "platform/ClockTask.h"
#include "platform/GlobalInputMonitor.h"

#include <QObject>
#include <QPointer>
#include <QMargins>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace vq::skin {

class FloatingWindow;
class LocalEventMonitor;
class MenuRowButton;
class MenuTip;
class PirkMenuView;

// A popup menu: a floating panel that stays on top and shows a PirkMenuView below an anchor,
// inside the screen's visible frame (scrolling when taller). It opens submenus beside itself on
// hover or on request, routes the keyboard, and closes on an outside click (which still reaches
// what was clicked), on Esc, when a command is chosen, or when the application is left while
// the menu edits shortcuts. A root popup owns its chain of open submenus.
class PirkPopup : public QObject {
    Q_OBJECT
public:
    // anchor is a global point (y up). Builds and places the panel; shows nothing. belowAnchor:
    // the panel never rises above the anchor (it scrolls instead), for a menu hung from the tray.
    PirkPopup(PirkMenuRows rows, bool light, bool compact, std::unique_ptr<MenuShortcutHost> shortcuts = {},
              std::optional<bool> modern = std::nullopt, QPointF anchor = {}, bool belowAnchor = false,
              QObject* parent = nullptr);
    ~PirkPopup() override;

    // Shows a root popup, takes the keyboard and starts watching for outside clicks.
    void present();
    // Closes the popup, its submenus and its monitors, then runs onDismiss once.
    void dismiss();
    // Dismisses every popup shown with present() that is still open (a capture must not show one).
    static void dismissOpenPopups();
    void openSubmenu(MenuRowButton* button, bool focus);
    void scheduleSubmenu(MenuRowButton* button);
    void closeSubmenu();
    void returnToParent();

    PirkPopup* root();
    PirkPopup* parentPopup() const { return m_parent; }
    PirkPopup* submenuPopup() const { return m_submenu.get(); }
    MenuRowButton* submenuSource() const { return m_submenuSource; }
    // True for this popup's panel and those of its open submenus, at any depth.
    bool ownsWindow(const QWindow* window) const;

    FloatingWindow* panel() const { return m_panel; }
    PirkMenuView* menuView() const { return m_view; }
    bool isDismissed() const { return m_dismissed; }
    // Dismissed by a press outside the menu (not by a key, a command or its owner).
    bool dismissedByOutsideClick() const { return m_dismissedByOutsideClick; }
    bool scrolls() const { return m_scrolls; }
    // The overlay scroll bar of a menu that scrolls.
    QWidget* scrollBar() const { return m_scrollBar; }
    // The menu's frame in the global y-up space (a translucent panel is larger: it holds the
    // menu's shadow around it).
    QRectF frame() const;
    // The menu's rectangle in Qt's global coordinates.
    QRect menuGeometry() const;
    // Room the panel leaves around the menu for its shadow; none without a compositor.
    QMargins shadowMargins() const { return m_margins; }
    // The tip of the control under the pointer, shown in place of the toolkit's one-line
    // tooltips once the pointer rests on a control that has one (root popups only).
    MenuTip* tip() const { return m_tip.get(); }

Q_SIGNALS:
    // Once, at the end of the first dismiss().
    void dismissed();

private:
    void placePanel(const QRectF& frame);
    bool handleKey(class QKeyEvent* event);
    bool pointerInsideChain() const;
    void dismissLater();
    void checkResignLater();
    void takeKeyboard();
    void cancelSubmenuWork();
    // A tooltip request for a control of the chain: true when it was answered with the tip.
    bool showTipFor(QObject* receiver, QEvent* event);
    void hideTip();

    FloatingWindow* m_panel = nullptr;
    PirkMenuView* m_view = nullptr;
    bool m_light;
    bool m_scrolls = false;
    QMargins m_margins;
    QPointer<QWidget> m_scrollBar;
    QPointer<PirkPopup> m_parent;
    std::unique_ptr<PirkPopup, void (*)(PirkPopup*)> m_submenu{nullptr, nullptr};
    QPointer<MenuRowButton> m_submenuSource;
    platform::ClockTask m_submenuWork;
    platform::ClockTask m_resignCheck;
    std::unique_ptr<platform::GlobalInputMonitor::Observation> m_outsideMonitor;
    std::unique_ptr<LocalEventMonitor> m_localMonitor;
    std::unique_ptr<MenuTip> m_tip;
    QMetaObject::Connection m_resignObserver;
    bool m_dismissed = false;
    bool m_dismissedByOutsideClick = false;
};

} // namespace vq::skin

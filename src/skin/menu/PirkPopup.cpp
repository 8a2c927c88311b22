/*
 * Builds a floating panel around a PirkMenuView and runs it from placement to dismissal. The
 * constructor does the layout and wires the callbacks, and present() shows a root popup and starts
 * its event monitors and tip. Submenus are shown by openSubmenu() without monitors of their own,
 * so the root watches for the whole chain, which is linked down through m_submenu and up through
 * m_parent. Outside presses are queued until event delivery has finished, while keys and chosen
 * commands act directly. They meet in dismiss(), which does its work once and leaves deletion to
 * the owner.
 */
#include "skin/menu/EdgeBackdrop.h"
#include "foundation/Weakly.h"
#include "skin/menu/PirkPopup.h"

#include "foundation/Localized.h"
#include "platform/Compositing.h"
#include "platform/GrabFocusWatch.h"
#include "platform/WindowCompositing.h"
#include "skin/FloatingWindow.h"
#include "skin/PathPixelRegion.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"
#include "skin/ViewBehaviours.h"
#include "skin/menu/MenuKeyboard.h"
#include "skin/menu/MenuOverlayScrollBar.h"
#include "skin/menu/MenuPlacement.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuServices.h"
#include "skin/menu/MenuTip.h"
#include "skin/menu/PirkMenuView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <cmath>

namespace vq::skin {

namespace {

// Turns a rectangle with y down into one with y up. The bottom left corner becomes the origin
// because it has the lowest y once the axis is flipped: if y maps to 1000 - y, a rectangle at y
// 100 with height 50 gets its origin at 850 and its top edge at 900.
QRectF rectFromQt(const QRectF& rect)
{
    return QRectF(menuServices().pointFromQt(rect.bottomLeft()), rect.size());
}

// The deleter of m_submenu. Deletion waits for the event loop because a submenu can be released
// while its own code runs: returnToParent() on a child makes the parent let go of that child.
void deleteLaterPopup(PirkPopup* popup)
{
    if (popup) {
        popup->deleteLater();
    }
}

// A row must still be hot after this delay for its submenu to open, so sweeping across the menu
// does not open one after another.
constexpr double kSubmenuHoverDelay = 0.16;
constexpr double kMemoryReliefDelay = 2.0;
// Focus moving between the menu's own panels passes through a moment without an active window.
constexpr double kResignGrace = 0.3;
// Room around a translucent menu for its shadow, which falls a little downwards.
constexpr int kShadowSide = 16;
// The shadow is drawn 6 pixels down, which shifts the side room of 16: 16 - 6 = 10 above and 16 +
// 6 = 22 below. A change to the offset in the backdrop's paintEvent() needs new values here.
constexpr int kShadowTop = 10;
constexpr int kShadowBottom = 22;

// Paints the shadow beneath the menu of a translucent panel.
class MenuShadowBackdrop : public QWidget {
public:
    MenuShadowBackdrop(const QRect& menu, double radius, QWidget* parent)
        : QWidget(parent), m_menu(menu), m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The menu rectangle is in panel coordinates, which match this widget's own because it is
        // placed at the panel's origin.
        drawSoftShadow(painter, continuousRoundedRectPath(QRectF(m_menu), m_radius), 14, QPointF(0, 6),
                       QColor(0, 0, 0, 70));
    }

private:
    QRect m_menu;
    double m_radius;
};

} // namespace

// The steps depend on each other: the area limits the view's height, the view's size feeds the
// placement, and the placement decides the final height and whether a scroll area is needed. Only
// then can the backdrop, outline and mask be made.
PirkPopup::PirkPopup(PirkMenuRows rows, bool light, bool compact, std::unique_ptr<MenuShortcutHost> shortcuts,
                     std::optional<bool> modern, QPointF anchor, bool belowAnchor, QObject* parent)
    : QObject(parent), m_light(light)
{
    m_panel = new FloatingWindow();
    m_panel->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 菜单")));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    QRectF area = menuUsableArea(menuServices().visibleFrameAt(anchor));
    // The area shrinks before the view is built, so the view's height limit and the placement both
    // respect the anchor.
    if (belowAnchor) {
        area = menuAreaBelowAnchor(area, anchor);
    }
    m_view = new PirkMenuView(std::move(rows), light, compact, std::move(shortcuts), modern, nullptr, area.height());
    for (MenuRowButton* button : m_view->buttons()) {
        button->rasterize(); // rows are rendered before the panel shows
    }

    const QSizeF menuSize(m_view->size());
    const MenuPanelPlacement placement = placeMenuPanel(anchor, menuSize, area);
    m_scrolls = placement.scrolls;
    const double radius = m_view->modern() ? 20 : 12;
    // With a compositor the panel is translucent: soft corners and a shadow around the menu,
    // which sits inset by the shadow's margins. Without one, clear pixels would show black, so
    // the panel takes the menu's outline as its shape.
    const bool translucent = platform::service<platform::Compositing>().running();
    if (translucent) {
        // Without a compositor the margins stay zero, so the geometry below and in placePanel()
        // serves both cases unchanged.
        m_margins = QMargins(kShadowSide, kShadowTop, kShadowSide, kShadowBottom);
    }
    // Rounding the height down keeps the menu within its placed frame: 640.7 becomes 640.
    const QSize contentSize(int(menuSize.width()), int(std::floor(placement.frame.height())));
    const QRect contentRect(QPoint(m_margins.left(), m_margins.top()), contentSize);
    const QPainterPath outline = continuousRoundedRectPath(QRectF(contentRect), radius);
    const QRegion shape = translucent ? QRegion() : pathPixelRegion(outline);
    if (translucent) {
        auto* backdrop = new MenuShadowBackdrop(contentRect, radius, m_panel);
        // QRect::right() is left + width - 1, hence the + 1. A menu 200 wide with a margin of 16
        // has its right at 215, and 215 + 1 + 16 gives the full 232.
        backdrop->setGeometry(0, 0, contentRect.right() + 1 + m_margins.right(),
                              contentRect.bottom() + 1 + m_margins.bottom());
    } else {
        auto* backdrop = new EdgeBackdrop(shape, m_view->backgroundFill(), m_panel);
        backdrop->setGeometry(QRect(QPoint(0, 0), contentSize));
    }
    QWidget* content = m_view;
    if (m_scrolls) {
        auto* scroll = new QScrollArea(m_panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        scroll->setAttribute(Qt::WA_TranslucentBackground);
        scroll->viewport()->setAutoFillBackground(false);
        // The scroll area takes ownership of the view, and the view keeps its full height because
        // the area does not resize its widget.
        scroll->setWidget(m_view);
        scroll->setGeometry(contentRect);
        m_scrollBar = new MenuOverlayScrollBar(scroll, light);
        content = scroll;
        // An open submenu belongs beside its row: once the rows move, it goes.
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // After dismissal the submenu has already been closed, so late scroll changes are
            // ignored.
            if (!m_dismissed) {
                closeSubmenu();
            }
        });
        if (translucent) {
            // The menu's corners clip what scrolls past them.
            scroll->setMask(QRegion(continuousRoundedRectPath(QRectF(QPointF(0, 0), QSizeF(contentSize)), radius)
                                        .toFillPolygon()
                                        .toPolygon()));
        }
    } else {
        // The view becomes a child of the panel here, as it does through the scroll area in the
        // other branch, so it is destroyed along with the panel.
        m_view->setParent(m_panel);
        m_view->move(contentRect.topLeft());
    }
    // The backdrop is a sibling that covers the same area, so the content has to be above it.
    content->raise();
    m_panel->resize(contentSize.grownBy(m_margins));
    if (!translucent) {
        m_panel->setMask(shape);
    } else {
        // Clicks on the shadow reach what lies beneath, like clicks beside the menu.
        m_panel->winId();
        // windowHandle() is null until the native window exists, which is why winId() is called
        // first. The region is the menu's outline in panel coordinates, without the shadow
        // margins.
        platform::setWindowInputRegion(m_panel->windowHandle(), QRegion(outline.toFillPolygon().toPolygon()));
    }
    placePanel(placement.frame);

    // A command chosen in a submenu closes the whole chain. The root is looked up at the time of
    // the call, because m_parent is set only after construction.
    m_view->closeMenu = foundation::weakly(*this, [](PirkPopup& popup) { popup.root()->dismiss(); });
    m_panel->onKeyEquivalent = foundation::weaklyOr(*this, false, [](PirkPopup& popup, QKeyEvent* event) {
        MenuShortcutHost* host = popup.m_view ? popup.m_view->shortcutHost() : nullptr;
        return host && host->handleKeyDown(*event);
    });
    m_panel->onKey =
        foundation::weaklyOr(*this, false, [](PirkPopup& popup, QKeyEvent* event) { return popup.handleKey(event); });
    // The header has no submenu, so hovering it closes the open one and brings the keyboard back
    // from that panel.
    connect(m_view, &PirkMenuView::headerHovered, this, [this] {
        closeSubmenu();
        takeKeyboard();
    });
    // An explicit request also moves the focus to the submenu's first row, while opening by hover
    // leaves the rows unfocused.
    connect(m_view, &PirkMenuView::submenuRequested, this,
            [this](MenuRowButton* button) { openSubmenu(button, true); });
    connect(m_view, &PirkMenuView::rowHovered, this, &PirkPopup::scheduleSubmenu);
}

// Also covers a popup deleted without dismiss(): it then tears the view down itself, and
// dismissed() is not emitted for it. After a dismissal the view's teardown is skipped, as it has
// already run.
PirkPopup::~PirkPopup()
{
    cancelSubmenuWork();
    m_resignCheck.cancel();
    QObject::disconnect(m_resignObserver);
    removeEventMonitors(m_outsideMonitor, m_localMonitor);
    if (!m_dismissed && m_view) {
        m_view->teardown();
    }
    // The child is dismissed explicitly, since releasing it only schedules its deletion and its
    // panel would stay on screen until then.
    if (m_submenu) {
        m_submenu->dismiss();
        m_submenu.reset();
    }
    m_panel->deleteLater(); // the popup may go away from inside one of its panel's events
}

// Takes the menu's own frame, y up, and moves the panel so that the menu lands there. With shadow
// margins, a menu meant for 300, 200 in Qt coordinates puts the panel at 284, 190.
void PirkPopup::placePanel(const QRectF& frame)
{
    const QRectF qt = menuServices().rectToQt(frame);
    m_panel->move(int(std::lround(qt.x())) - m_margins.left(), int(std::lround(qt.y())) - m_margins.top());
}

// The reverse of the margin step in placePanel(), so the shadow does not count as part of the
// menu.
QRect PirkPopup::menuGeometry() const
{
    return m_panel->geometry().marginsRemoved(m_margins);
}

QRectF PirkPopup::frame() const
{
    return rectFromQt(QRectF(menuGeometry()));
}

PirkPopup* PirkPopup::root()
{
    PirkPopup* popup = this;
    while (popup->m_parent) {
        popup = popup->m_parent;
    }
    return popup;
}

// Asks down the chain through m_submenu. A dismissed popup owns no window, even while its hidden
// panel still exists.
bool PirkPopup::ownsWindow(const QWindow* window) const
{
    if (!window || m_dismissed) {
        return false;
    }
    if (m_panel->windowHandle() == window) {
        return true;
    }
    return m_submenu && m_submenu->ownsWindow(window);
}

// The button monitor passes on only which button was pressed, so the pointer's current position
// decides. The walk goes from this popup down, so it covers the whole chain only when called on
// the root. A press on the shadow counts as outside.
bool PirkPopup::pointerInsideChain() const
{
    const QPoint pointer = QCursor::pos();
    for (const PirkPopup* popup = this; popup; popup = popup->m_submenu.get()) {
        if (!popup->m_dismissed && popup->m_panel->isVisible() && popup->menuGeometry().contains(pointer)) {
            return true;
        }
    }
    return false;
}

void PirkPopup::takeKeyboard()
{
    m_panel->raise();
    if (!m_panel->isActiveWindow()) {
        m_panel->activateWindow();
    }
}

namespace {

// Guarded pointers, so an entry turns null when its popup is deleted. Popups that were dismissed
// but not deleted remain in the list.
QList<QPointer<PirkPopup>>& presentedPopups()
{
    static QList<QPointer<PirkPopup>> popups;
    return popups;
}

} // namespace

void PirkPopup::dismissOpenPopups()
{
    // The list is emptied first and a local copy is walked, because receivers of dismissed() may
    // present or delete popups. The pointer is checked on each turn for the same reason: an
    // earlier dismissal can delete a later entry.
    const QList<QPointer<PirkPopup>> popups = std::exchange(presentedPopups(), {});
    for (const QPointer<PirkPopup>& popup : popups) {
        if (popup && !popup->isDismissed()) {
            popup->dismiss();
        }
    }
}

// For root popups: openSubmenu() shows its child directly, so submenus have no monitors, no tip
// and no entry in the list.
void PirkPopup::present()
{
    presentedPopups().removeAll(nullptr);
    presentedPopups().append(this);
    m_panel->show();
    // The panel itself holds the focus, not its first control: Space or Return right after
    // opening must not flip a switch or start recording a shortcut.
    m_panel->setFocus(Qt::ActiveWindowFocusReason);
    takeKeyboard();

    // Clicks anywhere on the desktop: observed, never taken, so they still reach their target.
    m_outsideMonitor = platform::service<platform::GlobalInputMonitor>().observeButtonPresses(
        foundation::weakly(*this, [](PirkPopup& popup, platform::GlobalInputMonitor::Button button) {
            using Button = platform::GlobalInputMonitor::Button;
            // Other buttons leave the menu open, and so does a press on one of its submenus.
            if ((button == Button::left || button == Button::right) && !popup.pointerInsideChain()) {
                popup.dismissLater();
            }
        }));
    m_tip = std::make_unique<MenuTip>(m_light);
    m_localMonitor = std::make_unique<LocalEventMonitor>(
        foundation::weaklyOr(*this, false, [](PirkPopup& popup, QObject* receiver, QEvent* event) {
            // Tooltip requests go to the widgets themselves.
            if (event->type() == QEvent::ToolTip) {
                return popup.showTipFor(receiver, event);
            }
            // The tip goes when its control is left or hidden. This check has to come before the
            // window test below, since the owner is a widget.
            if (popup.m_tip && popup.m_tip->isShown() && receiver == popup.m_tip->owner()
                && (event->type() == QEvent::Leave || event->type() == QEvent::Hide)) {
                popup.hideTip();
            }
            // Each event reaches the window first, then its widgets; look at it once, at the window.
            if (!receiver->isWindowType()) {
                return false;
            }
            switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::Wheel:
            case QEvent::MouseButtonPress:
            case QEvent::Leave:
                popup.hideTip();
                break;
            default:
                break;
            }
            // Looked up for each event, as the view may be gone by then.
            MenuShortcutHost* host = popup.m_view ? popup.m_view->shortcutHost() : nullptr;
            switch (event->type()) {
            case QEvent::KeyRelease:
                if (host) {
                    host->handleKeyUp(*static_cast<QKeyEvent*>(event));
                }
                return false;
            case QEvent::MouseButtonPress: {
                const auto button = static_cast<QMouseEvent*>(event)->button();
                if ((button == Qt::LeftButton || button == Qt::RightButton)
                    && !popup.ownsWindow(static_cast<QWindow*>(receiver))) {
                    // The desktop monitor may report the same press. That does no harm, because
                    // the queued call does nothing once the popup is dismissed.
                    popup.dismissLater();
                }
                return false;
            }
            default:
                return false;
            }
        }));
    // Only a menu that edits shortcuts closes when the application loses its active state.
    if (m_view->shortcutHost()) {
        platform::GrabFocusWatch::shared(); // watching from now on, before any focus change
        m_resignObserver =
            connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                // A check already under way keeps its original deadline, so a run of state changes
                // cannot push it back.
                if (state == Qt::ApplicationActive || m_resignCheck.isPending()) {
                    return;
                }
                checkResignLater();
            });
    }
}

// Answers only for controls in this popup's chain that have a tooltip text. Returning false lets
// the request continue on its normal way.
bool PirkPopup::showTipFor(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!m_tip || !widget || !widget->window() || !ownsWindow(widget->window()->windowHandle())) {
        return false;
    }
    const QString text = widget->toolTip();
    if (text.isEmpty()) {
        return false; // the request passes on to the control's parent
    }
    event->accept();
    // Repeated requests from the same control with the same text leave the visible tip alone. A
    // changed text or another control shows it anew.
    if (!(m_tip->isShown() && m_tip->owner() == widget && m_tip->text() == text)) {
        m_tip->show(text, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()), widget);
    }
    return true;
}

void PirkPopup::hideTip()
{
    if (m_tip) {
        m_tip->hide();
    }
}

// Judges the application state after the grace period, not at the moment of the change. While a
// keyboard grab lasts it arms itself again, so the menu closes only if the application is still
// inactive once the grab is over.
void PirkPopup::checkResignLater()
{
    m_resignCheck.after(kResignGrace, foundation::weakly(*this, [](PirkPopup& popup) {
                            // Comes first because the grab branch below arms the same task again
                            // from inside its callback.
                            popup.m_resignCheck.done();
                            if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
                                return;
                            }
                            // A keyboard grab (a just-saved combination held until it repeats, another program's
                            // hot key) takes the focus only while it lasts: that is not leaving the program.
                            if (platform::GrabFocusWatch::shared().awayForGrab()) {
                                popup.checkResignLater();
                                return;
                            }
                            popup.dismiss();
                        }));
}

void PirkPopup::dismissLater()
{
    // Monitors report from inside event delivery; the popup closes once that has finished.
    // Queued on the popup, the call goes with it when it is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Several presses can be queued before the first one is handled.
            if (!m_dismissed) {
                // Set before dismiss(), so that receivers of dismissed() can already read it.
                m_dismissedByOutsideClick = true;
                dismiss();
            }
        },
        Qt::QueuedConnection);
}

// The shortcut host is asked first and can therefore take even Escape before it closes anything.
// Escape and Left then go back one level in a submenu. In a root menu Escape dismisses, while Left
// is consumed without effect. Other keys go to the view.
bool PirkPopup::handleKey(QKeyEvent* event)
{
    if (m_dismissed) {
        return false;
    }
    if (MenuShortcutHost* host = m_view->shortcutHost(); host && host->handleKeyDown(*event)) {
        return true;
    }
    const MenuKey key = menuKeyFor(*event);
    if (key != MenuKey::escape && key != MenuKey::left) {
        return m_view->handleKeyDown(key);
    }
    if (m_parent) {
        returnToParent();
    } else if (key == MenuKey::escape) {
        dismiss();
    }
    return true;
}

void PirkPopup::cancelSubmenuWork()
{
    m_submenuWork.cancel();
}

// Hovering a row brings the keyboard to this panel. A row without a submenu closes the open one at
// once, while a row with one starts the delay anew, replacing any row still waiting.
void PirkPopup::scheduleSubmenu(MenuRowButton* button)
{
    if (m_dismissed || !button) {
        return;
    }
    takeKeyboard();
    if (!button->row().hasSubmenu()) {
        closeSubmenu();
        return;
    }
    cancelSubmenuWork();
    // The row may be destroyed during the delay, so it is held by a guarded pointer.
    QPointer<MenuRowButton> weakButton(button);
    m_submenuWork.after(kSubmenuHoverDelay, foundation::weakly(*this, [weakButton](PirkPopup& popup) {
                            popup.m_submenuWork.done();
                            // By now the pointer may have moved on to another row.
                            if (weakButton && weakButton->isHot()) {
                                popup.openSubmenu(weakButton, false);
                            }
                        }));
}

void PirkPopup::openSubmenu(MenuRowButton* button, bool focus)
{
    if (m_dismissed || !button || !m_panel->isVisible() || !button->isEnabled() || !button->row().submenu) {
        return;
    }
    // The rows are produced afresh on each request. An empty list returns before anything is
    // changed.
    PirkMenuRows rows = button->row().submenu();
    if (rows.isEmpty()) {
        return;
    }
    // The submenu of this row is already open, so it is kept, and at most the keyboard moves into
    // it.
    if (m_submenuSource == button && m_submenu && m_submenu->m_panel->isVisible()) {
        if (focus) {
            m_submenu->takeKeyboard();
            m_submenu->m_view->focusFirstRow();
        }
        return;
    }
    closeSubmenu();
    // The host is cancelled before the keyboard moves to the child, which gets no host of its own.
    if (MenuShortcutHost* host = m_view->shortcutHost()) {
        host->cancel(false);
    }
    const QRectF rowQt(QRectF(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->size())));
    const QRectF rowRect = rectFromQt(rowQt);
    // The middle of the row's lower edge, as y points up. It gives the child's constructor a
    // screen and a first position, which placeSubmenuPanel() replaces below.
    const QPointF anchor(rowRect.center().x(), rowRect.y());
    // The child has no QObject parent because m_submenu owns it. It takes over the resolved look
    // of this view, so both panels match.
    auto* child = new PirkPopup(std::move(rows), m_light, false, nullptr, m_view->modern(), anchor);
    child->m_parent = this;
    m_submenu = std::unique_ptr<PirkPopup, void (*)(PirkPopup*)>(child, deleteLaterPopup);
    m_submenuSource = button;
    // Keeps the source row highlighted while the pointer is inside the submenu. closeSubmenu()
    // undoes it.
    button->setHoldsHighlight(true);
    button->setHot(true);

    const QRectF parentFrame = frame();
    const QRectF area = menuUsableArea(menuServices().visibleFrameAt(parentFrame.center()));
    child->placePanel(placeSubmenuPanel(parentFrame, rowRect, QSizeF(child->menuGeometry().size()), area));
    child->m_panel->show();
    child->m_panel->setFocus(Qt::ActiveWindowFocusReason);
    child->takeKeyboard();
    if (focus) {
        child->m_view->focusFirstRow();
    }
}

// The child is moved out of m_submenu and the source row cleared before the child is dismissed, so
// code that runs during its dismissal finds no open submenu here. Its deletion is scheduled when
// the local pointer goes out of scope.
void PirkPopup::closeSubmenu()
{
    cancelSubmenuWork();
    auto child = std::move(m_submenu);
    if (child) {
        root()->hideTip(); // it may stand beside a row of the closing submenu
    }
    if (m_submenuSource) {
        m_submenuSource->setHoldsHighlight(false);
        m_submenuSource->setHot(false);
    }
    m_submenuSource = nullptr;
    if (child) {
        child->dismiss();
    }
}

void PirkPopup::returnToParent()
{
    PirkPopup* parent = m_parent;
    if (!parent) {
        dismiss();
        return;
    }
    // Copied first, because closeSubmenu() clears the parent's source row, which is needed below
    // to restore highlight and focus.
    QPointer<MenuRowButton> source = parent->m_submenuSource;
    parent->closeSubmenu(); // dismisses this popup
    parent->takeKeyboard();
    if (source) {
        parent->m_view->highlight(source);
        source->setFocus(Qt::OtherFocusReason);
    }
}

void PirkPopup::dismiss()
{
    if (m_dismissed) {
        return;
    }
    // Set before any other step, so a nested call returns at once and queued or delayed work sees
    // the popup as closed.
    m_dismissed = true;
    closeSubmenu();
    if (MenuShortcutHost* host = m_view->shortcutHost()) {
        host->cancel(false);
    }
    m_tip.reset();
    QObject::disconnect(m_resignObserver);
    m_resignCheck.cancel();
    removeEventMonitors(m_outsideMonitor, m_localMonitor);
    m_view->teardown();
    // The hidden panel lives on until the popup is destroyed, so its key handlers are removed now.
    m_panel->onKey = nullptr;
    m_panel->onKeyUp = nullptr;
    m_panel->onKeyEquivalent = nullptr;
    // Hidden, not closed: closing destroys the native window at once, and a capture started by
    // this dismissal must still find it to wait until its area on the screen is repainted. The
    // window goes with the panel, a moment later.
    m_panel->hide();
    // Submenus skip this, so closing a whole chain asks for it once.
    if (!m_parent) {
        menuServices().scheduleMemoryRelief(kMemoryReliefDelay);
    }
    Q_EMIT dismissed(); // last: a receiver may release the popup here
}

} // namespace vq::skin

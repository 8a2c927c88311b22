#include "skin/menu/PirkPopup.h"

#include "foundation/Localized.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/RoundedRectPath.h"
#include "skin/ViewBehaviours.h"
#include "skin/menu/MenuKeyboard.h"
#include "skin/menu/MenuPlacement.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuServices.h"
#include "skin/menu/PirkMenuView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <cmath>

namespace vq {

namespace {

QRectF rectFromQt(const QRectF& rect)
{
    return QRectF(menuServices().pointFromQt(rect.bottomLeft()), rect.size());
}

void deleteLaterPopup(PirkPopup* popup)
{
    if (popup) {
        popup->deleteLater();
    }
}

constexpr double kSubmenuHoverDelay = 0.16;
constexpr double kMemoryReliefDelay = 2.0;
// Focus moving between the menu's own panels passes through a moment without an active window.
constexpr double kResignGrace = 0.3;

} // namespace

PirkPopup::PirkPopup(PirkMenuRows rows, bool light, bool compact, std::unique_ptr<MenuShortcutHost> shortcuts,
                     std::optional<bool> modern, QPointF anchor, QObject* parent)
    : QObject(parent), m_light(light)
{
    m_panel = new FloatingWindow();
    m_panel->setWindowTitle(localized(QStringLiteral("Vorquell · 菜单")));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_view = new PirkMenuView(std::move(rows), light, compact, std::move(shortcuts), modern);
    for (MenuRowButton* button : m_view->buttons()) {
        button->rasterize();  // rows are rendered before the panel shows
    }

    const QSizeF menuSize(m_view->size());
    const QRectF area = menuUsableArea(menuServices().visibleFrameAt(anchor));
    const MenuPanelPlacement placement = placeMenuPanel(anchor, menuSize, area);
    m_scrolls = placement.scrolls;
    const double radius = m_view->modern() ? 20 : 12;
    if (m_scrolls) {
        auto* scroll = new QScrollArea(m_panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidgetResizable(false);
        scroll->setAttribute(Qt::WA_TranslucentBackground);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(m_view);
        scroll->setGeometry(0, 0, int(menuSize.width()), int(std::floor(placement.frame.height())));
    } else {
        m_view->setParent(m_panel);
        m_view->move(0, 0);
    }
    const QSize panelSize(int(menuSize.width()), int(std::floor(placement.frame.height())));
    m_panel->resize(panelSize);
    // The panel's shape is the menu's rounded outline.
    m_panel->setMask(QRegion(continuousRoundedRectPath(QRectF(QPointF(0, 0), QSizeF(panelSize)), radius)
                                 .toFillPolygon()
                                 .toPolygon()));
    placePanel(placement.frame);

    QPointer<PirkPopup> self(this);
    m_view->closeMenu = [self] {
        if (self) {
            self->root()->dismiss();
        }
    };
    m_panel->onKeyEquivalent = [self](QKeyEvent* event) {
        MenuShortcutHost* host = self && self->m_view ? self->m_view->shortcutHost() : nullptr;
        return host && host->handleKeyDown(*event);
    };
    m_panel->onKey = [self](QKeyEvent* event) { return self && self->handleKey(event); };
    m_view->onHeaderHover = [self] {
        if (self) {
            self->closeSubmenu();
            self->takeKeyboard();
        }
    };
    m_view->onSubmenuRequest = [self](MenuRowButton* button) {
        if (self) {
            self->openSubmenu(button, true);
        }
    };
    m_view->onRowHover = [self](MenuRowButton* button) {
        if (self) {
            self->scheduleSubmenu(button);
        }
    };
}

PirkPopup::~PirkPopup()
{
    cancelSubmenuWork();
    m_resignCheck.cancel();
    QObject::disconnect(m_resignObserver);
    removeEventMonitors(m_outsideMonitor, m_localMonitor);
    if (!m_dismissed && m_view) {
        m_view->teardown();
    }
    if (m_submenu) {
        m_submenu->dismiss();
        m_submenu.reset();
    }
    m_panel->deleteLater();  // the popup may go away from inside one of its panel's events
}

void PirkPopup::placePanel(const QRectF& frame)
{
    const QRectF qt = menuServices().rectToQt(frame);
    m_panel->move(int(std::lround(qt.x())), int(std::lround(qt.y())));
}

QRectF PirkPopup::frame() const
{
    return rectFromQt(QRectF(m_panel->geometry()));
}

PirkPopup* PirkPopup::root()
{
    PirkPopup* popup = this;
    while (popup->m_parent) {
        popup = popup->m_parent;
    }
    return popup;
}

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

bool PirkPopup::pointerInsideChain() const
{
    const QPoint pointer = QCursor::pos();
    for (const PirkPopup* popup = this; popup; popup = popup->m_submenu.get()) {
        if (!popup->m_dismissed && popup->m_panel->isVisible() && popup->m_panel->frameGeometry().contains(pointer)) {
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

void PirkPopup::present()
{
    m_panel->show();
    takeKeyboard();

    QPointer<PirkPopup> self(this);
    // Clicks anywhere on the desktop: observed, never taken, so they still reach their target.
    m_outsideMonitor = platform::service<platform::GlobalInputMonitor>().observeButtonPresses(
        [self](platform::GlobalInputMonitor::Button button) {
            using Button = platform::GlobalInputMonitor::Button;
            if (self && (button == Button::left || button == Button::right) && !self->pointerInsideChain()) {
                self->dismissLater();
            }
        });
    m_localMonitor = std::make_unique<LocalEventMonitor>([self](QObject* receiver, QEvent* event) {
        // Each event reaches the window first, then its widgets; look at it once, at the window.
        if (!self || !receiver->isWindowType()) {
            return false;
        }
        MenuShortcutHost* host = self->m_view ? self->m_view->shortcutHost() : nullptr;
        switch (event->type()) {
        case QEvent::KeyRelease:
            if (host) {
                host->handleKeyUp(*static_cast<QKeyEvent*>(event));
            }
            return false;
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if ((button == Qt::LeftButton || button == Qt::RightButton)
                && !self->ownsWindow(static_cast<QWindow*>(receiver))) {
                self->dismissLater();
            }
            return false;
        }
        default:
            return false;
        }
    });
    if (m_view->shortcutHost()) {
        m_resignObserver = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                   [this](Qt::ApplicationState state) {
                                       if (state == Qt::ApplicationActive || m_resignCheck.isPending()) {
                                           return;
                                       }
                                       QPointer<PirkPopup> self(this);
                                       m_resignCheck.after(kResignGrace, [self] {
                                           if (!self) {
                                               return;
                                           }
                                           self->m_resignCheck.done();
                                           if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                                               self->dismiss();
                                           }
                                       });
                                   });
    }
}

void PirkPopup::dismissLater()
{
    // Monitors report from inside event delivery; the popup closes once that has finished.
    QPointer<PirkPopup> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                self->dismiss();
            }
        },
        Qt::QueuedConnection);
}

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
    QPointer<PirkPopup> self(this);
    QPointer<MenuRowButton> weakButton(button);
    m_submenuWork.after(kSubmenuHoverDelay, [self, weakButton] {
        if (!self) {
            return;
        }
        self->m_submenuWork.done();
        if (weakButton && weakButton->isHot()) {
            self->openSubmenu(weakButton, false);
        }
    });
}

void PirkPopup::openSubmenu(MenuRowButton* button, bool focus)
{
    if (m_dismissed || !button || !m_panel->isVisible() || !button->isEnabled() || !button->row().submenu) {
        return;
    }
    PirkMenuRows rows = button->row().submenu();
    if (rows.isEmpty()) {
        return;
    }
    if (m_submenuSource == button && m_submenu && m_submenu->m_panel->isVisible()) {
        if (focus) {
            m_submenu->takeKeyboard();
            m_submenu->m_view->focusFirstRow();
        }
        return;
    }
    closeSubmenu();
    if (MenuShortcutHost* host = m_view->shortcutHost()) {
        host->cancel(false);
    }
    const QRectF rowQt(QRectF(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->size())));
    const QRectF rowRect = rectFromQt(rowQt);
    const QPointF anchor(rowRect.center().x(), rowRect.y());
    auto* child = new PirkPopup(std::move(rows), m_light, false, nullptr, m_view->modern(), anchor);
    child->m_parent = this;
    m_submenu = std::unique_ptr<PirkPopup, void (*)(PirkPopup*)>(child, deleteLaterPopup);
    m_submenuSource = button;
    button->setHoldsHighlight(true);
    button->setHot(true);

    const QRectF parentFrame = frame();
    const QRectF area = menuUsableArea(menuServices().visibleFrameAt(parentFrame.center()));
    child->placePanel(placeSubmenuPanel(parentFrame, rowRect, QSizeF(child->m_panel->size()), area));
    child->m_panel->show();
    child->takeKeyboard();
    if (focus) {
        child->m_view->focusFirstRow();
    }
}

void PirkPopup::closeSubmenu()
{
    cancelSubmenuWork();
    auto child = std::move(m_submenu);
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
    QPointer<MenuRowButton> source = parent->m_submenuSource;
    parent->closeSubmenu();  // dismisses this popup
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
    m_dismissed = true;
    closeSubmenu();
    if (MenuShortcutHost* host = m_view->shortcutHost()) {
        host->cancel(false);
    }
    QObject::disconnect(m_resignObserver);
    m_resignCheck.cancel();
    removeEventMonitors(m_outsideMonitor, m_localMonitor);
    m_view->teardown();
    m_panel->onKey = nullptr;
    m_panel->onKeyUp = nullptr;
    m_panel->onKeyEquivalent = nullptr;
    m_panel->hide();
    m_panel->resize(1, 1);
    m_panel->close();
    if (!m_parent) {
        menuServices().scheduleMemoryRelief(kMemoryReliefDelay);
    }
    if (auto callback = std::exchange(onDismiss, nullptr)) {
        callback();  // last: the owner may release the popup here
    }
}

} // namespace vq

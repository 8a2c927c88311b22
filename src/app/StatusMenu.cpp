/*
 * Turns clicks on the tray icon into an open, closed or rebuilt popup menu. An opening runs as a
 * chain of timed attempts that look for the icon's rectangle, and m_menuRequest names the current
 * chain, so replacing that token makes older attempts do nothing. Once an anchor is found, the
 * popup is built from fresh menu rows, and its dismissed signal is the place where m_popup is
 * cleared and the time and cause of the closing are kept for the next click. Code that closes a
 * popup without wanting that bookkeeping disconnects the signal first.
 */
#include "app/StatusMenu.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/SettingsActions.h"
#include "app/StatusItem.h"
#include "app/StatusMenuAnchor.h"
#include "app/StatusMenuContent.h"
#include "app/shortcuts/MenuShortcutEditing.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "foundation/Weakly.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"

#include <utility>

namespace vq::app {

namespace {

constexpr int kFallbackAttempt = 11; // after 0.6 s of retries
// Attempt 39 still schedules one more, so a search without fallback gives up at attempt 40, after
// 40 waits of 0.05 s, or about 2 s.
constexpr int kLastAttempt = 39;
constexpr double kRetryDelay = 0.05;
constexpr double kClickAfterDismiss = 0.3;

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

} // namespace

StatusMenu::StatusMenu(CaptureEntry& captures, StatusMenuContent& menuContent, SettingsActions& settings,
                       ShortcutManager& shortcuts)
    : m_captures(captures), m_menuContent(menuContent), m_settings(settings), m_shortcuts(shortcuts),
      m_menuRequest(QUuid::createUuid())
{
}

// Disconnecting first keeps the dismissed handler from running during destruction. That handler
// would have freed the popup, so it is deleted here instead; m_popup is a QPointer, so if the
// popup is already gone this just deletes null.
StatusMenu::~StatusMenu()
{
    clock().cancel(m_presentationWork);
    if (m_popup) {
        QObject::disconnect(m_popup, &skin::PirkPopup::dismissed, this, nullptr);
        m_popup->dismiss();
        delete m_popup.data();
    }
}

skin::PirkPopup* StatusMenu::popup() const
{
    return m_popup.data();
}

void StatusMenu::showItem()
{
    m_item = std::make_unique<StatusItem>();
    m_item->setAccessibleName(foundation::localized(QStringLiteral("Vorquell 截图")));
    m_item->setToolTip(foundation::localized(QStringLiteral("Vorquell · 截图与展示架")));
    connect(m_item.get(), &StatusItem::clicked, this, [this] { toggleMenu(false); });
    connect(m_item.get(), &StatusItem::doubleClicked, this, [this] { toggleMenu(true); });
    m_item->show();
}

// The new token matters as much as the cancel: an attempt that still carries the old one returns
// at once in presentMenu().
void StatusMenu::cancelPendingPresentation()
{
    clock().cancel(m_presentationWork);
    m_presentationWork = 0;
    m_menuRequest = QUuid::createUuid();
}

void StatusMenu::dismiss()
{
    if (m_popup) {
        m_popup->dismiss();
    }
}

void StatusMenu::close()
{
    cancelPendingPresentation();
    dismiss();
}

bool StatusMenu::isOpen() const
{
    return m_popup && m_popup->panel() && m_popup->panel()->isVisible();
}

void StatusMenu::presentAnew(bool allowFallback)
{
    cancelPendingPresentation();
    presentMenu(m_menuRequest, 0, allowFallback);
}

void StatusMenu::toggleMenu(bool doubleClick)
{
    if (doubleClick) {
        m_captures.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region)); // closes the menu
        return;
    }
    if (isOpen()) {
        qCInfo(lcApp) << "status item click closes the menu";
        close();
        return;
    }
    cancelPendingPresentation();
    // The press on the icon is also an outside click for the open menu, which may have closed
    // it a moment before this click arrives: that click meant "close", not "open again". Only
    // that one click: a menu gone by a key or a command under a resting pointer takes none.
    if (std::exchange(m_closedByClickOnIcon, false) && clock().uptime() - m_lastDismissTime < kClickAfterDismiss) {
        // With a dismissal at uptime 100.0, a click at 100.2 ends here and one at 100.4 opens the
        // menu. The flag is cleared by the test either way, so it can't swallow a later click.
        qCInfo(lcApp) << "status item click closed the menu";
        return;
    }
    qCInfo(lcApp) << "status item click opens the menu";
    presentMenu(m_menuRequest, 0, true);
}

void StatusMenu::presentMenu(const QUuid& token, int attempt, bool allowFallback)
{
    if (token != m_menuRequest) {
        return;
    }
    std::optional<QPointF> anchor;
    if (m_item) {
        const auto rect = m_item->iconRect();
        if (rect) {
            if (const platform::ScreenRef screen = foundation::screenForRect(*rect)) {
                anchor = statusItemAnchor(*rect, screen->frame);
            }
        }
        // At launch a tray may still move its new icon after docking it: wait until the icon
        // is where it was one retry ago.
        if (anchor && !allowFallback && rect != m_lastIconRect && attempt < kLastAttempt) {
            // Without fallback, new rectangles A, B, B on attempts 0, 1 and 2 open the menu on the
            // third look, 0.1 s in. From attempt 39 on, the icon's place is taken even if it still
            // moves.
            anchor.reset();
        }
        m_lastIconRect = rect;
    }
    if (!anchor) {
        if (allowFallback && attempt > kFallbackAttempt) {
            const platform::ScreenRef screen =
                foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
            if (!screen) {
                clock().cancel(m_presentationWork);
                m_presentationWork = 0;
                return;
            }
            anchor = fallbackMenuAnchor(screen->visibleFrame);
        } else if (attempt <= kLastAttempt) {
            // The lambda copies the token: the parameter is a reference, often to m_menuRequest
            // itself, which a newer request may overwrite before this runs.
            m_presentationWork =
                clock().after(kRetryDelay, foundation::weakly(*this, [token, attempt, allowFallback](StatusMenu& menu) {
                                  // The task has fired, so its id is spent; it is cleared before
                                  // the next attempt, which may store a new one.
                                  menu.m_presentationWork = 0;
                                  menu.presentMenu(token, attempt + 1, allowFallback);
                              }));
            return;
        } else {
            m_presentationWork = 0;
            qCInfo(lcApp) << "status menu not shown: the tray icon was never placed";
            return;
        }
    }
    // Showing the menu leaves the token valid, so a leftover retry would pass the check above and
    // open the menu a second time.
    clock().cancel(m_presentationWork);
    m_presentationWork = 0;
    dismiss();
    qCDebug(lcApp) << "status menu anchor" << *anchor << "icon" << m_lastIconRect.value_or(QRectF());
    showPopup(*anchor);
}

void StatusMenu::showPopup(const QPointF& anchor)
{
    auto* popup = new skin::PirkPopup(m_menuContent.statusMenuRows(), !m_settings.isDarkTheme(), false,
                                      std::make_unique<MenuShortcutEditing>(m_shortcuts), std::nullopt, anchor, true);
    attachPopup(popup);
    popup->present();
    qCInfo(lcApp) << "status menu shown";
}

void StatusMenu::attachPopup(skin::PirkPopup* popup)
{
    m_popup = popup;
    // The popup emits from its own dismiss(): it goes later, once that has returned.
    connect(popup, &skin::PirkPopup::dismissed, this, [this, popup] {
        popup->deleteLater();
        // A popup that m_popup no longer points to is only freed; it must not overwrite the
        // closing data of the current one.
        if (m_popup == popup) {
            m_popup = nullptr;
            m_lastDismissTime = clock().uptime();
            const auto icon = m_item ? m_item->iconRect() : std::nullopt;
            m_closedByClickOnIcon = popup->dismissedByOutsideClick() && icon
                && icon->contains(platform::service<platform::Screens>().mouseLocation());
            qCInfo(lcApp) << "status menu dismissed";
        }
        refreshStatusToolTip();
    });
}

void StatusMenu::rebuildOpenMenu()
{
    if (!isOpen()) {
        return;
    }
    const QPoint origin = m_popup->panel()->pos();
    QString openTitle;
    // The buttons belong to the old popup, so the open submenu is remembered by its row's title. A
    // title that changes in the rebuild leaves the submenu closed.
    if (skin::MenuRowButton* source = m_popup->submenuSource(); source && m_popup->submenuPopup()) {
        openTitle = source->row().title;
    }
    skin::PirkPopup* old = m_popup;
    // A rebuild is no closing by the user: with the handler cut off, no dismissal time or click
    // flag is set, but the popup must then be freed by hand.
    QObject::disconnect(old, &skin::PirkPopup::dismissed, this, nullptr);
    old->dismiss();
    old->deleteLater();
    m_popup = nullptr;

    auto* popup = new skin::PirkPopup(m_menuContent.statusMenuRows(), !m_settings.isDarkTheme(), false,
                                      std::make_unique<MenuShortcutEditing>(m_shortcuts), std::nullopt, QPointF());
    attachPopup(popup);
    popup->panel()->move(origin);
    popup->present();
    qCInfo(lcApp) << "status menu rebuilt";
    if (!openTitle.isEmpty()) {
        for (skin::MenuRowButton* button : popup->menuView()->buttons()) {
            if (button->row().title == openTitle) {
                popup->openSubmenu(button, false);
                break;
            }
        }
    }
}

void StatusMenu::shutDown()
{
    cancelPendingPresentation();
    if (m_popup) {
        // The handler is what frees the popup and clears m_popup, so without it both are left to
        // the destructor.
        QObject::disconnect(m_popup, &skin::PirkPopup::dismissed, this, nullptr);
        m_popup->dismiss();
    }
}

void StatusMenu::updateStatusItemBadge(const std::optional<QString>& availableVersion)
{
    // Stored first, because the accessible name and the tooltip below both read it.
    m_availableVersion = availableVersion;
    if (m_item) {
        m_item->setBadge(availableVersion.has_value());
        m_item->setAccessibleName(statusAccessibleName());
    }
    refreshStatusToolTip();
}

QString StatusMenu::statusAccessibleName() const
{
    return foundation::localized(m_availableVersion ? QStringLiteral("Vorquell 有新版")
                                                    : QStringLiteral("Vorquell 截图"));
}

// The first text that applies wins: an available update, then a running recording, then the note
// on unavailable shortcuts, then the usual text.
QString StatusMenu::statusToolTip() const
{
    if (m_availableVersion) {
        return foundation::localized(QStringLiteral("Vorquell {0} 已发布。"),
                                     {QStringLiteral("v") + *m_availableVersion});
    }
    if (m_recordingStatus) {
        return *m_recordingStatus;
    }
    const QString note = m_shortcuts.unavailableNote();
    return note.isEmpty() ? foundation::localized(QStringLiteral("Vorquell · 截图与展示架")) : note;
}

void StatusMenu::setRecordingStatus(const std::optional<QString>& status)
{
    m_recordingStatus = status;
    refreshStatusToolTip();
}

void StatusMenu::refreshStatusToolTip()
{
    if (m_item) {
        m_item->setToolTip(statusToolTip());
    }
}

} // namespace vq::app

#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <memory>
#include <optional>

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::app {

class CaptureEntry;
class SettingsActions;
class ShortcutManager;
class StatusMenuContent;
class StatusItem;

// The status item in the tray and the menu it opens: placing the menu under the icon (retrying
// while a tray still docks it), closing it, rebuilding it in place, and the item's tooltip and
// update badge. Main thread.
class StatusMenu final : public QObject {
    Q_OBJECT
public:
    StatusMenu(CaptureEntry& captures, StatusMenuContent& menuContent, SettingsActions& settings,
               ShortcutManager& shortcuts);
    ~StatusMenu() override;

    // Puts the item in the tray (launch).
    void showItem();
    StatusItem* statusItem() const { return m_item.get(); }

    // A click on the icon: opens or closes the menu; a double click starts an area capture.
    void toggleMenu(bool doubleClick);
    // One attempt of the presentation token asked for; a stale token does nothing.
    void presentMenu(const QUuid& token, int attempt, bool allowFallback);
    // Supersedes any pending presentation and starts a new one.
    void presentAnew(bool allowFallback);
    void cancelPendingPresentation();
    void dismiss();
    // Cancels a pending presentation and closes the open menu (a flow starting from it).
    void close();
    bool isOpen() const;
    // Builds the open menu again where it stands, with the submenu that was open.
    void rebuildOpenMenu();
    // Closes the menu for good, without its dismissal handling (termination).
    void shutDown();

    skin::PirkPopup* popup() const;
    const QUuid& menuRequest() const { return m_menuRequest; }
    bool hasPendingPresentation() const { return m_presentationWork != 0; }

    // The update badge and the texts that follow it.
    void updateStatusItemBadge(const std::optional<QString>& availableVersion);
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    void refreshStatusToolTip();
    // A running recording's state and time: the tooltip says it instead (none: the usual text).
    void setRecordingStatus(const std::optional<QString>& status);
    QString statusToolTip() const;
    QString statusAccessibleName() const;

private:
    void showPopup(const QPointF& anchor);
    void attachPopup(skin::PirkPopup* popup);

    CaptureEntry& m_captures;
    StatusMenuContent& m_menuContent;
    SettingsActions& m_settings;
    ShortcutManager& m_shortcuts;
    std::unique_ptr<StatusItem> m_item;
    QPointer<skin::PirkPopup> m_popup;
    platform::Clock::TaskId m_presentationWork = 0;
    QUuid m_menuRequest;
    std::optional<QString> m_availableVersion;
    std::optional<QString> m_recordingStatus;
    std::optional<QRectF> m_lastIconRect;
    double m_lastDismissTime = -1e9;
    // The menu went for a press on the icon, whose click is still to come.
    bool m_closedByClickOnIcon = false;
};

} // namespace vq::app

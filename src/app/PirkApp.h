#pragma once

#include "app/CaptureToast.h"
#include "app/SaveFolderChoice.h"
#include "app/ShellPorts.h"
#include "app/ShellSettings.h"
#include "app/shortcuts/HotKeyActions.h"
#include "foundation/DisplaySnapshot.h"
#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "skin/menu/PirkMenuRow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace vq {

namespace platform {
class Preferences;
}
namespace support {
class UpdateController;
}

class CaptureWiring;
class EditorWiring;
namespace editor {
class Editor;
struct EditorOpenOptions;
}
class TimedCapture;
class HotKeyDispatcher;
class PirkPopup;
class ShortcutManager;
class StatusItem;

// The program's spine: owns the status item and its menu, the global shortcuts, the capture
// toast and the seams of the controllers built in other units, and reacts to the desktop.
// Every flow the menu, the hot keys and the desktop start goes through here. Main thread only.
class PirkApp final : public QObject, public HotKeyActions {
    Q_OBJECT
public:
    // Builds the initial state; shows and registers nothing (that is launch()).
    explicit PirkApp(QObject* parent = nullptr);
    ~PirkApp() override;

    // The launch sequence, once, after the single-instance channel was claimed. files: absolute
    // paths the program was started with.
    void launch(const QStringList& files = {});
    bool hasLaunched() const { return m_launched; }

    // A later start's request (reopen, or files to hang); the answer carries any failure.
    platform::InstanceAnswer handleInstanceRequest(const platform::InstanceRequest& request);

    // Status item and menu presentation.
    void toggleMenu(bool doubleClick);
    void presentMenu(const QUuid& token, int attempt, bool allowFallback);
    void cancelPendingMenuPresentation();
    void updateStatusItemBadge(const std::optional<QString>& availableVersion);
    void refreshStatusToolTip();
    QString statusToolTip() const;
    QString statusAccessibleName() const;

    // Status menu content.
    PirkMenuRows statusMenuRows();
    PirkMenuRows captureSettingsRows();
    PirkMenuRows recordingSettingsRows();
    PirkMenuRows airDropRows();
    PirkMenuRows settingsRows();
    MenuHeaderContent menuHeaderContent();
    void openRecentFromMenu(const QUuid& id, const QRectF& anchor);

    // Settings actions.
    bool isDarkTheme() const;
    void applyAppearance();
    void toggleDarkTheme();
    void rebuildOpenMenu();
    void toggleBreeze();
    void toggleSound();
    void toggleHaptics();
    void loginItemSwitchChanged();
    PirkMenuRow::ToggleState loginItemRowState() const;
    void resumeShelf();
    void shelfSwitchChanged();
    void toggleAirDropIntake();
    PirkMenuRow::ToggleState airDropIntakeRowState() const;
    void chooseAirDropScheme(bool keepInFinder);
    void setRecordingQuality(int preset);
    void setAutomaticUpdateChecks(bool on);

    // Save folders.
    void chooseSaveFolder(const SaveFolderKind& kind);
    void restoreSaveFolder(const SaveFolderKind& kind);
    void openSaveFolder(const SaveFolderKind& kind);

    // Reset of all settings.
    void confirmResetAllSettings();
    void resetAllSettings(platform::Preferences& preferences, bool announce);

    // System events.
    void handleDisplayChange();
    void handleSleepOrLock();
    void handleWake();
    void handleReopen();

    // Termination: every quit (menu, SIGTERM, end of session) goes through quit(). It waits for
    // a recording being saved, but not longer than kQuitWaitSeconds.
    static constexpr double kQuitWaitSeconds = 30.0;
    void quit();
    // True: terminate now; false: later, once the recording is saved (or the wait gives up).
    bool requestTermination();
    // The recorder's finish handling calls this once a recording was saved or failed.
    void recordingFinished();
    // The last clean-up; runs once.
    void willTerminate();
    bool isQuitting() const { return m_quittingAfterRecording; }

    // HotKeyActions. Features built in later units log that they are not there yet.
    void startCapture(CaptureMode mode) override;
    void beginColorPicking() override;
    void toggleRegionRecording() override;
    void toggleShelfPause(bool announce) override;
    void beginTimedCapture() override;
    void toggleFullScreenRecording() override;
    // The area capture through the selection overlay (AreaCaptureWiring.cpp).
    void startAreaCapture();
    // The timed capture (TimedCaptureWiring.cpp); null before launch.
    TimedCapture* timedCapture() const;

    // Seams for the controllers of other units; each is set by its create step (or a test).
    std::unique_ptr<ShelfPort> filmShelf;
    std::unique_ptr<IslandPort> island;
    std::shared_ptr<RecordingPort> recordingSession;

    // The island's and the shelf's requests (IslandWiring.cpp).
    void islandBeckon(bool active, const platform::ScreenRef& screen);
    bool shouldSuppressTopReveal(const QPointF& location) const;
    void countdownCaptureNow();
    void toggleRecordingPause();
    void setScrollAutoSpeed(ScrollAutoSpeed speed);
    void cycleSampledColorFormat();
    // A capture operation runs (a selection, a timed capture's staging or countdown, ...).
    bool isBusy() const;
    // Cancels the first running capture activity (the status menu's stop rows).
    void stop();
    // Written by the scrolling capture's controls; the scrolling capture polls them.
    bool scrollStopRequested = false;
    bool scrollCancelRequested = false;
    bool scrollTogglePauseRequested = false;
    bool scrollSpeedChanged = false;
    // The colour picked last, with the format it was copied in and its screen.
    struct SampledColor {
        island::SampleColor color;
        island::ColorCopyFormat format = island::ColorCopyFormat::hex;
        platform::ScreenRef screen;
    };
    std::optional<SampledColor> lastSampledColor;

    // Update check (UpdateWiring.cpp); null before launch.
    support::UpdateController* updates() const { return m_updates.get(); }
    void presentAvailableRelease();

    // An editor window calls this when it has closed: the clipboard keeps small PNG data
    // instead of the editor's full image.
    void editorDidClose();

    // The one entry that opens the editor, for an image or a shelf item (record); the open
    // editor closes first. Null before launch (EditorWiring.cpp).
    editor::Editor* openEditor(const editor::EditorOpenOptions& options, const std::optional<QUuid>& record = std::nullopt);
    EditorWiring* editors() const { return m_editors.get(); }

    ShortcutManager& shortcuts() { return *m_shortcuts; }
    // The capture flows (null before launch).
    CaptureWiring* capture() const { return m_capture.get(); }
    CaptureToast& captureToast() { return m_captureToast; }
    StatusItem* statusItem() const { return m_item.get(); }
    PirkPopup* popup() const;
    const QUuid& menuRequest() const { return m_menuRequest; }
    bool hasPendingMenuPresentation() const { return m_menuPresentationWork != 0; }
    ScrollAutoSpeed scrollAutoSpeed() const { return m_scrollAutoSpeed; }
    const QList<DisplaySnapshot>& lastDisplaySignature() const { return m_lastDisplaySignature; }

Q_SIGNALS:
    // The event loop should end now (the entry quits the application).
    void terminated();

private:
    bool createShelf();
    void wireShelf();
    void createUpdateController();
    void createIsland();
    void installHotKeys();
    void observeSystem();
    void showMenuPopup(const QPointF& anchor);
    void attachPopup(PirkPopup* popup);
    void dismissPopup();
    void islandToast(const QString& text, const QString& symbol);
    void notBuilt(const char* feature) const;
    PirkMenuRow shortcutItem(const QString& title, const QString& symbol, int action, std::function<void()> run);
    QString shortcutDetail(int action) const;

    bool m_launched = false;
    bool m_terminated = false;
    bool m_quittingAfterRecording = false;
    platform::Clock::TaskId m_quitDeadline = 0;
    std::unique_ptr<StatusItem> m_item;
    QPointer<PirkPopup> m_popup;
    platform::Clock::TaskId m_menuPresentationWork = 0;
    QUuid m_menuRequest;
    std::unique_ptr<ShortcutManager> m_shortcuts;
    std::unique_ptr<HotKeyDispatcher> m_dispatcher;
    // Before the capture wiring, which delivers to it, so it goes after it.
    std::unique_ptr<EditorWiring> m_editors;
    std::unique_ptr<CaptureWiring> m_capture;
    CaptureToast m_captureToast;
    QList<DisplaySnapshot> m_lastDisplaySignature;
    ScrollAutoSpeed m_scrollAutoSpeed = ScrollAutoSpeed::normal;
    std::optional<QString> m_availableVersion;
    std::optional<QRectF> m_lastIconRect;
    double m_lastDismissTime = -1e9;
    bool m_dismissedOverIcon = false;
    std::unique_ptr<support::UpdateController> m_updates;
};

} // namespace vq

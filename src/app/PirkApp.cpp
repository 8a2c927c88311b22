#include "app/PirkApp.h"

#include "app/AppLog.h"
#include "app/CaptureWiring.h"
#include "app/EditorWiring.h"
#include "app/ShelfPortAdapter.h"
#include "app/StatusItem.h"
#include "app/StatusMenuAnchor.h"
#include "app/shortcuts/HotKeyDispatcher.h"
#include "app/shortcuts/MenuShortcutEditing.h"
#include "app/shortcuts/ShortcutManager.h"
#include "capture/CaptureController.h"
#include "capture/timed/TimedCapture.h"
#include "editor/LazyPNGPasteboard.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "platform/HotKeys.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionEvents.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "support/UpdateController.h"

#include <QFileInfo>

namespace vq {

namespace {

constexpr int kFallbackAttempt = 11;  // after 0.6 s of retries
constexpr int kLastAttempt = 39;
constexpr double kRetryDelay = 0.05;
constexpr double kLaunchMemoryRelief = 8.0;
constexpr double kClickAfterDismiss = 0.3;

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

} // namespace

PirkApp::PirkApp(QObject* parent)
    : QObject(parent), m_menuRequest(QUuid::createUuid()),
      m_shortcuts(std::make_unique<ShortcutManager>(standardDefaults(), platform::service<platform::HotKeys>())),
      m_scrollAutoSpeed(scrollAutoSpeedFromStored(platform::readSetting(standardDefaults(), ShellSettings::scrollAutoSpeed)))
{
    m_dispatcher = std::make_unique<HotKeyDispatcher>(*m_shortcuts, *this);
}

PirkApp::~PirkApp()
{
    clock().cancel(m_menuPresentationWork);
    clock().cancel(m_quitDeadline);
    if (m_popup) {
        m_popup->onDismiss = nullptr;
        m_popup->dismiss();
        delete m_popup.data();
    }
}

PirkPopup* PirkApp::popup() const
{
    return m_popup.data();
}

void PirkApp::notBuilt(const char* feature) const
{
    qCInfo(lcApp) << "not built yet:" << feature;
}

void PirkApp::launch(const QStringList& files)
{
    if (m_launched) {
        return;
    }
    m_launched = true;

    // Status item.
    m_item = std::make_unique<StatusItem>();
    m_item->setAccessibleName(localized(QStringLiteral("Vorquell 截图")));
    m_item->setToolTip(localized(QStringLiteral("Vorquell · 截图与展示架")));
    connect(m_item.get(), &StatusItem::clicked, this, [this] { toggleMenu(false); });
    connect(m_item.get(), &StatusItem::doubleClicked, this, [this] { toggleMenu(true); });
    m_item->show();

    installHotKeys();
    createUpdateController();

    // Shelf, then the wiring that needs it. The island is wired whether or not the shelf came.
    if (createShelf()) {
        filmShelf->reveal(3.0);
    }
    shelf::FilmShelfController* shelfController =
        filmShelf ? &static_cast<ShelfPortAdapter*>(filmShelf.get())->controller() : nullptr;
    m_editors = std::make_unique<EditorWiring>(*this, shelfController);
    m_capture = std::make_unique<CaptureWiring>(*this, shelfController);
    createIsland();
    applyAppearance();

    // Files given at launch, or the menu.
    if (!files.isEmpty()) {
        const auto answer = handleInstanceRequest({platform::InstanceRequest::Command::openFiles, files});
        if (!answer.ok) {
            qCWarning(lcApp) << "files given at launch not hung:" << answer.error;
        }
    } else {
        cancelPendingMenuPresentation();
        presentMenu(m_menuRequest, 0, false);
    }

    scheduleMemoryRelief(kLaunchMemoryRelief);
    m_lastDisplaySignature = displaySnapshots();
    observeSystem();
    qCInfo(lcApp) << "launched";
}

void PirkApp::installHotKeys()
{
    connect(m_shortcuts.get(), &ShortcutManager::stateChanged, this, &PirkApp::refreshStatusToolTip);
    m_shortcuts->start();
    refreshStatusToolTip();
}

void PirkApp::observeSystem()
{
    auto& screens = platform::service<platform::Screens>();
    connect(&screens, &platform::Screens::screensChanged, this, &PirkApp::handleDisplayChange);
    auto& session = platform::service<platform::SessionEvents>();
    connect(&session, &platform::SessionEvents::aboutToSleep, this, &PirkApp::handleSleepOrLock);
    connect(&session, &platform::SessionEvents::screenLocked, this, &PirkApp::handleSleepOrLock);
    connect(&session, &platform::SessionEvents::woke, this, &PirkApp::handleWake);
    connect(&session, &platform::SessionEvents::sessionEnding, this, &PirkApp::quit);
}

platform::InstanceAnswer PirkApp::handleInstanceRequest(const platform::InstanceRequest& request)
{
    qCInfo(lcApp) << "request from a later start:" << (request.command == platform::InstanceRequest::Command::reopen ? "reopen" : "open files");
    if (request.command == platform::InstanceRequest::Command::reopen) {
        handleReopen();
        return {};
    }
    QStringList files;
    for (const QString& path : request.files) {
        if (QFileInfo(path).isFile()) {
            files.append(path);
        }
    }
    if (files.isEmpty()) {
        return {false, localized(QStringLiteral("没有可挂上展示架的文件"))};
    }
    if (!filmShelf) {
        // Nothing is queued for a shelf that will not come in this run; the requester is told.
        return {false, localized(QStringLiteral("展示架暂时不可用，文件未挂上展示架"))};
    }
    const QString error = filmShelf->importFiles(files);
    return error.isEmpty() ? platform::InstanceAnswer{} : platform::InstanceAnswer{false, error};
}

// Menu presentation ---------------------------------------------------------------------------

void PirkApp::cancelPendingMenuPresentation()
{
    clock().cancel(m_menuPresentationWork);
    m_menuPresentationWork = 0;
    m_menuRequest = QUuid::createUuid();
}

void PirkApp::dismissPopup()
{
    if (m_popup) {
        m_popup->dismiss();
    }
}

void PirkApp::toggleMenu(bool doubleClick)
{
    if (doubleClick) {
        cancelPendingMenuPresentation();
        dismissPopup();
        startCapture(CaptureMode::area);
        return;
    }
    if (m_popup && m_popup->panel() && m_popup->panel()->isVisible()) {
        cancelPendingMenuPresentation();
        dismissPopup();
        return;
    }
    cancelPendingMenuPresentation();
    // The press on the icon is also an outside click for the open menu, which may have closed
    // it a moment before this click arrives: that click meant "close", not "open again".
    if (m_dismissedOverIcon && clock().uptime() - m_lastDismissTime < kClickAfterDismiss) {
        return;
    }
    presentMenu(m_menuRequest, 0, true);
}

void PirkApp::presentMenu(const QUuid& token, int attempt, bool allowFallback)
{
    if (token != m_menuRequest) {
        return;
    }
    std::optional<QPointF> anchor;
    if (m_item) {
        const auto rect = m_item->iconRect();
        if (rect) {
            if (const ScreenRef screen = screenForRect(*rect)) {
                anchor = statusItemAnchor(*rect, screen->frame);
            }
        }
        // At launch a tray may still move its new icon after docking it: wait until the icon
        // is where it was one retry ago.
        if (anchor && !allowFallback && rect != m_lastIconRect && attempt < kLastAttempt) {
            anchor.reset();
        }
        m_lastIconRect = rect;
    }
    if (!anchor) {
        if (allowFallback && attempt > kFallbackAttempt) {
            const ScreenRef screen = screenContaining(platform::service<platform::Screens>().mouseLocation());
            if (!screen) {
                clock().cancel(m_menuPresentationWork);
                m_menuPresentationWork = 0;
                return;
            }
            anchor = fallbackMenuAnchor(screen->visibleFrame);
        } else if (attempt <= kLastAttempt) {
            QPointer<PirkApp> self(this);
            m_menuPresentationWork = clock().after(kRetryDelay, [self, token, attempt, allowFallback] {
                if (self) {
                    self->m_menuPresentationWork = 0;
                    self->presentMenu(token, attempt + 1, allowFallback);
                }
            });
            return;
        } else {
            m_menuPresentationWork = 0;
            qCInfo(lcApp) << "status menu not shown: the tray icon was never placed";
            return;
        }
    }
    clock().cancel(m_menuPresentationWork);
    m_menuPresentationWork = 0;
    dismissPopup();
    showMenuPopup(*anchor);
}

void PirkApp::showMenuPopup(const QPointF& anchor)
{
    auto* popup = new PirkPopup(statusMenuRows(), !isDarkTheme(), false, std::make_unique<MenuShortcutEditing>(*m_shortcuts),
                                std::nullopt, anchor);
    attachPopup(popup);
    popup->present();
    qCInfo(lcApp) << "status menu shown";
}

void PirkApp::attachPopup(PirkPopup* popup)
{
    m_popup = popup;
    QPointer<PirkApp> self(this);
    QPointer<PirkPopup> weak(popup);
    popup->onDismiss = [self, weak] {
        if (weak) {
            weak->deleteLater();
        }
        if (!self) {
            return;
        }
        if (self->m_popup == weak) {
            self->m_popup = nullptr;
            self->m_lastDismissTime = clock().uptime();
            const auto icon = self->m_item ? self->m_item->iconRect() : std::nullopt;
            self->m_dismissedOverIcon =
                icon && icon->contains(platform::service<platform::Screens>().mouseLocation());
            qCInfo(lcApp) << "status menu dismissed";
        }
        self->refreshStatusToolTip();
    };
}

void PirkApp::updateStatusItemBadge(const std::optional<QString>& availableVersion)
{
    m_availableVersion = availableVersion;
    if (m_item) {
        m_item->setBadge(availableVersion.has_value());
        m_item->setAccessibleName(statusAccessibleName());
    }
    refreshStatusToolTip();
}

QString PirkApp::statusAccessibleName() const
{
    return localized(m_availableVersion ? QStringLiteral("Vorquell 有新版") : QStringLiteral("Vorquell 截图"));
}

QString PirkApp::statusToolTip() const
{
    if (m_availableVersion) {
        return localized(QStringLiteral("Vorquell {0} 已发布。"), {QStringLiteral("v") + *m_availableVersion});
    }
    const QString note = m_shortcuts->unavailableNote();
    return note.isEmpty() ? localized(QStringLiteral("Vorquell · 截图与展示架")) : note;
}

void PirkApp::refreshStatusToolTip()
{
    if (m_item) {
        m_item->setToolTip(statusToolTip());
    }
}

// Reopen and termination ----------------------------------------------------------------------

void PirkApp::handleReopen()
{
    if (recordingSession) {
        notBuilt("showing the recorder on reopen");
        return;
    }
    if (TimedCapture* timed = timedCapture(); timed && timed->isStaging()) {
        // The staging window comes forward instead of the menu.
        timed->stagingView()->bringForward();
        return;
    }
    cancelPendingMenuPresentation();
    presentMenu(m_menuRequest, 0, true);
}

void PirkApp::quit()
{
    if (m_terminated) {
        return;
    }
    if (requestTermination()) {
        willTerminate();
    }
}

bool PirkApp::requestTermination()
{
    if (m_quittingAfterRecording) {
        return false;  // already waiting
    }
    const int phase = recordingSession ? recordingSession->phase() : 7;
    if (phase == 7) {
        return true;
    }
    if (phase == 0) {
        recordingSession->finishCancelled();
        return true;
    }
    m_quittingAfterRecording = true;
    recordingSession->stop();
    QPointer<PirkApp> self(this);
    m_quitDeadline = clock().after(kQuitWaitSeconds, [self] {
        if (!self || self->m_terminated) {
            return;
        }
        self->m_quitDeadline = 0;
        qCWarning(lcApp) << "the recording was not saved within" << kQuitWaitSeconds << "s; quitting without it";
        self->m_captureToast.show(localized(QStringLiteral("录屏未能及时保存完毕，Vorquell 已退出")), std::nullopt, 2.0);
        self->willTerminate();
    });
    return false;
}

void PirkApp::recordingFinished()
{
    if (!m_quittingAfterRecording || m_terminated) {
        return;
    }
    clock().cancel(m_quitDeadline);
    m_quitDeadline = 0;
    willTerminate();
}

void PirkApp::willTerminate()
{
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    cancelPendingMenuPresentation();
    if (m_popup) {
        m_popup->onDismiss = nullptr;
        m_popup->dismiss();
    }
    m_captureToast.hide();
    if (filmShelf) {
        filmShelf->flushPendingWrites();
        filmShelf->purgeDiscarded();
    }
    m_shortcuts->backend().unregisterAll();
    // A lazily offered copy is encoded now and handed to a clipboard manager, so it can still
    // be pasted once the program has ended.
    handLazyPNGToClipboardManager();
    qCInfo(lcApp) << "terminated";
    Q_EMIT terminated();
}

void PirkApp::editorDidClose()
{
    // The clipboard's lazy copy is encoded now, off the main thread, so the full image it holds
    // is let go while nobody waits for a paste.
    prepareLazyPNGInBackground();
}

// Hot-key actions -----------------------------------------------------------------------------

void PirkApp::startCapture(CaptureMode mode)
{
    cancelPendingMenuPresentation();
    dismissPopup();
    switch (mode) {
    case CaptureMode::area: startAreaCapture(); break;
    case CaptureMode::scrolling: notBuilt("scrolling capture"); break;
    case CaptureMode::fullScreen:
        if (m_capture) {
            m_capture->controller().startCapture(vq::CaptureMode::full);
        }
        break;
    case CaptureMode::ruler: notBuilt("pixel ruler"); break;
    }
}

void PirkApp::beginColorPicking()
{
    cancelPendingMenuPresentation();
    dismissPopup();
    notBuilt("screen colour picking");
}

void PirkApp::toggleRegionRecording()
{
    notBuilt("region recording");
}

void PirkApp::toggleFullScreenRecording()
{
    notBuilt("full-screen recording");
}

void PirkApp::islandToast(const QString& text, const QString& symbol)
{
    const ScreenRef screen = screenContaining(platform::service<platform::Screens>().mouseLocation());
    if (!screen) {
        return;
    }
    if (island) {
        island->showToast(text, symbol, screen);
    } else {
        // Until the island exists the confirmation shows as a toast under the pointer.
        m_captureToast.show(text, std::nullopt, 2.0);
    }
}

} // namespace vq

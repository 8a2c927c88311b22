/*
 * Turns platform notices about displays, workspaces and the session into calls on the menu, the
 * capture toast, the recording and the captures. observe() makes the connections, and from then on
 * the handlers run when a signal arrives. They share m_lastDisplaySignature, the display list last
 * seen, which lets a display notice that changed nothing stop before it reaches the recording or
 * the captures.
 */
#include "app/DesktopObserver.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/StatusMenu.h"
#include "app/WindowFitting.h"
#include "foundation/ScreenLookup.h"
#include "platform/DesktopSpaces.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionEvents.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vq::app {

namespace {

// Windows with a title bar (the program's dialogs and document windows) are kept on a screen;
// panels place themselves.
void fitTitledWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A widget that has no native window yet has no handle, and the screen lookup below needs
        // one.
        if (!widget->isVisible() || widget->windowFlags().testFlag(Qt::FramelessWindowHint)
            || widget->windowType() == Qt::Tool || widget->windowType() == Qt::Popup || !widget->windowHandle()) {
            continue;
        }
        QScreen* screen = widget->windowHandle()->screen();
        // The pointer is looked up in the current list before use, as its display may be the one
        // just removed. A window whose centre lies on no screen is left where it is.
        if (!screen || !QGuiApplication::screens().contains(screen)) {
            screen = QGuiApplication::screenAt(widget->frameGeometry().center());
        }
        if (!screen) {
            continue;
        }
        const QRectF frame = fittedWindowFrame(QRectF(widget->geometry()), QSizeF(widget->minimumSize()),
                                               QRectF(screen->availableGeometry()));
        // Compared after rounding to whole pixels, so a window that already fits is not moved.
        if (frame.toRect() != widget->geometry()) {
            widget->setGeometry(frame.toRect());
        }
    }
}

} // namespace

// Call once: the connections are not unique, so a second call would run each handler twice per
// signal.
void DesktopObserver::observe()
{
    // Taken before connecting, so the first notice has a list to be compared with.
    m_lastDisplaySignature = foundation::displaySnapshots();
    auto& screens = platform::service<platform::Screens>();
    connect(&screens, &platform::Screens::screensChanged, this, &DesktopObserver::handleDisplayChange);
    connect(&platform::service<platform::DesktopSpaces>(), &platform::DesktopSpaces::activeSpaceChanged, this,
            &DesktopObserver::handleSpaceChange);
    auto& session = platform::service<platform::SessionEvents>();
    connect(&session, &platform::SessionEvents::aboutToSleep, this, &DesktopObserver::handleSleepOrLock);
    connect(&session, &platform::SessionEvents::screenLocked, this, &DesktopObserver::handleSleepOrLock);
    connect(&session, &platform::SessionEvents::woke, this, &DesktopObserver::handleWake);
    connect(&session, &platform::SessionEvents::sessionEnding, &m_termination, &ShellTermination::quit);
    connect(&session, &platform::SessionEvents::volumeUnmounted, this,
            [this](const QString& path) { m_recording.rescueOnUnmount(path); });
}

// Menu, toast and titled windows are dealt with on every notice; the recording and the captures
// hear only of a real change.
void DesktopObserver::handleDisplayChange()
{
    const QList<foundation::DisplaySnapshot> snapshots = foundation::displaySnapshots();
    const bool changed = snapshots != m_lastDisplaySignature;
    m_lastDisplaySignature = snapshots;
    m_menu.dismiss();
    m_peers.captureToast().hide();
    fitTitledWindows();
    if (!changed) {
        return;
    }
    // A spurious notification would refit a recording's set-up to the same screen, undoing the
    // area the user chose.
    m_recording.handleScreenChange();
    qCInfo(lcApp) << "display configuration changed:" << snapshots.size() << "displays";
    if (CaptureWiring* captures = m_captures.wiring()) {
        captures->handleDisplayChange();
    }
}

void DesktopObserver::handleSpaceChange()
{
    qCInfo(lcApp) << "workspace switched";
    m_menu.dismiss();
    if (CaptureWiring* captures = m_captures.wiring()) {
        captures->handleSpaceChange();
    }
}

void DesktopObserver::handleSleepOrLock()
{
    m_menu.dismiss();
    m_peers.captureToast().hide();
    m_recording.endForSleep();
}

void DesktopObserver::handleWake()
{
    // The displays found on waking become the new baseline, so a later notice showing the same
    // ones counts as unchanged.
    m_lastDisplaySignature = foundation::displaySnapshots();
}

} // namespace vq::app

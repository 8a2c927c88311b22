/*
 * Runs the program's exit around two flags: a quit is waiting for a recording, and the clean-up
 * has run. quit() asks requestTermination(), which either allows the exit at once or stops the
 * recording and sets a deadline. After that, recordingFinished() or the deadline, whichever comes
 * first, calls willTerminate(), which cleans up and emits terminated().
 */
#include "app/AirDropWiring.h"
#include "app/ShellTermination.h"

#include "app/AppLog.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/Pasteboard.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/HotKeys.h"
#include "platform/Services.h"

namespace vq::app {

using recording::RecordingPhase;

namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

} // namespace

ShellTermination::~ShellTermination()
{
    clock().cancel(m_quitDeadline);
}

void ShellTermination::quit()
{
    if (m_terminated) {
        return;
    }
    if (requestTermination()) {
        willTerminate();
    }
}

// True only permits the exit: the caller must still run willTerminate(), as quit() does. A
// repeated request during the wait gets false and neither stops the recording again nor extends
// the deadline.
bool ShellTermination::requestTermination()
{
    if (m_quittingAfterRecording) {
        return false; // already waiting
    }
    RecordingPort* recording = m_peers.recording();
    // Having no recorder counts as finished, so nothing delays the exit.
    const RecordingPhase phase = recording ? recording->phase() : RecordingPhase::finished;
    if (phase == RecordingPhase::finished) {
        return true;
    }
    if (phase == recording::RecordingPhase::ready) {
        recording->finishCancelled();
        return true;
    }
    // Set before stop(), so that an end reported from within that call is not ignored by
    // recordingFinished().
    m_quittingAfterRecording = true;
    recording->stop();
    m_peers.toast(foundation::localized(QStringLiteral("正在保存录屏，保存后退出")), QStringLiteral("record.circle"));
    qCInfo(lcApp) << "quit waits for the recording to be saved";
    m_quitDeadline = clock().after(
        kQuitWaitSeconds, foundation::weakly(*this, [](ShellTermination& shell) {
            // The clean-up may already have run by another path, since willTerminate() leaves a
            // pending deadline in place.
            if (shell.m_terminated) {
                return;
            }
            shell.m_quitDeadline = 0;
            qCWarning(lcApp) << "the recording was not saved within" << kQuitWaitSeconds << "s; quitting without it";
            shell.m_peers.captureToast().show(
                foundation::localized(QStringLiteral("录屏未能及时保存完毕，Vorquell 已退出")), std::nullopt, 2.0);
            shell.willTerminate();
        }));
    return false;
}

void ShellTermination::recordingFinished()
{
    if (!m_quittingAfterRecording || m_terminated) {
        return;
    }
    clock().cancel(m_quitDeadline);
    m_quitDeadline = 0;
    willTerminate();
}

void ShellTermination::willTerminate()
{
    if (m_terminated) {
        return;
    }
    // Raised before the steps below, so a call that comes back here from one of them returns at
    // once.
    m_terminated = true;
    m_airDrop.stop();
    m_menu.shutDown();
    m_peers.captureToast().hide();
    if (ShelfPort* shelf = m_peers.shelf()) {
        shelf->flushPendingWrites();
        shelf->purgeDiscarded();
    }
    m_shortcuts.backend().unregisterAll();
    // A lazily offered copy is encoded now and handed to a clipboard manager, so it can still
    // be pasted once the program has ended.
    foundation::handLazyPNGToClipboardManager();
    qCInfo(lcApp) << "terminated";
    Q_EMIT terminated();
}

} // namespace vq::app

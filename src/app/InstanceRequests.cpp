/*
 * Carries out what a later start of the program asks of this running one and answers it. A reopen
 * is handled and answered at once; files are filtered, handed to the shelf and answered from the
 * shelf's callback. Each early return replies first, so the requester is not left without an
 * answer.
 */
#include "app/InstanceRequests.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/HandedFiles.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/Localized.h"

#include <QFileInfo>

namespace vq::app {

void InstanceRequests::handleInstanceRequest(const platform::InstanceRequest& request,
                                             const platform::InstanceChannel::Reply& reply)
{
    qCInfo(lcApp) << "request from a later start:"
                  << (request.command == platform::InstanceRequest::Command::reopen ? "reopen" : "open files");
    if (request.command == platform::InstanceRequest::Command::reopen) {
        handleReopen();
        reply({});
        return;
    }
    QStringList files;
    // Folders and missing paths are dropped without a word, and the request fails only when
    // nothing is left: of two files and a folder, the two files go on.
    for (const QString& path : request.files) {
        if (QFileInfo(path).isFile()) {
            files.append(path);
        }
    }
    if (files.isEmpty()) {
        reply({false, foundation::localized(QStringLiteral("没有可挂上展示架的文件"))});
        return;
    }
    ShelfPort* shelf = m_peers.shelf();
    if (!shelf) {
        // Nothing is queued for a shelf that will not come in this run; the requester is told.
        reply({false, foundation::localized(QStringLiteral("展示架暂时不可用，文件未挂上展示架"))});
        return;
    }
    // Captured by value, so the callback does not depend on the caller's references. An empty
    // failure means success; the files are released either way, before the answer goes out.
    shelf->importFiles(files, request.leftOut, [reply, files](const QString& failure) {
        qCInfo(lcApp) << "files from a later start:" << (failure.isEmpty() ? QStringLiteral("hung") : failure);
        for (const QString& file : files) {
            HandedFiles::release(file);
        }
        reply(failure.isEmpty() ? platform::InstanceAnswer{} : platform::InstanceAnswer{false, failure});
    });
}

void InstanceRequests::handleReopen()
{
    // The first match wins: a recording session, then the staging window, then an open overlay,
    // and the menu only when none of them is there.
    if (m_recording.hasSession()) {
        m_recording.present();
        return;
    }
    if (capture::TimedCapture* timed = m_captures.timedCapture(); timed && timed->isStaging()) {
        // The staging window comes forward instead of the menu.
        timed->stagingView()->bringForward();
        return;
    }
    if (CaptureWiring* capture = m_captures.wiring(); capture && capture->bringOverlaysForward()) {
        return; // so does an open selection overlay
    }
    m_menu.presentAnew(true);
}

} // namespace vq::app

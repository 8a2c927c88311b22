#pragma once

#include "capture/CapturedScreen.h"
#include "foundation/CaptureMode.h"

#include <QSet>
#include <QString>

namespace vq::capture {

// What the capture operation needs of the application shell. The shell implements it; every
// answer has a neutral default so a partial shell (or a test) overrides only what it has.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    virtual bool isColorPicking() const { return false; }
    virtual bool isAboutOrFeedbackVisible() const { return false; }
    // Numbers of the program's overlay, staging, countdown, scroll, island and recording windows.
    virtual QSet<quint32> ownWindowNumbers() const { return {}; }
    virtual bool editorWindowVisible() const { return false; }
    virtual bool comparisonWindowVisible() const { return false; }

    virtual void cancelPendingMenuPresentation() {}
    virtual void dismissPopup() {}
    virtual void orderOutEditorAndComparison() {}

    // Keeps the frontmost application unless it is this program (then the earlier one stays).
    virtual void rememberFrontmostApplication() {}
    // Activates the remembered application when it still runs.
    virtual void activatePreviousApplication() {}

    // Opens one overlay per display over the frozen images (false when no overlay can be shown).
    virtual bool presentSelectionOverlay(const QList<CapturedScreen>& /*entries*/, foundation::CaptureMode /*mode*/)
    {
        return false;
    }
    // The window candidates of the open overlays' entries (in their order), listed after the
    // pictures of entries marked windowsFollow.
    virtual void presentOverlayWindows(const QList<QList<TargetWindow>>& /*windows*/) {}
    // Closes the open overlays; false when none were open.
    virtual bool closeOverlays() { return false; }
    virtual void restoreArrowCursorIfCrosshair() {}

    // The activities cancelled by stop, in its order; each returns true when it was running.
    virtual bool cancelTimedStaging() { return false; }
    virtual bool cancelCountdown() { return false; }
    virtual bool requestScrollCancel() { return false; }
    virtual bool finishRecorderInSetup() { return false; }
    virtual bool cancelColorPicking() { return false; }

    // Activates the program and shows the capture failure alert ("Vorquell" and the message).
    virtual void showFailureAlert(const QString& message);
};

} // namespace vq::capture

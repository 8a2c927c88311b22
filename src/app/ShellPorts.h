#pragma once

#include "capture/timed/TimedCapture.h"
#include "island/IslandState.h"
#include "platform/ScreenInfo.h"
#include "recording/RecordingPhase.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::capture {
class CaptureShelf;
} // namespace vq::capture

namespace vq::app {

// What the shell asks of the shelf controller. The controller (its own unit) implements it;
// The shell holds one only when the shelf could be created.
class ShelfPort {
public:
    virtual ~ShelfPort() = default;

    virtual bool isShelfEnabled() const = 0;
    virtual bool isBreezeEnabled() const = 0;
    virtual void setBreezeEnabled(bool enabled) = 0;
    // Restyles the shelf for the dark-theme preference as it now stands.
    virtual void applyDarkTheme(bool dark) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void schedulePointerTick(double delay) = 0;
    virtual bool isRevealed() const = 0;
    virtual void reveal(double seconds) = 0;
    virtual void showStatus(const QString& text, double seconds) = 0;
    virtual int recordCount() const = 0;
    // Hangs files on the shelf; done hears, once they are hung or refused, nothing on success,
    // else the user-facing reason (at once for a shelf that cannot start the import). leftOut:
    // files handed over beyond paths, never sent, which the shelf counts among those left out.
    virtual void importFiles(const QStringList& paths, qsizetype leftOut,
                             std::function<void(const QString& failure)> done) = 0;
    // Hangs what the clipboard holds; a refusal is said on the shelf.
    virtual void paste() {}
    virtual void restoreDefaults(bool announce) = 0;
    virtual void flushPendingWrites() = 0;
    virtual void purgeDiscarded() = 0;
    // A recording just saved at path hangs on the shelf (the recording flow calls this once the
    // file is complete); done gets the refusal, if any, once the shelf has answered.
    virtual void hangRecording(const QString& path,
                               std::function<void(const std::optional<QString>& refusal)> done) = 0;

    // The newest item the menu header offers (not a video), with its thumbnail.
    struct RecentItem {
        QUuid id;
        QImage thumbnail;
    };
    virtual std::optional<RecentItem> recentItem() { return std::nullopt; }
    // Opens a stored item for editing from anchor (y-up screen coordinates); false when it is gone.
    virtual bool openItem(const QUuid& /*id*/, const QRectF& /*anchor*/) { return false; }
    // Whether the store holds the item.
    virtual bool hasItem(const QUuid& /*id*/) const { return false; }
    // The item's full image; null when it has none.
    virtual QImage itemImage(const QUuid& /*id*/) const { return {}; }
    // The newest image on the shelf, in full (videos, files and folders never count); null when
    // there is none.
    virtual QImage latestImage() const { return {}; }
    // Folds a revealed shelf out of the way of a window about to open, unless a card or the
    // handle is in the middle of a press or drag.
    virtual void clearAway() {}
    // Saves the item into the screenshot folder the shelf's way and returns the file; throws
    // PirkError (or the file system's error) when it cannot.
    virtual QString saveItem(const QUuid& id) = 0;
    // The last discarded items back, or the shelf says why not.
    virtual void undoDiscard() {}
    // Whether a discard can still be undone.
    virtual bool canUndoDiscard() const { return false; }
    // The shelf as the capture delivery's target; null when captures cannot land on it.
    virtual capture::CaptureShelf* captureTarget() { return nullptr; }
    // Nothing of the shelf shows while a recording films the screen; a revealed shelf comes back after.
    virtual void setHiddenForRecording(bool /*hidden*/) {}
};

// What the shell asks of the dynamic island; a timed capture drives its set-up and countdown
// states through the same port.
class IslandPort : public capture::TimedCaptureIsland {
public:
    virtual void showShelfPauseToast(bool silenced, const QString& text, const platform::ScreenRef& screen) = 0;
    // The captured-actions panel after a timed capture.
    virtual void showCapturedActions(const QUuid& id, const QImage& thumbnail, const QString& title,
                                     const platform::ScreenRef& screen) = 0;
    // The drag-to-top hint; a null screen is the screen under the pointer.
    virtual void setBeckon(bool active, const platform::ScreenRef& screen = nullptr) = 0;
    virtual void setDark(bool dark) = 0;
    virtual void showCopiedColorToast(const island::SampleColor& color, island::ColorCopyFormat format,
                                      const platform::ScreenRef& screen) = 0;
    // A picked colour (copied as HEX) and a measurement (pixels; copied: the inspector tile that
    // was copied, none when nothing was) shown in the island's inspector.
    virtual void showInspectorColor(const island::SampleColor& /*color*/, const platform::ScreenRef& /*screen*/) {}
    virtual void showInspectorMeasurement(std::optional<island::IslandInspectorCopyTarget> /*copied*/,
                                          const platform::ScreenRef& /*screen*/, double /*width*/, double /*height*/,
                                          double /*distance*/, double /*scale*/)
    {
    }
    virtual void clearEmptyShelf(bool animated) = 0;
    virtual void setShelfExpanded(bool expanded) = 0;
    // Whether the shelf holds back its top-edge reveal for the island; location global, y-up.
    virtual bool coversTopReveal(const QPointF& location) const = 0;
    // Off the screen while a picture is taken, whatever it shows.
    virtual void setHiddenForCapture(bool /*hidden*/) {}
    // Kept off a running recording's picture (toasts included) until told otherwise.
    virtual void setHiddenForRecording(bool /*hidden*/) {}
    // A recording's set-up and live states; nullopt clears one.
    virtual void setRecordingSetup(const std::optional<island::RecordingSetupState>& /*state*/,
                                   const platform::ScreenRef& /*screen*/, bool /*animated*/)
    {
    }
    virtual void setRecording(const std::optional<island::RecordingState>& /*state*/,
                              const platform::ScreenRef& /*screen*/, bool /*animated*/)
    {
    }
    // A scrolling capture's state, and its end.
    virtual void setScrolling(int /*frames*/, int /*height*/, const QImage& /*image*/, bool /*paused*/,
                              island::ScrollAutoSpeed /*speed*/, const platform::ScreenRef& /*screen*/)
    {
    }
    virtual void clearScrolling() {}
    // The panel's frame while it is on the screen (global, y-up).
    virtual std::optional<QRectF> visibleFrame() const { return std::nullopt; }
};

// What the shell asks of a recording session.
class RecordingPort {
public:
    virtual ~RecordingPort() = default;

    virtual recording::RecordingPhase phase() const = 0;
    // Starts recording from the ready phase.
    virtual void begin() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops and saves what was recorded; the recorder reports the end through the shell.
    virtual void stop() = 0;
    // Ends a session that recorded nothing.
    virtual void finishCancelled() = 0;
};

} // namespace vq::app

#pragma once

#include "platform/ScreenInfo.h"
#include "shelf/controller/CaptureArrivalOutcome.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::capture {

// The shelf controller as capture sees it.
class CaptureShelf {
public:
    virtual ~CaptureShelf() = default;
    virtual bool isShelfEnabled() const = 0;
    virtual bool isWindowVisible() const = 0;
    // Hides hints, sway and popups and pauses the handle while a capture runs.
    virtual void suspend() = 0;
    // Leaves the suspension: the handle's marquee runs again, pointer tick every 0.08 s, shelf to front.
    virtual void endSuspension() = 0;
    // The "vorQuell.shelfPaused" preference; unpause clears it and restarts the pointer tick.
    virtual bool isPaused() const = 0;
    virtual void unpause() = 0;
    // Takes the capture in (png: its PNG, when encoded already); done hears, later on the main
    // thread, whether it was kept (card hung, shown unless quiet) or refused.
    virtual void acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet,
                               std::function<void(const shelf::CaptureArrivalOutcome&)> done) = 0;
    // Clears hints and hot buttons and hides the shelf (timed captures are confirmed by the island).
    virtual void quietForIsland() = 0;
};

// The capture toast: a small dark one-line panel near the anchor (near the pointer without one).
class CaptureToastTarget {
public:
    virtual ~CaptureToastTarget() = default;
    virtual void show(const QString& text, double seconds, const std::optional<QRectF>& anchor) = 0;
    // Takes a toast still on screen away at once (a new capture must not freeze it into its
    // picture); true when one was showing.
    virtual bool hideForCapture() { return false; }
};

// The island's part in delivery.
class CaptureIsland {
public:
    virtual ~CaptureIsland() = default;
    virtual void clearEmptyShelf() = 0;
    // Cancels its pending work, clears the empty-shelf and toast states, shows the captured-actions
    // panel and dismisses it after 4.6 s unless hovered.
    virtual void confirmTimedCapture(const QUuid& id, const QImage& thumbnail, const QString& title,
                                     const platform::ScreenRef& screen) = 0;
    // Keeps the island off the screen while a picture is taken, whatever it shows; false lets it
    // show what it shows again.
    virtual void setHiddenForCapture(bool /*hidden*/) {}
};

// Opening the image in the editor when the shelf cannot take it.
struct EditorOpenRequest {
    QImage image;
    QString statusText;
    std::optional<QRectF> anchor;
    bool copiesToPasteboard = false;
    int badgeTone = 2; // 2 success, 3 undone
};

class CaptureEditorHost {
public:
    virtual ~CaptureEditorHost() = default;
    virtual bool hasOpenEditor() const = 0;
    // Prepares the open editor to close and drops it.
    virtual void closeEditor() = 0;
    virtual void openEditor(const EditorOpenRequest& request) = 0;
};

// Where finished captures go; any target may be missing (null).
struct DeliveryTargets {
    CaptureShelf* shelf = nullptr;
    CaptureToastTarget* toast = nullptr;
    CaptureIsland* island = nullptr;
    CaptureEditorHost* editor = nullptr;
};

} // namespace vq::capture

/*
 * Joins the capture controller to the shell's menu, editors, recorder, scrolling capture and
 * island. The controller calls back through the CaptureHost methods and delivers through the
 * targets set in the constructor, while the overlays and the colour picker report through signals
 * connected there. System events also arrive here and decide what is cancelled: sleep and lock do
 * so silently, a display or workspace change with an island toast where there is something to
 * explain. Recording and scrolling sessions are left to their own controls.
 */
#include "app/CaptureWiring.h"

#include "app/AppLog.h"
#include "app/EditorWiring.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "app/ScrollingControls.h"
#include "app/ShellAlerts.h"
#include "app/TimedCaptureWiring.h"
#include "capture/AreaCapture.h"
#include "capture/CaptureController.h"
#include "capture/colorpick/ScreenColorPicker.h"
#include "foundation/AppFeedback.h"
#include "inspection/MeasurementText.h"
#include "app/ColorSampling.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "capture/selection/SelectionOverlays.h"
#include "platform/Clipboard.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionEvents.h"
#include "platform/WindowPixmaps.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuRowButton.h"

#include <QTimer>

namespace vq::app {

// Delivery's toasts go to the shell's capture toast.
class CaptureWiring::Toast final : public capture::CaptureToastTarget {
public:
    explicit Toast(ShellPeers& peers) : m_peers(peers) {}
    void show(const QString& text, double seconds, const std::optional<QRectF>& anchor) override
    {
        qCInfo(lcApp).noquote() << "capture toast:" << seconds << text;
        m_peers.captureToast().show(text, anchor, seconds);
    }
    bool hideForCapture() override
    {
        skin::FloatingWindow* panel = m_peers.captureToast().panel();
        // Read before hide(), which drops the panel; afterwards the answer would always be false.
        const bool visible = panel && panel->isVisible();
        m_peers.captureToast().hide();
        return visible;
    }

private:
    ShellPeers& m_peers;
};

// Timed captures are confirmed by the island; through the shell's island port, whichever island
// is plugged in at the time.
class CaptureWiring::Island final : public capture::CaptureIsland {
public:
    explicit Island(ShellPeers& peers) : m_peers(peers) {}
    void clearEmptyShelf() override {}
    void confirmTimedCapture(const QUuid& id, const QImage& thumbnail, const QString& title,
                             const platform::ScreenRef& screen) override
    {
        if (IslandPort* island = m_peers.island()) {
            island->showCapturedActions(id, thumbnail, title, screen);
        } else {
            // Without an island only the title is shown. No area is passed, so the toast appears
            // at the pointer.
            m_peers.captureToast().show(title, std::nullopt, 2.4);
        }
    }
    void setHiddenForCapture(bool hidden) override
    {
        if (IslandPort* island = m_peers.island()) {
            island->setHiddenForCapture(hidden);
        }
    }

private:
    ShellPeers& m_peers;
};

CaptureWiring::CaptureWiring(ShellPeers& peers, StatusMenu& menu, EditorWiring& editors, RecordingControls& recording,
                             ScrollingControls& scrolling, ColorSampling& colors, capture::CaptureShelf* shelf)
    : m_peers(peers), m_menu(menu), m_editors(editors), m_recording(recording), m_scrolling(scrolling),
      m_colors(colors), m_toast(std::make_unique<Toast>(peers)), m_island(std::make_unique<Island>(peers))
{
    // The targets are plain pointers. The toast and island objects are declared before the
    // controller, so they are destroyed after it and stay valid as long as it lives.
    capture::DeliveryTargets targets;
    targets.shelf = shelf;
    targets.toast = m_toast.get();
    targets.island = m_island.get();
    targets.editor = &editors;
    // Must come before the area, the timed capture and the colour picker, which are all
    // constructed from it. It receives this object as its host while the constructor is still
    // running, so host methods may meet members that are not built yet.
    m_controller = std::make_unique<capture::CaptureController>(*this, targets);
    m_area = std::make_unique<capture::AreaCapture>(*m_controller);
    m_timed = std::make_unique<TimedCaptureWiring>(peers, *m_controller, *this);
    // The first capture is to be as quick as the next: the clipboard's serving thread is made
    // now, the rest of the full-screen path once the event loop runs.
    platform::service<platform::Clipboard>();
    // The controller is the timer's context object, so the call is dropped if the controller is
    // destroyed before the event loop gets to it.
    QTimer::singleShot(0, m_controller.get(), &capture::CaptureController::prepareFullScreen);
    // The screen ruler's measurement and the screen colour picker's colour reach the clipboard
    // and the island's inspector.
    connect(m_area.get(), &capture::AreaCapture::rulerMeasured, this, &CaptureWiring::copyRulerMeasurement);
    m_colorPicker = std::make_unique<capture::ScreenColorPicker>(*m_controller);
    connect(m_colorPicker.get(), &capture::ScreenColorPicker::picked, this,
            [this](const inspection::SampleColor& colour, const platform::ScreenRef& screen) {
                // Without a screen the pick is dropped entirely: it is neither remembered nor
                // shown.
                if (!screen) {
                    return;
                }
                // Remembered even when no island is plugged in to show it.
                m_colors.setLast({colour, inspection::ColorCopyFormat::hex, screen});
                if (IslandPort* island = m_peers.island()) {
                    island->showInspectorColor(colour, screen);
                }
            });
    connect(m_colorPicker.get(), &capture::ScreenColorPicker::failed, this,
            [](const QString& message) { shellAlertRunners().error(message); });
    // A picked window is read from its own pixmap while a compositor keeps one.
    connect(m_area.get(), &capture::AreaCapture::recordRegionChosen, &recording,
            [recording = &recording](const platform::ScreenRef& screen, const QRectF& rect) {
                recording->startRecorder(screen, false, rect);
            });
    m_area->setWindowPixelsReader(
        [](quint32 windowID) { return platform::service<platform::WindowPixmaps>().windowImage(windowID); });
    connect(m_area.get(), &capture::AreaCapture::scrollCaptureRequested, this,
            [this](const capture::CapturedScreen& entry, const QRectF& rect, const QImage& firstFrame,
                   std::optional<bool> windowShadow) {
                // The scrolling session works over this same controller and gets the frame already
                // taken, along with the chosen area.
                m_scrolling.start(*m_controller, entry, rect, firstFrame, windowShadow);
            });

    // A capture in flight is abandoned when the session sleeps or locks, without a word.
    auto& session = platform::service<platform::SessionEvents>();
    connect(&session, &platform::SessionEvents::aboutToSleep, this, &CaptureWiring::abandonForSleep);
    connect(&session, &platform::SessionEvents::screenLocked, this, &CaptureWiring::abandonForSleep);
}

void CaptureWiring::abandonForSleep()
{
    // A scrolling capture finishes with what it has instead (ScrollingControls).
    if (m_scrolling.hasSession()) {
        return;
    }
    // The colour pick and both phases of the timed capture are cancelled through their own objects
    // before the controller's operation is. Their results are ignored, as nothing is announced on
    // this path.
    cancelColorPicking();
    capture::TimedCapture& timed = m_timed->timed();
    timed.cancelTimedStaging(false);
    timed.cancelCountdown(false);
    abandonSelection();
}

bool CaptureWiring::abandonSelection()
{
    // A recording keeps the operation until it ends; it answers these events itself.
    if (!m_controller->busy() || m_recording.hasSession()) {
        return false;
    }
    m_controller->cancelRunningOperation();
    return true;
}

void CaptureWiring::handleDisplayChange()
{
    // The first case that applies wins: a scrolling session is left alone, a timed capture handles
    // the change itself, and only then are a selection and a colour pick abandoned.
    if (m_scrolling.hasSession()) {
        return;
    }
    // A timed capture follows its display when it can, and says why it ended when it cannot.
    capture::TimedCapture& timed = m_timed->timed();
    if (timed.isStaging() || timed.countdownActive()) {
        timed.handleDisplayChange();
        return;
    }
    // A capture between its key and its overlay goes too, without a word.
    const bool selecting = m_area->overlaysOpen();
    // The order of the operands matters. abandonSelection() has to run even when no overlay is
    // open; with the test of selecting first, a capture still on its way to its overlay would
    // carry on with stills of the old display layout. The flag is read beforehand because
    // cancelling can close the overlays.
    if (abandonSelection() && selecting) {
        toastUnderPointer(foundation::localized(QStringLiteral("显示器配置已变化，请重新框选")),
                          QStringLiteral("display"));
    }
    if (cancelColorPicking()) {
        toastUnderPointer(foundation::localized(QStringLiteral("显示器配置已变化，请重新取色")),
                          QStringLiteral("display"));
    }
}

// Here the overlay test comes before the cancel, the reverse of handleDisplayChange(): an
// operation without an open overlay is not touched. The three checks are independent, so more than
// one may end something and show its toast.
void CaptureWiring::handleSpaceChange()
{
    // The stills and windows of a selection or a pick belong to the workspace that was shown; a
    // countdown, a scrolling capture and a recording go on.
    if (m_area->overlaysOpen() && abandonSelection()) {
        toastUnderPointer(foundation::localized(QStringLiteral("已切换桌面空间，请重新框选")),
                          QStringLiteral("macwindow.on.rectangle"));
    }
    if (cancelColorPicking()) {
        toastUnderPointer(foundation::localized(QStringLiteral("已切换桌面空间，请重新取色")),
                          QStringLiteral("eyedropper"));
    }
    // Only staging is cancelled; a countdown that has begun is not tied to the workspace and
    // continues.
    if (m_timed->timed().cancelTimedStaging(false)) {
        toastUnderPointer(foundation::localized(QStringLiteral("已切换桌面空间，已取消定时截图")),
                          QStringLiteral("timer"));
    }
}

void CaptureWiring::toastUnderPointer(const QString& text, const QString& symbol)
{
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    IslandPort* island = m_peers.island();
    // Logged even when nothing can be shown, with a note saying so, so the log still explains why
    // a capture ended.
    qCInfo(lcApp).noquote() << "system event toast:" << text << (screen && island ? "" : "(not shown)");
    if (screen && island) {
        island->showToast(text, symbol, screen);
    }
}

// Defaulted here, where the types behind the unique_ptrs are complete. Destruction runs from the
// colour picker back to the toast, so the controller goes after the objects built on it and before
// its delivery targets.
CaptureWiring::~CaptureWiring() = default;

void CaptureWiring::cancelPendingMenuPresentation()
{
    m_menu.cancelPendingPresentation();
}

void CaptureWiring::dismissPopup()
{
    m_menu.dismiss();
}

void CaptureWiring::showFailureAlert(const QString& message)
{
    qCWarning(lcApp) << "capture failed:" << message;
    shellAlertRunners().error(message);
}

bool CaptureWiring::presentSelectionOverlay(const QList<capture::CapturedScreen>& entries, foundation::CaptureMode mode)
{
    return m_area->presentSelectionOverlay(entries, mode);
}

void CaptureWiring::presentOverlayWindows(const QList<QList<capture::TargetWindow>>& windows)
{
    m_area->presentOverlayWindows(windows);
}

// The check is put off until control is back in the event loop, because the operation may still
// count as busy while it closes its overlays. If it is busy by then, for instance with a new
// capture, the editor stays hidden. The timer is bound to this object and dies with it.
bool CaptureWiring::closeOverlays()
{
    // A capture that ends without a delivery gives the hidden editor back (a delivery closes it).
    QTimer::singleShot(0, this, [this] {
        if (!m_controller->busy()) {
            m_editors.restoreAfterCapture();
        }
    });
    return m_area->closeOverlays();
}

bool CaptureWiring::bringOverlaysForward()
{
    return m_area->overlays().bringForward();
}

void CaptureWiring::releaseKeptMemory()
{
    // The two calls free different things: the controller's own stores and the overlays' spare
    // windows.
    m_controller->releaseKeptMemory();
    m_area->overlays().releaseSpares();
}

bool CaptureWiring::editorWindowVisible() const
{
    return m_editors.editorWindowVisible();
}

void CaptureWiring::orderOutEditorAndComparison()
{
    m_editors.orderOutForCapture();
}

// The picker is the last member to be built, after the controller already has this host, so a
// missing picker has to read as not picking.
bool CaptureWiring::isColorPicking() const
{
    return m_colorPicker && m_colorPicker->isPicking();
}

bool CaptureWiring::cancelColorPicking()
{
    // True only when a pick was really ended, which the event handlers rely on to decide about
    // their toast.
    return m_colorPicker && m_colorPicker->cancel();
}

void CaptureWiring::copyRulerMeasurement(const platform::ScreenRef& screen, double width, double height,
                                         double distance, double scale)
{
    const inspection::ScreenRulerCopy copy = inspection::screenRulerCopyText(width, height, distance);
    auto& clipboard = platform::service<platform::Clipboard>();
    clipboard.clear();
    // The outcome of this write decides the log line, the sound and what the island marks as
    // copied. The measurement itself is shown in either case.
    const bool written = clipboard.write(QStringLiteral("text/plain"), copy.text.toUtf8());
    if (written) {
        qCInfo(lcApp).noquote() << "measurement copied:" << copy.text;
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    } else {
        qCWarning(lcApp) << "measurement not copied: the clipboard refused";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    }
    if (IslandPort* island = m_peers.island()) {
        // A successful copy of a box marks the pixel size, and one without a box marks the
        // diagonal. After a failed write nothing is marked, so the island does not claim a copy
        // that did not happen.
        const auto copied = !written ? std::nullopt
            : copy.box               ? std::optional(island::IslandInspectorCopyTarget::pixelSize)
                                     : std::optional(island::IslandInspectorCopyTarget::diagonal);
        island->showInspectorMeasurement(copied, screen, width, height, distance, scale);
    }
}

capture::TimedCapture& CaptureWiring::timed()
{
    return m_timed->timed();
}

QSet<quint32> CaptureWiring::ownWindowNumbers() const
{
    // Held in a local because begin() and end() must come from the same list; two calls to
    // windowNumbers() would give iterators of two different temporaries.
    const QList<quint32> numbers = m_timed->timed().windowNumbers();
    return QSet<quint32>(numbers.begin(), numbers.end());
}

bool CaptureWiring::cancelTimedStaging()
{
    // Passes true, whereas the cancels made for sleep, lock and workspace changes in this class
    // pass false; keep the two apart when adding a caller.
    return m_timed->timed().cancelTimedStaging(true);
}

bool CaptureWiring::cancelCountdown()
{
    return m_timed->timed().cancelCountdown(true);
}

bool CaptureWiring::requestScrollCancel()
{
    if (!m_scrolling.hasSession()) {
        return false;
    }
    m_scrolling.requestCancel();
    // True says that a session was there and has been asked to cancel, not that it has already
    // ended.
    return true;
}

} // namespace vq::app

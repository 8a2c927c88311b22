#include "capture/CaptureController.h"

#include "foundation/ErrorText.h"
#include "capture/CaptureFlash.h"
#include "capture/CaptureLog.h"
#include "capture/ScreenClearance.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/Pasteboard.h"
#include "foundation/PermissionAlert.h"
#include "foundation/PermissionError.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/Weakly.h"
#include "foundation/ScreenLookup.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/PlatformError.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenFrame.h"
#include "platform/Screens.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace vq::capture {

namespace {

bool isPermissionError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::PlatformError& e) {
        return foundation::isScreenCapturePermissionError(e);
    } catch (...) {
        return false;
    }
}

void playFeedback(foundation::FeedbackEvent event)
{
    foundation::AppFeedback::shared().play(event);
}

// The full-screen capture's PNG is encoded on a pool of its own, its bands too: what the global
// pool holds meanwhile (an earlier capture's shelf write and thumbnail, the shelf's imports, the
// raster engine's fills) must not queue ahead of the bands of the PNG that a paste waits for.
Q_GLOBAL_STATIC(QThreadPool, capturePNGPool)

} // namespace

CaptureController::CaptureController(CaptureHost& host, DeliveryTargets targets, QObject* parent)
    : QObject(parent), m_host(host), m_targets(targets), m_flash(std::make_unique<CaptureFlash>()),
      m_clearance(std::make_unique<ScreenClearance>())
{
    m_offMain = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    m_encodeRunner = [](std::function<void()> job) { capturePNGPool()->start(std::move(job)); };
}

CaptureController::~CaptureController() = default;

bool CaptureController::operationHolds(const QUuid& operation) const
{
    return m_busy && !m_cancelled && m_operationID == operation;
}

// Unless the operation still holds: a cancelled one is ended here, a newer one is left alone.
bool CaptureController::checkOperation(const QUuid& operation, bool restoreCursor)
{
    if (operationHolds(operation)) {
        return true;
    }
    if (m_cancelled) {
        if (restoreCursor) {
            m_host.restoreArrowCursorIfCrosshair();
        }
        endCaptureOperation();
    }
    return false;
}

OwnWindowRule CaptureController::ownWindowRule() const
{
    OwnWindowRule rule;
    rule.processID = QCoreApplication::applicationPid();
    rule.onlyListed = m_host.isAboutOrFeedbackVisible();
    rule.listed = m_host.ownWindowNumbers();
    return rule;
}

ScreenLayout CaptureController::currentLayout() const
{
    ScreenLayout layout;
    layout.screens = platform::service<platform::Screens>().screens();
    layout.primaryHeight = foundation::primaryScreenHeight(900.0);
    return layout;
}

void CaptureController::startCapture(const foundation::CaptureRequest& request)
{
    const foundation::CaptureMode mode = request.kind;
    if (request.delay > 0 || request.quiet) {
        qCWarning(lcCapture) << "a delayed capture belongs to the timed capture; request ignored";
        return;
    }
    if (m_busy || m_host.isColorPicking()) {
        return;
    }
    if (!ensureCapturePermission()) {
        return;
    }
    m_host.rememberFrontmostApplication();
    const bool aboutOrFeedback = m_host.isAboutOrFeedbackVisible();
    auto operation = std::make_shared<QUuid>();
    // Asked before the program's windows go: once they have, the X server is busy repainting
    // where they were, and the pointer's answer waited a millisecond behind that.
    const platform::ScreenRef fullScreen =
        mode == foundation::CaptureMode::full ? fullScreenTarget() : platform::ScreenRef();
    if (fullScreen && m_targets.shelf && m_targets.shelf->isShelfEnabled()) {
        // The picture's claim of the clipboard comes once the windows are off the screen; the
        // server's time for it is had meanwhile.
        platform::service<platform::Clipboard>().prepareClaim();
    }
    clearScreen([this, aboutOrFeedback, operation] { *operation = beginOperation(aboutOrFeedback); },
                [this, mode, operation, fullScreen] { runCaptureTask(mode, *operation, fullScreen); },
                [this, operation](std::exception_ptr error) {
                    if (checkOperation(*operation, true)) {
                        handleCaptureFailure(error);
                    }
                });
}

void CaptureController::clearScreen(const std::function<void()>& hide, std::function<void()> proceed,
                                    std::function<void(std::exception_ptr)> refused)
{
    // The clearance is the controller's own: its wait goes with it.
    std::function<void()> go = std::move(proceed);
    std::function<void()> stop = [this, refused = std::move(refused)] {
        pictureTaken();
        if (refused) {
            refused(std::make_exception_ptr(foundation::PirkError(foundation::localized(
                QStringLiteral("窗口管理器没有及时收起 Vorquell 的窗口，为免把它们拍进去，这次没有截图。")))));
        }
    };
    const bool waits = m_clearance->clear(
        [this, &hide] {
            if (hide) {
                hide();
            }
            m_host.cancelPendingMenuPresentation();
            m_host.dismissPopup();
            // The shelf's manage menu and a card's menu too.
            skin::PirkPopup::dismissOpenPopups();
            if (m_targets.toast) {
                m_targets.toast->hideForCapture();
            }
            m_flash->dismiss();
            if (m_targets.island && !m_islandHeld) {
                m_islandHeld = true;
                m_targets.island->setHiddenForCapture(true);
            }
        },
        go, stop);
    if (!waits) {
        platform::service<platform::Clock>().after(0.0, foundation::weakly(*this, [go](CaptureController&) { go(); }));
    }
}

void CaptureController::pictureTaken()
{
    if (m_islandHeld) {
        m_islandHeld = false;
        if (m_targets.island) {
            m_targets.island->setHiddenForCapture(false);
        }
    }
}

platform::ScreenRef CaptureController::fullScreenTarget()
{
    // One display is the picture wherever the pointer is: nothing to ask the X server.
    platform::Screens& screens = platform::service<platform::Screens>();
    const QList<platform::ScreenRef> all = screens.screens();
    if (all.size() == 1) {
        return all.first();
    }
    return foundation::screenContaining(screens.mouseLocation());
}

void CaptureController::runCaptureTask(foundation::CaptureMode mode, const QUuid& operation,
                                       const platform::ScreenRef& fullScreen)
{
    if (!checkOperation(operation, true)) {
        return;
    }
    const OwnWindowRule rule = ownWindowRule();
    auto capture = &platform::service<platform::ScreenCapture>();
    const bool composited = platform::service<platform::Compositing>().running();
    // A result that arrives for an operation that has moved on is dropped; its failure too.
    auto failed = [this, operation](std::exception_ptr error) {
        if (checkOperation(operation, true)) {
            handleCaptureFailure(error);
        } else {
            qCInfo(lcCapture) << "dropped the failure of a finished capture:" << foundation::errorText(error);
        }
    };
    if (mode == foundation::CaptureMode::full) {
        const platform::ScreenRef& screen = fullScreen;
        if (!screen) {
            endCaptureOperation();
            return;
        }
        // The worker that took the picture encodes it at once and puts it on the clipboard itself:
        // neither waits for the main thread to take the picture in and show the marquee. Only a
        // delivery to the shelf writes the clipboard; the editor copies by itself.
        const bool toClipboard = m_targets.shelf && m_targets.shelf->isShelfEnabled();
        auto png =
            std::make_shared<CapturePNGHandOff>(toClipboard ? platform::sharedService<platform::Clipboard>() : nullptr);
        m_pngHandOff = png;
        m_pendingEffect = PendingEffect{operation, screen};
        // The encoding's end reaches the main thread as the picture does, and nothing once the
        // controller is gone; with it comes the picture's own image.
        auto encoded = promiseTo<QImage>(this, [png](QImage picture) { png->finish(std::move(picture)); });
        auto handed = promiseTo<bool>(this, [this, operation](bool) { showCaptureEffect(operation); });
        const OffMainRunner runner = m_encodeRunner;
        offMain<bool>(
            [capture, screen, rule, composited, png, runner, encoded, handed] {
                std::shared_ptr<platform::ScreenFrame> frame = captureScreenFrame(*capture, *screen, rule, composited);
                qCDebug(lcCapture) << "full-screen picture read";
                // The clipboard is ours from the picture on: a paste waits for the PNG rather
                // than getting what was copied before the key.
                png->claim();
                qCDebug(lcCapture) << "full-screen clipboard claimed";
                runner([frame, png, encoded, handed] {
                    // The PNG is made from the screen's memory itself, and the picture's own image
                    // copied out after it: a paste waits for neither the copy nor its pass over
                    // the frame. The encoder takes RGB32 words as RGB and reads no top byte.
                    const QImage colours(frame->pixels(), frame->size().width(), frame->size().height(),
                                         frame->stride(), QImage::Format_RGB32);
                    std::optional<QByteArray> encoding;
                    try {
                        encoding = foundation::pngData(colours, capturePNGPool());
                    } catch (const std::exception& e) {
                        qCWarning(lcCapture) << "PNG encoding failed, delivery encodes again:" << e.what();
                    }
                    qCDebug(lcCapture) << "full-screen PNG made";
                    png->encoded(std::move(encoding));
                    qCDebug(lcCapture) << "full-screen PNG handed to the clipboard";
                    handed->addResult(true);
                    handed->finish();
                    // On this thread alone: the pool's threads would take the cores from the
                    // clipboard's reader, which is fetching the PNG now.
                    encoded->addResult(frame->image(platform::OpaqueCopyThreads::callerOnly));
                    encoded->finish();
                });
                return true;
            },
            [this, screen, operation, failed, png](bool, std::exception_ptr error) {
                pictureTaken();
                if (error) {
                    failed(error);
                } else {
                    finishFullScreenCapture(screen, operation, png);
                }
            });
        return;
    }
    const ScreenLayout layout = currentLayout();
    // The overlay shows the pictures as soon as they are read; the windows it can pick follow.
    offMain<QList<CapturedScreen>>(
        [capture, layout, rule] {
            qCDebug(lcCapture) << "snapshot started";
            QList<CapturedScreen> entries = loadCapturePictures(*capture, layout, rule);
            for (CapturedScreen& entry : entries) {
                entry.windowsFollow = true;
            }
            qCDebug(lcCapture) << "snapshot taken of" << entries.size() << "display(s)";
            return entries;
        },
        [this, mode, operation, failed, layout, rule](QList<CapturedScreen> entries, std::exception_ptr error) {
            pictureTaken();
            if (error) {
                failed(error);
                return;
            }
            if (!checkOperation(operation, true)) {
                return;
            }
            if (!m_host.presentSelectionOverlay(entries, mode)) {
                qCWarning(lcCapture) << "no selection overlay to show; capture ended";
                endCaptureOperation();
                return;
            }
            m_listOverlayWindows = [this, entries, layout, rule, operation] {
                listOverlayWindows(entries, layout, rule, operation);
            };
        });
}

void CaptureController::overlayShown()
{
    if (auto list = std::exchange(m_listOverlayWindows, nullptr)) {
        list();
    }
}

void CaptureController::listOverlayWindows(QList<CapturedScreen> entries, const ScreenLayout& layout,
                                           const OwnWindowRule& rule, const QUuid& operation)
{
    for (CapturedScreen& entry : entries) {
        entry.image = QImage(); // only the displays are read
    }
    auto capture = &platform::service<platform::ScreenCapture>();
    const qsizetype count = entries.size();
    m_windowListing.request_stop();
    m_windowListing = std::stop_source();
    offMain<QList<QList<TargetWindow>>>(
        [capture, layout, rule, entries, stop = m_windowListing.get_token()] {
            return listTargetWindows(*capture, layout, rule, entries, stop);
        },
        [this, operation, count](QList<QList<TargetWindow>> windows, std::exception_ptr error) {
            if (!operationHolds(operation)) {
                qCDebug(lcCapture) << "the windows of a finished capture dropped";
                return;
            }
            if (error) {
                // The overlay goes on without window picking rather than wait for it.
                qCWarning(lcCapture) << "the windows on the screen could not be listed:"
                                     << foundation::errorText(error);
                windows = QList<QList<TargetWindow>>(count);
            }
            qCDebug(lcCapture) << "overlay windows listed";
            m_host.presentOverlayWindows(windows);
        });
}

void CaptureController::prepareFullScreen()
{
    QSize pixels;
    if (const platform::ScreenRef screen =
            foundation::screenContaining(platform::service<platform::Screens>().mouseLocation())) {
        m_flash->prepareMarquee(screen);
        pixels = (screen->frame.size() * screen->backingScaleFactor).toSize();
    }
    m_offMain([capture = platform::sharedService<platform::ScreenCapture>(), pixels] {
        capture->prepare();
        if (!pixels.isEmpty()) {
            QImage blank(pixels, QImage::Format_RGB32);
            blank.fill(Qt::black);
            try {
                foundation::pngData(blank, capturePNGPool());
            } catch (const std::exception& e) {
                qCWarning(lcCapture) << "the PNG encoder's warm-up failed:" << e.what();
            }
        }
        qCInfo(lcCapture) << "full-screen capture ready";
    });
}

void CaptureController::releaseKeptMemory()
{
    m_flash->releaseIdlePanels();
    m_offMain([capture = platform::sharedService<platform::ScreenCapture>()] {
        capture->relinquish();
        foundation::relieveMallocPressure();
    });
}

void CaptureController::forgetIslandCapture(const QUuid& id)
{
    if (m_lastIslandCapture && m_lastIslandCapture->id == id) {
        m_lastIslandCapture.reset();
    }
}

bool CaptureController::voidPNGHandOff()
{
    if (m_pngHandOff && !m_pngHandOff->voidHandOff()) {
        qCInfo(lcCapture) << "the capture is already on the clipboard; it is delivered";
        return false;
    }
    m_pngHandOff.reset();
    return true;
}

void CaptureController::endCaptureOperation()
{
    m_clearance->cancel();
    m_listOverlayWindows = nullptr;
    m_windowListing.request_stop();
    m_pendingEffect.reset();
    pictureTaken();
    voidPNGHandOff();
    m_busy = false;
    if (m_targets.shelf) {
        m_targets.shelf->endSuspension();
    }
}

void CaptureController::cancelRunningOperation()
{
    if (!voidPNGHandOff()) {
        return;
    }
    m_cancelled = true;
    m_operationID = QUuid::createUuid();
    m_host.closeOverlays();
    endCaptureOperation();
}

bool CaptureController::ensureCapturePermission()
{
    auto& capture = platform::service<platform::ScreenCapture>();
    if (capture.hasPermission()) {
        return true;
    }
    capture.requestPermission();
    foundation::showPermissionAlert(
        foundation::localized(QStringLiteral("需要屏幕录制权限")),
        foundation::localized(QStringLiteral(
            "请在「系统设置 → 隐私与安全 → 录屏与系统录音」允许 Vorquell，然后退出并重新打开 Vorquell。")),
        QString());
    return false;
}

QUuid CaptureController::beginOperation(bool keepWindows)
{
    m_busy = true;
    m_cancelled = false;
    m_operationID = QUuid::createUuid();
    m_sinceStart.start();
    m_host.cancelPendingMenuPresentation();
    m_host.dismissPopup();
    m_lastAnchor.reset();
    if (!keepWindows) {
        m_host.orderOutEditorAndComparison();
        if (m_targets.shelf) {
            m_targets.shelf->suspend();
        }
    }
    return m_operationID;
}

void CaptureController::stop()
{
    if (m_host.cancelTimedStaging() || m_host.cancelCountdown()) {
        return;
    }
    if (m_host.requestScrollCancel()) {
        m_cancelled = true;
        return;
    }
    if (m_host.finishRecorderInSetup() || m_host.cancelColorPicking()) {
        return;
    }
    if (!voidPNGHandOff()) {
        return;
    }
    m_cancelled = true;
    m_operationID = QUuid::createUuid();
    if (m_host.closeOverlays()) {
        endCaptureOperation();
    }
}

void CaptureController::handleCaptureFailure(const std::exception_ptr& error)
{
    m_host.restoreArrowCursorIfCrosshair();
    endCaptureOperation();
    if (isPermissionError(error)) {
        foundation::showPermissionAlert(
            foundation::localized(QStringLiteral("需要重新允许屏幕录制权限")),
            foundation::localized(
                QStringLiteral("系统刚刚停用或重置了 Vorquell 的屏幕录制权限（macOS 会定期重新确认）。请在「系统设置 → "
                               "隐私与安全 → 录屏与系统录音」重新开启，必要时重启 Vorquell。")),
            QString());
        return;
    }
    const QString message = foundation::localized(QStringLiteral("截图失败：{0}"), {foundation::errorText(error)});
    qCWarning(lcCapture) << "capture failed:" << message;
    playFeedback(foundation::FeedbackEvent::failure);
    m_host.showFailureAlert(message);
}

void CaptureController::finishFullScreenCapture(const platform::ScreenRef& screen, const QUuid& operation,
                                                std::shared_ptr<CapturePNGHandOff> png)
{
    if (!checkOperation(operation, false)) {
        return;
    }
    qCDebug(lcCapture) << "full-screen picture taken after" << m_sinceStart.elapsed() << "ms";
    m_lastAnchor = screen->frame;
    if (m_pendingEffect) {
        platform::service<platform::Clock>().after(
            kEffectWaitForPNG,
            foundation::weakly(*this, [operation](CaptureController& c) { c.showCaptureEffect(operation); }));
    }
    // The hand-off is the running capture's; its end arrives through the controller's own watcher.
    png->whenFinished([this, operation, handOff = png.get()](CapturePNGHandOff::Outcome outcome) {
        if (m_pngHandOff.get() == handOff) {
            m_pngHandOff.reset();
        }
        if (!checkOperation(operation, false)) {
            return;
        }
        showCaptureEffect(operation); // before the rest of the delivery
        qCDebug(lcCapture) << "full-screen PNG encoded after" << m_sinceStart.elapsed() << "ms";
        const QImage& image = outcome.picture;
        CaptureDelivery delivery;
        delivery.image = image;
        delivery.caption = foundation::localized(QStringLiteral("全屏截图 {0} × {1}"), {image.width(), image.height()});
        delivery.encodedPNG = std::move(outcome.png);
        delivery.onPasteboard = outcome.onClipboard;
        delivery.soundAlreadyPlayed = true;
        deliverCapture(delivery);
    });
}

void CaptureController::showCaptureEffect(const QUuid& operation)
{
    if (!m_pendingEffect || m_pendingEffect->operation != operation) {
        return;
    }
    const platform::ScreenRef screen = std::exchange(m_pendingEffect, std::nullopt)->screen;
    m_flash->flashFullScreenMarquee(screen);
    playFeedback(foundation::FeedbackEvent::capture);
}

QImage CaptureController::islandThumbnail(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (square.isNull()) {
        square = image;
    }
    QImage thumbnail;
    if (!square.isNull()) {
        thumbnail = square.width() > 96 || square.height() > 96
            ? square.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : square;
    }
    if (thumbnail.isNull()) {
        thumbnail = QImage(48, 48, QImage::Format_ARGB32_Premultiplied);
        thumbnail.fill(Qt::transparent);
    }
    // Shown 48 x 48 points whatever its pixel size.
    thumbnail.setDevicePixelRatio(thumbnail.width() / 48.0);
    return thumbnail;
}

void CaptureController::openEditorForDelivery(const CaptureDelivery& delivery, const QString& status, bool copies,
                                              int tone)
{
    if (!m_targets.editor) {
        // No editor in this build yet: keep the picture on the clipboard so it is not lost.
        qCWarning(lcCapture) << "no editor to show the capture; copied it to the clipboard instead";
        try {
            foundation::copyPNGToPasteboard(delivery.image, delivery.encodedPNG);
        } catch (const std::exception& e) {
            qCWarning(lcCapture) << "clipboard write failed:" << e.what();
        }
        return;
    }
    EditorOpenRequest request;
    request.image = delivery.image;
    request.statusText = status;
    request.anchor = m_lastAnchor;
    request.copiesToPasteboard = copies;
    request.badgeTone = tone;
    m_targets.editor->openEditor(request);
}

void CaptureController::keepCaptureTheShelfRefused(const CaptureDelivery& delivery, bool pasteboardFailed,
                                                   const std::optional<QRectF>& anchor)
{
    const QString status = foundation::localized(QStringLiteral("展示架暂存失败，图片已在预览中保留，可手动保存"));
    if (m_targets.editor) {
        // The editor keeps the picture and copies it itself when the clipboard refused it.
        openEditorForDelivery(delivery, status, pasteboardFailed, 3);
        if (!delivery.soundAlreadyPlayed) {
            playFeedback(foundation::FeedbackEvent::capture);
        }
        return;
    }
    // Without an editor the clipboard is where the picture stays; the user must know that the
    // shelf does not hold it.
    if (pasteboardFailed) {
        try {
            foundation::copyPNGToPasteboard(delivery.image, delivery.encodedPNG);
        } catch (const std::exception& e) {
            qCWarning(lcCapture) << "clipboard write failed again:" << e.what();
        }
    }
    qCInfo(lcCapture) << "told the user the shelf refused the capture";
    if (m_targets.toast) {
        m_targets.toast->show(status, 2.6, anchor);
    }
    playFeedback(foundation::FeedbackEvent::failure);
}

void CaptureController::deliverCapture(const CaptureDelivery& delivery)
{
    m_busy = false;
    if (m_targets.editor && m_targets.editor->hasOpenEditor()) {
        m_targets.editor->closeEditor();
    }
    if (m_targets.island) {
        m_targets.island->clearEmptyShelf();
    }
    CaptureShelf* shelf = m_targets.shelf;
    if (shelf) {
        shelf->endSuspension();
    }
    if (!shelf || !shelf->isShelfEnabled()) {
        openEditorForDelivery(delivery, delivery.caption, true, 2);
        if (!delivery.soundAlreadyPlayed) {
            playFeedback(foundation::FeedbackEvent::capture);
        }
        return;
    }

    std::optional<QByteArray> png = delivery.encodedPNG;
    if (!png) {
        try {
            png = foundation::pngData(delivery.image);
        } catch (const std::exception& e) {
            qCInfo(lcCapture) << "PNG encoding failed; the clipboard and the shelf encode again:" << e.what();
        }
    }
    if (!delivery.soundAlreadyPlayed) {
        playFeedback(foundation::FeedbackEvent::capture);
    }
    bool pasteboardFailed = false;
    if (delivery.onPasteboard) {
        foundation::noteCapturePNGOnPasteboard();
    } else {
        try {
            foundation::copyCapturePNGToPasteboard(delivery.image, png);
        } catch (const std::exception& e) {
            qCWarning(lcCapture) << "clipboard write failed:" << e.what();
            pasteboardFailed = true;
        }
    }
    // Only a capture operation starts the clock; an opened image reaches here without one,
    // and each operation logs its time once.
    if (m_sinceStart.isValid()) {
        qCDebug(lcCapture) << "capture on the clipboard after" << m_sinceStart.elapsed() << "ms";
        m_sinceStart.invalidate();
    }
    if (shelf->isPaused()) {
        shelf->unpause();
    }

    // The shelf writes the capture away from the main thread, so the clipboard's reader is
    // answered at once; the toast waits until the shelf has kept it.
    const std::optional<QRectF> anchor = m_lastAnchor;
    shelf->acceptCapture(
        delivery.image, png, delivery.quiet,
        foundation::weakly(*this,
                           [delivery, png, pasteboardFailed, anchor](CaptureController& controller,
                                                                     const shelf::CaptureArrivalOutcome& outcome) {
                               if (!outcome.kept) {
                                   CaptureDelivery refused = delivery;
                                   refused.encodedPNG = png;
                                   controller.keepCaptureTheShelfRefused(refused, pasteboardFailed, anchor);
                                   return;
                               }
                               controller.announceStored(delivery, outcome, pasteboardFailed, anchor);
                           }));
}

void CaptureController::announceStored(const CaptureDelivery& delivery, const shelf::CaptureArrivalOutcome& outcome,
                                       bool pasteboardFailed, const std::optional<QRectF>& anchor)
{
    const platform::ScreenRef anchorScreen = foundation::screenForRect(anchor);
    const bool quiet = delivery.quiet;
    const QUuid& id = outcome.id;
    const qint64 evicted = outcome.evicted;
    if (quiet && anchorScreen && m_targets.island) {
        if (m_targets.shelf) {
            m_targets.shelf->quietForIsland();
        }
        m_lastIslandCapture = IslandCapture{id, delivery.image, anchorScreen};
        const QString title = pasteboardFailed ? foundation::localized(QStringLiteral("已暂存"))
                                               : foundation::localized(QStringLiteral("已复制"));
        m_targets.island->confirmTimedCapture(id, islandThumbnail(delivery.image), title, anchorScreen);
        // The shelf stays up out of the island's way: its word about being full comes as a toast.
        if (m_targets.toast && !outcome.capacityNotice.isEmpty()) {
            m_targets.toast->show(outcome.capacityNotice, evicted > 0 ? 2.6 : 2.4, anchor);
        }
    } else if (m_targets.toast) {
        if (evicted > 0) {
            QString text;
            if (delivery.toastText) {
                text = *delivery.toastText + QStringLiteral(" · ")
                    + foundation::localized(QStringLiteral("挂架已满，最早 1 项已被顶掉"));
            } else if (pasteboardFailed) {
                text = foundation::localized(QStringLiteral("已截图并暂存 · 挂架已满，最早 1 项已被顶掉"));
            } else {
                text = foundation::localized(QStringLiteral("已截图，可直接粘贴 · 挂架已满，最早 1 项已被顶掉"));
            }
            m_targets.toast->show(text, 2.6, anchor);
        } else {
            QString text;
            if (delivery.toastText) {
                text = *delivery.toastText;
            } else if (pasteboardFailed) {
                text = foundation::localized(QStringLiteral("已截图并暂存，复制失败，请单击胶片重试"));
            } else {
                text = foundation::localized(QStringLiteral("已截图，可直接粘贴到输入框"));
            }
            m_targets.toast->show(text, 1.5, anchor);
        }
    }
    m_host.activatePreviousApplication();
}

} // namespace vq::capture

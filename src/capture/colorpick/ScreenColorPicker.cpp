/*
 * Lets the user pick a colour from frozen stills of the displays and copies its hex text. Control
 * runs from begin through the clearing of the screen, freeze on a worker and show, which covers
 * each display with a view and takes the input grabs. The event filter then drives the loupe and
 * ends the pick through finish. Every way out passes through end, which changes m_operation, so a
 * callback that still carries the old id finds itself stale and does nothing to a newer pick.
 */
#include "capture/colorpick/ScreenColorPicker.h"

#include "foundation/ErrorText.h"
#include "capture/CaptureController.h"
#include "capture/CaptureLog.h"
#include "capture/DisplayCapture.h"
#include "capture/colorpick/ScreenColorView.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "inspection/PixelSampler.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/PlatformError.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace vq::capture {

namespace {

// Retries have no limit; the warning comes once, after about a second (50 * 0.02 s).
constexpr double kGrabRetry = 0.02;
constexpr int kGrabAttemptsLogged = 50;

} // namespace

// What the worker hands back to the main thread. Entry i belongs to sampler i, so both lists have
// to be filled in step.
struct ScreenColorPicker::Frozen {
    QList<CapturedScreen> entries;
    QList<std::shared_ptr<const inspection::PixelSampler>> samplers;
};

ScreenColorPicker::ScreenColorPicker(CaptureController& controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
}

ScreenColorPicker::~ScreenColorPicker()
{
    // Releases the grabs and hides the views, which would otherwise outlast a picker destroyed in
    // mid-pick.
    end();
}

QList<ScreenColorView*> ScreenColorPicker::views() const
{
    QList<ScreenColorView*> list;
    for (const Window& w : m_windows) {
        if (w.view) {
            list.append(w.view);
        }
    }
    return list;
}

void ScreenColorPicker::begin()
{
    if (m_picking || m_controller.busy()) {
        return;
    }
    if (!m_controller.ensureCapturePermission()) {
        return;
    }
    // Set before the screen is cleared, so a second begin during the wait returns at once and
    // cancel already works.
    m_picking = true;
    m_operation = QUuid::createUuid();
    qCInfo(lcCapture) << "colour picking started";
    const QUuid operation = m_operation;
    m_controller.clearScreen(
        nullptr, foundation::weakly(*this, [operation](ScreenColorPicker& picker) { picker.freeze(operation); }),
        foundation::weakly(*this, [operation](ScreenColorPicker& picker, std::exception_ptr error) {
            // A refusal may arrive after the pick was cancelled or another begun; it must not end
            // the newer one or report a failure for the old.
            if (picker.m_picking && operation == picker.m_operation) {
                picker.fail(error);
            }
        }));
}

void ScreenColorPicker::fail(const std::exception_ptr& error)
{
    const QString message = foundation::localized(QStringLiteral("吸色失败：{0}"), {foundation::errorText(error)});
    qCWarning(lcCapture).noquote() << message;
    // The pick is over before the signal goes out, so a slot may call begin again without being
    // turned away by m_picking.
    end();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    Q_EMIT failed(message);
}

void ScreenColorPicker::freeze(const QUuid& operation)
{
    if (!m_picking || operation != m_operation) {
        return;
    }
    // Rule and layout are read here, on the calling thread, and copied into the worker's lambda,
    // which touches neither the picker nor the controller.
    const OwnWindowRule rule = m_controller.ownWindowRule();
    const ScreenLayout layout = m_controller.currentLayout();
    auto capture = platform::sharedService<platform::ScreenCapture>();
    m_controller.offMain<std::shared_ptr<Frozen>>(
        [capture, layout, rule] {
            auto frozen = std::make_shared<Frozen>();
            frozen->entries = loadCaptureTargets(*capture, layout, false, rule);
            for (const CapturedScreen& entry : frozen->entries) {
                // Samplers are built on the worker too, so preparing large stills does not hold up
                // the main thread.
                frozen->samplers.append(
                    std::make_shared<const inspection::PixelSampler>(inspection::PixelSampler::fromImage(entry.image)));
            }
            return frozen;
        },
        foundation::weakly(
            *this, [operation](ScreenColorPicker& picker, std::shared_ptr<Frozen> frozen, std::exception_ptr error) {
                // Told before the stale check, so the controller hears of it for a cancelled or
                // failed pick as well.
                picker.m_controller.pictureTaken();
                if (!picker.m_picking || operation != picker.m_operation) {
                    qCInfo(lcCapture) << "dropped the stills of an ended colour pick";
                    return;
                }
                if (error) {
                    picker.fail(error);
                    return;
                }
                picker.show(frozen->entries, frozen->samplers);
            }));
}

void ScreenColorPicker::show(const QList<CapturedScreen>& entries,
                             const QList<std::shared_ptr<const inspection::PixelSampler>>& samplers)
{
    const QPoint mouse = QCursor::pos();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const CapturedScreen& entry = entries[i];
        // A still without a screen gets no view, so an index into m_windows need not match one
        // into entries.
        if (!entry.screen) {
            continue;
        }
        const QRect geometry = entry.screen->qscreen ? entry.screen->qscreen->geometry() : entry.screen->frame.toRect();
        auto* view = new ScreenColorView(samplers.value(i), entry.image, QSizeF(geometry.size()));
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                             | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
        view->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 屏幕吸色")));
        // Closing must not delete a view: end disposes of it with deleteLater.
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->setGeometry(geometry);
        if (entry.screen->qscreen) {
            // windowHandle is null until the native window exists, and setScreen needs it. The
            // geometry is set again afterwards so that the view covers the chosen screen.
            view->createWinId();
            view->windowHandle()->setScreen(entry.screen->qscreen);
            view->setGeometry(geometry);
        }
        view->installEventFilter(this);
        m_windows.append({view, geometry, entry.screen});
        view->show();
        view->raise();
    }
    // No display could be covered: the pick ends quietly, without the failed signal.
    if (m_windows.isEmpty()) {
        end();
        return;
    }
    // The loupe shows at once on the display under the pointer, without a move.
    pointerAt(QPointF(mouse));
    m_grabbed = false;
    grabInput(0);
    qCInfo(lcCapture) << "colour picker shown on" << m_windows.size() << "display(s)";
}

int ScreenColorPicker::viewAt(QPointF global) const
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        // Left plus width is used because QRect::right() is one less: on a display 1920 wide at 0,
        // x = 1919.5 is inside and 1920 belongs to its neighbour.
        const QRect& g = m_windows[i].geometry;
        if (global.x() >= g.left() && global.y() >= g.top() && global.x() < g.left() + g.width()
            && global.y() < g.top() + g.height()) {
            return int(i);
        }
    }
    return -1;
}

void ScreenColorPicker::pointerAt(QPointF global)
{
    const int at = viewAt(global);
    // Visits the other views as well, so the loupe left on a display the pointer has quit is
    // hidden.
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        ScreenColorView* view = m_windows[i].view;
        if (!view) {
            continue;
        }
        if (i == at) {
            view->updateLoupe(global - QPointF(m_windows[i].geometry.topLeft()));
        } else {
            view->hideLoupe();
        }
    }
}

// The window manager and other programs must not see the picker's clicks and keys: the view under
// the pointer takes both grabs once it is mapped (tried again until it is).
void ScreenColorPicker::grabInput(int attempt)
{
    if (m_windows.isEmpty() || m_grabbed) {
        return;
    }
    // With the pointer outside all the views, the first one takes the grabs; the list is not empty
    // here.
    const int at = std::max(viewAt(QPointF(QCursor::pos())), 0);
    ScreenColorView* view = m_windows[at].view;
    QWindow* window = view ? view->windowHandle() : nullptr;
    const bool keyboard = window && window->setKeyboardGrabEnabled(true);
    const bool pointer = window && window->setMouseGrabEnabled(true);
    if (keyboard && pointer) {
        m_grabbed = true;
        view->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        qCDebug(lcCapture) << "colour picker has the keyboard and the pointer, at try" << attempt + 1;
        return;
    }
    if (attempt == kGrabAttemptsLogged) {
        qCWarning(lcCapture) << "the colour picker could not grab the keyboard and pointer yet; trying on";
    }
    // Half a grab is given back before the wait, so the next try, perhaps on another view, starts
    // with neither.
    if (window) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
    const QUuid operation = m_operation;
    platform::service<platform::Clock>().after(
        kGrabRetry, foundation::weakly(*this, [operation, attempt](ScreenColorPicker& picker) {
            // A retry left over from an ended pick stops here and does not run beside the new
            // pick's own chain.
            if (picker.m_picking && picker.m_operation == operation) {
                picker.grabInput(attempt + 1);
            }
        }));
}

bool ScreenColorPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Events that reach a view outside a pick are handled as usual.
    if (!m_picking || !qobject_cast<ScreenColorView*>(watched)) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        pointerAt(static_cast<QMouseEvent*>(event)->globalPosition());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            qCInfo(lcCapture) << "colour picking cancelled";
            finish(std::nullopt);
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            // Brings the selection up to the click's own position, as the press may come without a
            // move before it.
            pointerAt(mouse->globalPosition());
            const int at = viewAt(mouse->globalPosition());
            // A click where no colour can be read does nothing.
            if (at >= 0 && m_windows[at].view && m_windows[at].view->selected()) {
                finish(m_windows[at].view->selected());
            }
        }
        // Other buttons are swallowed too and change nothing.
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            qCInfo(lcCapture) << "colour picking cancelled";
            finish(std::nullopt);
        }
        // All keys are consumed; only Escape acts.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenColorPicker::finish(std::optional<inspection::SampleColor> colour)
{
    const QPoint mouse = QCursor::pos();
    const int at = viewAt(QPointF(mouse));
    // Looked up before end, which empties m_windows. The colour is taken by value for a similar
    // reason: it came from a view that end resets.
    const platform::ScreenRef screen = at >= 0 ? m_windows[at].screen : nullptr;
    end();
    // No colour means a cancel: the clipboard is left untouched and no signal is sent.
    if (!colour) {
        return;
    }
    const QString text = colour->hexString();
    auto& clipboard = platform::service<platform::Clipboard>();
    clipboard.clear();
    // The picked signal and the copy sound follow only a successful write.
    if (!clipboard.write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcCapture) << "picked colour not copied: the clipboard refused";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    qCInfo(lcCapture).noquote() << "colour picked" << text;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    Q_EMIT picked(*colour, screen);
}

bool ScreenColorPicker::cancel()
{
    // False tells the caller that there was no pick to cancel.
    if (!m_picking) {
        return false;
    }
    qCInfo(lcCapture) << "colour picking cancelled";
    end();
    return true;
}

void ScreenColorPicker::end()
{
    // A fresh id makes pending clear, freeze and grab callbacks stale, even if another pick starts
    // at once.
    m_operation = QUuid::createUuid();
    m_picking = false;
    m_grabbed = false;
    // The list is emptied before the loop, so a call that comes back in while views are being
    // hidden finds no windows to handle twice.
    for (const Window& w : std::exchange(m_windows, {})) {
        if (!w.view) {
            continue;
        }
        if (QWindow* window = w.view->windowHandle()) {
            window->setKeyboardGrabEnabled(false);
            window->setMouseGrabEnabled(false);
        }
        w.view->removeEventFilter(this);
        w.view->reset();
        w.view->hide();
        // Deferred, because end can run inside the event filter while this view's own event is
        // still being delivered.
        w.view->deleteLater();
    }
}

} // namespace vq::capture

#include "capture/selection/SelectionOverlays.h"

#include "capture/CaptureLog.h"
#include "capture/selection/SelectionView.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/AccessibleElements.h"
#include "platform/Clock.h"
#include "platform/ScreenInfo.h"
#include "platform/Screens.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vq::capture {

namespace {

constexpr double kGrabRetry = 0.02;
constexpr double kFirstGrab = 0.1;
// Said in the log once; the grab is tried for as long as the overlay is up (a hot key held down
// keeps the keyboard grabbed by the hot-key connection until it is released).
constexpr int kGrabAttempts = 50;
// Windows later than this are said in the log (a listing stuck behind a busy server); the input
// that needs them waits on.
constexpr double kWindowsWait = 1.0;

std::optional<OverlayKey> overlayKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        return OverlayKey::escape;
    case Qt::Key_Return:
        return OverlayKey::returnKey;
    case Qt::Key_Enter:
        return OverlayKey::keypadEnter;
    case Qt::Key_Space:
        return OverlayKey::space;
    case Qt::Key_Left:
        return OverlayKey::left;
    case Qt::Key_Right:
        return OverlayKey::right;
    case Qt::Key_Down:
        return OverlayKey::down;
    case Qt::Key_Up:
        return OverlayKey::up;
    case Qt::Key_C:
        return OverlayKey::c;
    default:
        return std::nullopt;
    }
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

// Started with options (a showcase, a test of the program's own): other applications are
// left alone.
bool launchedWithOptions()
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    return std::any_of(arguments.cbegin(), arguments.cend(),
                       [](const QString& argument) { return argument.startsWith(QLatin1String("--")); });
}

QRect screenGeometry(const platform::ScreenInfo& screen)
{
    if (screen.qscreen) {
        return screen.qscreen->geometry();
    }
    return screen.frame.toRect();
}

} // namespace

SelectionOverlays::SelectionOverlays(QObject* parent) : QObject(parent) {}

SelectionOverlays::~SelectionOverlays()
{
    close();
    for (const QPointer<SelectionView>& view : std::as_const(m_spare)) {
        if (view) {
            view->deleteLater();
        }
    }
}

SelectionView* SelectionOverlays::takeWindow(const QRect& geometry, QScreen* screen)
{
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        SelectionView* view = m_spare[i];
        if (view && view->geometry() == geometry && (!screen || view->screen() == screen)) {
            m_spare.removeAt(i);
            return view;
        }
    }
    return nullptr;
}

SelectionView* SelectionOverlays::createWindow(std::unique_ptr<SelectionModel> model, const QRect& geometry,
                                               QScreen* screen)
{
    auto* view = new SelectionView(std::move(model));
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                         | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    if (screen) {
        view->setScreen(screen);
    }
    view->setGeometry(geometry);
    // Connected once: the window is kept from one capture to the next, each with a model of its own.
    connect(view, &SelectionView::mouseInput, this, &SelectionOverlays::routeMouse);
    connect(view, &SelectionView::keyInput, this, &SelectionOverlays::routeKey);
    connect(view, &SelectionView::firstFramePainted, this, [this, view] { firstFramePainted(view); });
    return view;
}

void SelectionOverlays::prepareWindows()
{
    QList<QPointer<SelectionView>> kept;
    int created = 0;
    for (const platform::ScreenRef& screen : platform::service<platform::Screens>().screens()) {
        if (!screen) {
            continue;
        }
        const QRect geometry = screenGeometry(*screen);
        if (SelectionView* spare = takeWindow(geometry, screen->qscreen)) {
            kept.append(spare);
            continue;
        }
        const bool open = std::any_of(m_overlays.cbegin(), m_overlays.cend(), [&](const Overlay& overlay) {
            return overlay.view && overlay.geometry == geometry
                && (!screen->qscreen || overlay.view->screen() == screen->qscreen);
        });
        if (open) {
            continue; // it comes back as a spare when it closes
        }
        auto model = std::make_unique<SelectionModel>(QImage(), false, QList<TargetWindow>(), false,
                                                      QSizeF(geometry.size()), screen->backingScaleFactor);
        model->reset();
        SelectionView* view = createWindow(std::move(model), geometry, screen->qscreen);
        // The native window exists from now on, unmapped, with its pixel buffer in place.
        view->winId();
        view->prepareBackingStore();
        kept.append(view);
        ++created;
    }
    // What is left belongs to displays that are gone.
    for (const QPointer<SelectionView>& spare : std::exchange(m_spare, kept)) {
        if (spare) {
            spare->deleteLater();
        }
    }
    SelectionView::loadFonts();
    // The accessibility bus answers its first question slowly: asked now, it is ready when
    // box detection first wants it.
    platform::service<platform::AccessibleElements>().available();
    qCInfo(lcCapture) << "overlay windows prepared:" << m_spare.size() << "ready," << created << "of them new";
}

void SelectionOverlays::prepareWhenIdle()
{
    const auto schedule = [this] {
        if (m_preparePending) {
            return;
        }
        m_preparePending = true;
        QTimer::singleShot(0, this, [this] {
            m_preparePending = false;
            prepareWindows();
        });
    };
    schedule();
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, schedule);
}

void SelectionOverlays::releaseSpares()
{
    for (const QPointer<SelectionView>& spare : std::exchange(m_spare, {})) {
        if (spare) {
            spare->deleteLater();
        }
    }
}

QString SelectionOverlays::titleFor(foundation::CaptureMode mode)
{
    switch (mode) {
    case foundation::CaptureMode::longShot:
        return foundation::localized(QStringLiteral("Vorquell · 滚动截图"));
    case foundation::CaptureMode::recordRegion:
        return foundation::localized(QStringLiteral("Vorquell · 框选录屏"));
    case foundation::CaptureMode::screenRuler:
        return foundation::localized(QStringLiteral("Vorquell · 屏幕像素标尺"));
    default:
        return foundation::localized(QStringLiteral("Vorquell · 框选截图"));
    }
}

QList<SelectionView*> SelectionOverlays::views() const
{
    QList<SelectionView*> list;
    for (const Overlay& overlay : m_overlays) {
        if (overlay.view) {
            list.append(overlay.view);
        }
    }
    return list;
}

bool SelectionOverlays::present(const QList<CapturedScreen>& entries, foundation::CaptureMode mode)
{
    qCDebug(lcCapture) << "overlay presenting";
    close();
    ++m_generation;
    for (int i = 0; i < entries.size(); ++i) {
        const CapturedScreen& entry = entries[i];
        if (!entry.screen) {
            continue;
        }
        const QRect geometry = screenGeometry(*entry.screen);
        const bool allowWindows = mode == foundation::CaptureMode::region || mode == foundation::CaptureMode::longShot
            || mode == foundation::CaptureMode::recordRegion || mode == foundation::CaptureMode::screenRuler;
        auto model =
            std::make_unique<SelectionModel>(entry.image, mode == foundation::CaptureMode::longShot, entry.windows,
                                             allowWindows, QSizeF(geometry.size()), entry.screen->backingScaleFactor);
        model->setRecordingMode(mode == foundation::CaptureMode::recordRegion);
        model->setMeasurementMode(mode == foundation::CaptureMode::screenRuler);
        if (mode == foundation::CaptureMode::recordRegion || mode == foundation::CaptureMode::screenRuler) {
            model->setAccessibleBoxSearch(std::make_unique<AccessibleBoxSearch>(
                platform::sharedService<platform::AccessibleElements>(), entry.display.pixelFrame.topLeft(),
                entry.screen->backingScaleFactor, launchedWithOptions()));
        }
        const int index = m_overlays.size();
        // Each capture has models of its own: their connections go with them.
        connect(model.get(), &SelectionModel::selected, this,
                [this, i](std::optional<QRectF> rect) { Q_EMIT selected(i, rect); });
        connect(
            model.get(), &SelectionModel::windowSelected, this,
            [this, i](const TargetWindow& window, bool withShadow) { Q_EMIT windowSelected(i, window, withShadow); });
        connect(model.get(), &SelectionModel::windowModeToggled, this,
                [this, index](bool on) { toggledWindowMode(index, on); });
        if (mode == foundation::CaptureMode::screenRuler) {
            connect(model.get(), &SelectionModel::measurementFinished, this,
                    [this, i](double w, double h, double d, double s) { Q_EMIT measurementFinished(i, w, h, d, s); });
        }
        connect(model.get(), &SelectionModel::keyWanted, this, [this, index] { makeKey(index); });

        SelectionView* view = takeWindow(geometry, entry.screen->qscreen);
        if (view) {
            view->setModel(std::move(model));
        } else {
            view = createWindow(std::move(model), geometry, entry.screen->qscreen);
        }
        view->setWindowTitle(titleFor(mode));
        qCDebug(lcCapture) << "overlay" << i << "at" << geometry << "over a picture of" << entry.image.size()
                           << "at scale" << entry.screen->backingScaleFactor << "frame" << entry.screen->frame;
        m_overlays.append({view, geometry, i});
        // No fade leads in: the first frame is the overlay's full look.
        view->show();
        view->raise();
        if (QWindow* window = view->windowHandle()) {
            window->removeEventFilter(this); // a kept window is shown again
            window->installEventFilter(this);
        }
    }
    // Spare windows that matched no screen this time belong to an old configuration.
    for (const QPointer<SelectionView>& spare : std::exchange(m_spare, {})) {
        if (spare) {
            spare->deleteLater();
        }
    }
    if (m_overlays.isEmpty()) {
        return false;
    }
    m_held.clear();
    m_windowsPending =
        std::any_of(entries.cbegin(), entries.cend(), [](const CapturedScreen& entry) { return entry.windowsFollow; });
    if (m_windowsPending) {
        platform::service<platform::Clock>().after(
            kWindowsWait, foundation::weakly(*this, [generation = m_generation](SelectionOverlays& overlays) {
                if (overlays.m_generation == generation && overlays.m_windowsPending) {
                    qCWarning(lcCapture) << "the overlay's windows are late;" << overlays.m_held.size()
                                         << "input events wait for them";
                }
            }));
    }
    m_grabbed = false;
    m_shown = false;
    // In case no frame comes (or the key overlay changes first), try again a little later.
    const quint64 generation = m_generation;
    platform::service<platform::Clock>().after(kFirstGrab,
                                               foundation::weakly(*this, [generation](SelectionOverlays& overlays) {
                                                   if (overlays.m_generation != generation) {
                                                       return;
                                                   }
                                                   if (!overlays.m_grabbed) {
                                                       overlays.grabInput(0);
                                                   }
                                                   overlays.reportShown();
                                               }));
    qCInfo(lcCapture) << "selection overlay shown on" << m_overlays.size() << "display(s)";
    const auto followPointer = [this](QPoint mouse) {
        m_hover = overlayAt(mouse);
        if (m_hover >= 0) {
            m_overlays[m_hover].view->model().mouseEntered(localPoint(m_hover, mouse));
        }
    };
    // An area on one display draws nothing where the pointer is: its frame goes out before the
    // pointer is asked for. Otherwise the pointer is asked once the windows are on their way (the
    // answer comes while the server maps them), and the first frame sees it.
    if (m_overlays.size() == 1
        && (mode == foundation::CaptureMode::region || mode == foundation::CaptureMode::longShot)) {
        makeKey(0);
        presentFirstFrames();
        followPointer(QCursor::pos());
    } else {
        const QPoint mouse = QCursor::pos();
        const int key = overlayAt(mouse);
        makeKey(key >= 0 ? key : 0);
        followPointer(mouse);
        presentFirstFrames();
    }
    return true;
}

void SelectionOverlays::presentFirstFrames()
{
    // The key overlay first: its frame is the one the grab and the window list wait for.
    const int first = std::max(m_key, 0);
    for (int i = 0; i < m_overlays.size(); ++i) {
        const Overlay& overlay = m_overlays[(first + i) % m_overlays.size()];
        if (overlay.view) {
            overlay.view->presentFirstFrame();
        }
    }
}

void SelectionOverlays::setWindows(const QList<QList<TargetWindow>>& windows)
{
    for (const Overlay& overlay : std::as_const(m_overlays)) {
        if (overlay.view && overlay.entry >= 0 && overlay.entry < windows.size()) {
            overlay.view->model().setWindows(windows[overlay.entry]);
        }
    }
    if (m_windowsPending) {
        m_windowsPending = false;
        releaseHeldInput();
    }
}

void SelectionOverlays::reportShown()
{
    if (!m_shown && !m_overlays.isEmpty()) {
        m_shown = true;
        Q_EMIT shown();
    }
}

bool SelectionOverlays::holdInput(QInputEvent* event)
{
    // Esc and a right click cancel whatever is held: they are heard at once, so that the overlay
    // can always be left, listed or not.
    if (!m_windowsPending || cancels(event) || (m_held.empty() && !readsWindows(event))) {
        return false;
    }
    m_held.push_back({std::unique_ptr<QInputEvent>(event->clone()), m_windowPointer});
    return true;
}

bool SelectionOverlays::cancels(const QInputEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
    return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
}

bool SelectionOverlays::readsWindows(const QInputEvent* event) const
{
    // Picking a window, and snapping to the windows' edges while recording or measuring, act on
    // the list; moving the pointer over them, Space and the keys do not (the windows, once there,
    // are found again under the pointer), nor does a drag of an area.
    const auto picksOrSnaps = [this](int index) {
        if (index < 0 || index >= m_overlays.size() || !m_overlays[index].view) {
            return false;
        }
        const SelectionModel& model = m_overlays[index].view->model();
        return model.windowCaptureMode() || model.recordingMode() || model.measurementMode();
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const bool leftHeld = mouse->buttons().testFlag(Qt::LeftButton);
        if (event->type() == QEvent::MouseMove && !leftHeld) {
            return false;
        }
        const int target = m_dragOwner >= 0 && (leftHeld || event->type() == QEvent::MouseButtonRelease)
            ? m_dragOwner
            : overlayAt(mouse->globalPosition());
        return picksOrSnaps(target);
    }
    case QEvent::KeyPress: {
        // Ctrl+C copies what the screen ruler measured, a window's frame among them.
        const auto* key = static_cast<const QKeyEvent*>(event);
        return key->key() == Qt::Key_C && key->modifiers().testFlag(Qt::ControlModifier)
            && picksOrSnaps(m_key >= 0 ? m_key : 0);
    }
    default:
        return false;
    }
}

void SelectionOverlays::releaseHeldInput()
{
    const quint64 generation = m_generation;
    for (HeldInput& held : std::exchange(m_held, {})) {
        if (generation != m_generation) {
            return; // an earlier one closed the overlays
        }
        m_windowPointer = held.windowPointer;
        switch (held.event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            routeKey(static_cast<QKeyEvent*>(held.event.get()));
            break;
        default:
            routeMouse(static_cast<QMouseEvent*>(held.event.get()));
            break;
        }
    }
}

bool SelectionOverlays::close()
{
    if (m_overlays.isEmpty()) {
        return false;
    }
    ++m_generation;
    m_grabbed = false;
    m_windowsPending = false;
    m_held.clear();
    const QList<Overlay> overlays = std::exchange(m_overlays, {});
    m_key = m_hover = m_dragOwner = -1;
    for (const Overlay& overlay : overlays) {
        if (!overlay.view) {
            continue;
        }
        if (QWindow* window = overlay.view->windowHandle()) {
            window->setKeyboardGrabEnabled(false);
            window->setMouseGrabEnabled(false);
        }
        overlay.view->reset();
        overlay.view->hide();
        // Kept for the next capture (its event handler may be what closed it, so it is not
        // deleted here either way); a reset view takes no events.
        m_spare.append(overlay.view);
    }
    return true;
}

int SelectionOverlays::overlayAt(QPointF global) const
{
    for (int i = 0; i < m_overlays.size(); ++i) {
        const QRect& g = m_overlays[i].geometry;
        if (global.x() >= g.x() && global.x() < g.x() + g.width() && global.y() >= g.y()
            && global.y() < g.y() + g.height()) {
            return i;
        }
    }
    return -1;
}

QPointF SelectionOverlays::localPoint(int index, QPointF global) const
{
    const QRect& g = m_overlays[index].geometry;
    return {std::clamp(global.x() - g.x(), 0.0, double(g.width())),
            std::clamp(global.y() - g.y(), 0.0, double(g.height()))};
}

std::optional<QPointF> SelectionOverlays::pointerIn(int index) const
{
    const QPoint mouse = QCursor::pos();
    if (index < 0 || index >= m_overlays.size() || !m_overlays[index].geometry.contains(mouse)) {
        return std::nullopt;
    }
    return localPoint(index, mouse);
}

bool SelectionOverlays::bringForward()
{
    if (m_overlays.isEmpty()) {
        return false;
    }
    for (const auto& overlay : m_overlays) {
        if (overlay.view) {
            overlay.view->raise();
        }
    }
    makeKey(std::max(m_key, 0));
    return true;
}

void SelectionOverlays::makeKey(int index)
{
    if (index < 0 || index >= m_overlays.size() || !m_overlays[index].view) {
        return;
    }
    m_key = index;
    SelectionView* view = m_overlays[index].view;
    view->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    view->refreshCursor();
}

// The window manager must not see the keys and clicks meant for the overlay: grab both while it
// is up. A window that is not mapped yet refuses the grab, so it is tried again shortly.
void SelectionOverlays::grabInput(int attempt)
{
    if (m_overlays.isEmpty() || m_grabbed) {
        return;
    }
    SelectionView* view = m_overlays[std::max(m_key, 0)].view;
    QWindow* window = view ? view->windowHandle() : nullptr;
    const bool keyboard = window && window->setKeyboardGrabEnabled(true);
    const bool pointer = window && window->setMouseGrabEnabled(true);
    if (keyboard && pointer) {
        m_grabbed = true;
        qCDebug(lcCapture) << "overlay has the keyboard and the pointer, at try" << attempt + 1;
        return;
    }
    if (attempt == kGrabAttempts) {
        qCWarning(lcCapture) << "the overlay could not grab" << (keyboard ? "" : "the keyboard")
                             << (pointer ? "" : "the pointer") << "yet; trying on";
    }
    if (window) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
    const quint64 generation = m_generation;
    platform::service<platform::Clock>().after(
        kGrabRetry, foundation::weakly(*this, [generation, attempt](SelectionOverlays& overlays) {
            if (overlays.m_generation == generation) {
                overlays.grabInput(attempt + 1);
            }
        }));
}

bool SelectionOverlays::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (qobject_cast<QWindow*>(watched)) {
            m_windowPointer = static_cast<QMouseEvent*>(event)->globalPosition();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SelectionOverlays::routeMouse(QMouseEvent* event)
{
    if (holdInput(event)) {
        return;
    }
    // Kept in fractions of a point: on a display of scale 2 every device pixel is half a point.
    // Qt rounds the position on its way from the window to the widget; the window saw it whole.
    QPointF global = event->globalPosition();
    if (m_windowPointer && m_windowPointer->toPoint() == global.toPoint()) {
        global = *m_windowPointer;
    }
    const OverlayModifiers modifiers = SelectionView::modifiersOf(event->modifiers());
    const quint64 generation = m_generation;
    int target = overlayAt(global);
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    if (m_dragOwner >= 0 && (leftHeld || event->type() == QEvent::MouseButtonRelease)) {
        target = m_dragOwner;
    }
    if (target < 0 || !m_overlays[target].view) {
        return;
    }
    SelectionModel& model = m_overlays[target].view->model();
    const QPointF p = localPoint(target, global);

    if (event->type() == QEvent::MouseMove && !leftHeld && target != m_hover) {
        if (m_hover >= 0 && m_hover < m_overlays.size() && m_overlays[m_hover].view) {
            m_overlays[m_hover].view->model().mouseExited();
        }
        m_hover = target;
        model.mouseEntered(p);
        if (generation != m_generation) {
            return;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::RightButton) {
            model.rightMouseDown();
        } else if (event->button() == Qt::LeftButton) {
            m_dragOwner = target;
            model.mouseDown(p, modifiers, event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
        }
        break;
    case QEvent::MouseMove:
        if (leftHeld && m_dragOwner >= 0) {
            model.mouseDragged(p, modifiers);
        } else {
            model.mouseMoved(p, modifiers);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton && m_dragOwner >= 0) {
            m_dragOwner = -1;
            model.mouseUp(p, modifiers);
        }
        break;
    default:
        break;
    }
    if (generation == m_generation && m_overlays[target].view) {
        m_overlays[target].view->refreshCursor();
    }
}

void SelectionOverlays::routeKey(QKeyEvent* event)
{
    if (holdInput(event)) {
        return;
    }
    const int index = m_key >= 0 ? m_key : 0;
    if (index >= m_overlays.size() || !m_overlays[index].view) {
        return;
    }
    SelectionModel& model = m_overlays[index].view->model();
    if (isModifierKey(event->key())) {
        // The state after the change, as the server has it now.
        model.flagsChanged(SelectionView::modifiersOf(QGuiApplication::queryKeyboardModifiers()), pointerIn(index));
        return;
    }
    const std::optional<OverlayKey> key = overlayKey(event->key());
    if (!key) {
        return;
    }
    if (event->type() == QEvent::KeyRelease) {
        if (!event->isAutoRepeat()) {
            model.keyUp(*key);
        }
        return;
    }
    if (*key == OverlayKey::c && event->modifiers().testFlag(Qt::ControlModifier)) {
        if (SelectionModel* measured = measurementToCopy(index)) {
            measured->copyMeasurement();
            return;
        }
    }
    model.keyDown(*key, event->isAutoRepeat(), SelectionView::modifiersOf(event->modifiers()), pointerIn(index));
}

SelectionModel* SelectionOverlays::measurementToCopy(int key) const
{
    // The keyboard's display when it measured something, else another display's measurement
    // (the pointer may have left it), else the keyboard's display, which asks for a drag.
    QList<SelectionModel*> measuring;
    for (int i = 0; i < m_overlays.size(); ++i) {
        SelectionView* view = m_overlays[i].view;
        if (view && view->model().measurementMode()) {
            measuring.append(&view->model());
        }
    }
    if (measuring.isEmpty()) {
        return nullptr;
    }
    SelectionModel* own =
        key >= 0 && key < m_overlays.size() && m_overlays[key].view && m_overlays[key].view->model().measurementMode()
        ? &m_overlays[key].view->model()
        : nullptr;
    if (own && own->hasMeasurement()) {
        return own;
    }
    for (SelectionModel* model : std::as_const(measuring)) {
        if (model->hasMeasurement()) {
            return model;
        }
    }
    return own ? own : measuring.constFirst();
}

// The grab needs the window mapped: it is taken with the key overlay's first frame.
void SelectionOverlays::firstFramePainted(const SelectionView* view)
{
    const auto shown = std::find_if(m_overlays.cbegin(), m_overlays.cend(),
                                    [view](const Overlay& overlay) { return overlay.view == view; });
    if (shown == m_overlays.cend() || shown - m_overlays.cbegin() != m_key || m_grabbed) {
        return;
    }
    // Queued: the frame is sent to the X server once the paint returns.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            if (generation == m_generation && !m_grabbed) {
                grabInput(0);
            }
            if (generation == m_generation) {
                reportShown();
            }
        },
        Qt::QueuedConnection);
}

void SelectionOverlays::toggledWindowMode(int from, bool on)
{
    for (int i = 0; i < m_overlays.size(); ++i) {
        if (i != from && m_overlays[i].view) {
            m_overlays[i].view->model().setWindowCaptureMode(on, pointerIn(i));
        }
    }
}

} // namespace vq::capture

/*
 * Frames the captured region with a click-through window and turns key presses into signals for
 * speed, pause, done and cancel. One geometry object feeds the window's position, the view's
 * drawing and the shape mask, and place() applies them together, at construction and on every
 * relayout(). Showing the window and grabbing the keys are separate steps after construction. Once
 * dismiss() has run, show(), relayout(), installKeyHandlers() and handleKey() have no effect.
 */
#include "scroll/ScrollCaptureHUDController.h"

#include "foundation/Localized.h"
#include "platform/GlobalCoordinates.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/KeyGrab.h"
#include "scroll/ScrollFrameBorderView.h"
#include "scroll/ScrollLog.h"
#include "skin/FloatingWindow.h"

#include <QCoreApplication>
#include <QPainterPathStroker>
#include <QTimer>
#include <QRegion>

namespace vq::scroll {

namespace {

constexpr quint16 kKeys[] = {ScrollCaptureHUDController::esc,         ScrollCaptureHUDController::one,
                             ScrollCaptureHUDController::two,         ScrollCaptureHUDController::three,
                             ScrollCaptureHUDController::four,        ScrollCaptureHUDController::ret,
                             ScrollCaptureHUDController::keypadEnter, ScrollCaptureHUDController::space};

// The window's shape: the rail with its glow and the cue, never the region inside.
QRegion frameShape(const FrameWindowGeometry& g)
{
    const QRectF rail = g.railRect();
    // The path runs up the left side, across the top and down the right, and stays open; with flat
    // caps the stroke ends level with the region's bottom.
    QPainterPath path(QPointF(rail.left(), rail.bottom()));
    path.lineTo(rail.topLeft());
    path.lineTo(rail.topRight());
    path.lineTo(rail.right(), rail.bottom());
    QPainterPathStroker stroker;
    stroker.setWidth(2 * FrameWindowGeometry::kRailOffset + 4);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    QRegion shape(stroker.createStroke(path).toFillPolygon().toPolygon());
    if (const auto cue = g.cueCentre()) {
        // The cue starts 2 points below the region and is pad - 2 high, so it ends at the window's
        // bottom edge.
        shape += QRect(int(cue->x() - 17), int(cue->y()), 34, int(g.pad - 2));
    }
    // The region is rounded outwards, so a pixel it covers only in part is cut out too.
    return shape - QRegion(g.regionInWindow().toAlignedRect());
}

} // namespace

ScrollCaptureHUDController::ScrollCaptureHUDController(QRectF region, QRectF screen, bool paused,
                                                       QGradientStops spectrum)
    : m_geometry(region, screen)
{
    // Past the window manager: on every desktop, never framed or moved, like the overlay.
    m_border = new skin::FloatingWindow(
        nullptr, Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    m_border->setAttribute(Qt::WA_TranslucentBackground);
    m_border->setAttribute(Qt::WA_ShowWithoutActivating);
    m_border->setNonActivating(true);
    m_border->setClickThrough(true);
    m_border->setWindowTitle(foundation::localized(QStringLiteral("Vorquell · 滚动区域")));
    m_frameView = new ScrollFrameBorderView(m_geometry.railRect(), m_geometry.regionInWindow(), m_geometry.cueCentre(),
                                            std::move(spectrum), m_border);
    m_frameView->setPaused(paused);
    place();
}

ScrollCaptureHUDController::~ScrollCaptureHUDController()
{
    // The frame window is created without a parent; dismiss() is what releases it.
    dismiss();
}

ScrollFrameBorderView* ScrollCaptureHUDController::frameView() const
{
    return m_frameView;
}

skin::FloatingWindow* ScrollCaptureHUDController::border() const
{
    return m_border;
}

void ScrollCaptureHUDController::place()
{
    const QRect frame = platform::GlobalCoordinates::current().rectToQt(m_geometry.windowFrame).toAlignedRect();
    m_border->setGeometry(frame);
    m_frameView->setGeometry(0, 0, frame.width(), frame.height());
    m_frameView->setGeometryOfRail(m_geometry.railRect(), m_geometry.regionInWindow(), m_geometry.cueCentre());
    m_border->setMask(frameShape(m_geometry));
}

bool ScrollCaptureHUDController::handleKey(quint16 code, bool commandHeld)
{
    if (m_dismissed) {
        return false;
    }
    // Checked before commandHeld, so Esc cancels whatever modifiers are down, in line with its
    // wider set of grabs.
    if (code == esc) {
        Q_EMIT cancelRequested();
        return true;
    }
    if (commandHeld) {
        return false;
    }
    switch (code) {
    case one:
    case two:
    case three:
    case four:
        Q_EMIT speedSelected(code == one ? 0 : code == two ? 1 : code == three ? 2 : 3);
        return true;
    case ret:
    case keypadEnter:
        Q_EMIT doneRequested();
        return true;
    case space:
        Q_EMIT pauseToggleRequested();
        return true;
    default:
        return false;
    }
}

void ScrollCaptureHUDController::show()
{
    if (m_dismissed) {
        return;
    }
    m_border->show();
    m_border->raise();
    qCDebug(lcScroll) << "scroll frame shown at" << m_border->geometry();
}

QList<ScrollCaptureHUDController::KeyGrabSpec> ScrollCaptureHUDController::keyGrabs()
{
    using namespace platform::keymod;
    QList<KeyGrabSpec> grabs;
    for (const quint16 code : kKeys) {
        // Esc is grabbed with every combination of the bits in all, the other keys only plain or
        // with shift.
        const quint32 extra = code == esc ? all : shift;
        // Every subset of the allowed modifier bits.
        for (quint32 mods = 0;; mods = (mods - extra) & extra) {
            // The id holds the key code in its low 16 bits and the modifiers above them, so the
            // press handler needs no lookup: code 36 with modifiers 2 gives 131108.
            grabs.append({quint32(code) | mods << 16, code, mods});
            // Subtracting extra under the mask steps through the subsets in rising order and
            // returns to 0 after the last. With extra 5 the values are 0, 1, 4, 5.
            if (((mods - extra) & extra) == 0) {
                break;
            }
        }
    }
    return grabs;
}

void ScrollCaptureHUDController::installKeyHandlers()
{
    if (m_dismissed) {
        return;
    }
    // Drops the grabs of an earlier call first, so calling this again does not leave two
    // connections reporting the same keys.
    removeKeyHandlers();
    m_keys = platform::makeKeyGrabConnection();
    if (!m_keys) {
        return;
    }
    int grabbed = 0;
    const QList<KeyGrabSpec> grabs = keyGrabs();
    for (const KeyGrabSpec& g : grabs) {
        // A refused grab is logged and skipped; the remaining keys are still tried.
        if (m_keys->registerHotKey(g.id, g.code, g.modifiers)) {
            ++grabbed;
        } else {
            qCDebug(lcScroll).nospace() << "scroll capture key " << g.code << " with modifiers 0x" << Qt::hex
                                        << g.modifiers << " held by another program";
        }
    }
    connect(m_keys.get(), &platform::HotKeys::pressed, this, [this](quint32 id) {
        using namespace platform::keymod;
        handleKey(quint16(id & 0xFFFF), ((id >> 16) & (control | option | command)) != 0);
    });
    qCInfo(lcScroll) << "scroll capture keys grabbed:" << grabbed << "of" << grabs.size();
}

void ScrollCaptureHUDController::removeKeyHandlers()
{
    if (m_keys) {
        disconnect(m_keys.get(), nullptr, this, nullptr);
        // The keys are released at once, even though the connection object lives a little longer.
        // The timer is tied to the application and not to this controller, which may be gone by
        // then.
        m_keys->unregisterAll();
        // Dismissal may come from inside a press the connection is still reporting: the
        // connection goes once that event is over.
        QTimer::singleShot(0, QCoreApplication::instance(), [keys = std::move(m_keys)] {});
    }
}

void ScrollCaptureHUDController::relayout(QRectF region, QRectF screen)
{
    if (m_dismissed) {
        return;
    }
    // Rebuilt as a whole, because the pad and the window frame both derive from the region and the
    // screen.
    m_geometry = FrameWindowGeometry(region, screen);
    place();
}

void ScrollCaptureHUDController::dismiss()
{
    if (m_dismissed) {
        return;
    }
    // Set before the teardown, so a repeated call, such as the destructor's, returns at once.
    m_dismissed = true;
    removeKeyHandlers();
    if (m_frameView) {
        m_frameView->stopAnimations();
    }
    // From here on no listener receives a request from this controller.
    disconnect(this, &ScrollCaptureHUDController::doneRequested, nullptr, nullptr);
    disconnect(this, &ScrollCaptureHUDController::cancelRequested, nullptr, nullptr);
    disconnect(this, &ScrollCaptureHUDController::pauseToggleRequested, nullptr, nullptr);
    disconnect(this, &ScrollCaptureHUDController::speedSelected, nullptr, nullptr);
    if (m_border) {
        m_border->hide();
        // Deletion waits for the event loop, so hide() is what takes the frame off the screen now.
        m_border->deleteLater();
    }
    qCDebug(lcScroll) << "scroll frame dismissed";
}

} // namespace vq::scroll

/*
 * Wraps the system tray icon and keeps its picture in step with three inputs: panel brightness,
 * update badge and recording mark. A change to any of them leads to updateIcon(), which redraws
 * the whole picture. Tray activations are reduced to two signals, clicked() and doubleClicked(),
 * and the icon's rectangle is converted to the program's own global coordinates.
 */
#include "app/StatusItem.h"

#include "app/AppLog.h"
#include "app/StatusItemIcon.h"
#include "platform/GlobalCoordinates.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vq::app {

namespace {

// Lightness runs from 0 to 1; exactly 0.5 counts as a light panel.
bool darkPanel()
{
    // Tray panels follow the desktop's palette: a dark window colour means a dark panel.
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

StatusItem::StatusItem(QObject* parent) : QObject(parent), m_tray(std::make_unique<QSystemTrayIcon>())
{
    updateIcon();
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            Q_EMIT doubleClicked();
            break;
        case QSystemTrayIcon::Trigger:
        // Context and middle clicks share the signal of a plain click, so listeners cannot tell
        // the buttons apart.
        case QSystemTrayIcon::Context:
        case QSystemTrayIcon::MiddleClick:
            Q_EMIT clicked();
            break;
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
    // Palette changes are delivered to the application object, so the filter sits there, not on
    // the tray icon.
    qGuiApp->installEventFilter(this);
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event)
{
    // A new desktop palette may mean a panel of the other brightness.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        updateIcon();
    }
    // The base returns false, so the event is only observed and still reaches the application.
    return QObject::eventFilter(watched, event);
}

StatusItem::~StatusItem() = default;

void StatusItem::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcApp) << "no system tray yet; the icon shows when one appears";
    }
    m_tray->show();
}

bool StatusItem::isVisible() const
{
    return m_tray->isVisible();
}

void StatusItem::setBadge(bool badge)
{
    // Redrawing renders every size again, so an unchanged value is skipped.
    if (m_badge != badge) {
        m_badge = badge;
        updateIcon();
    }
}

void StatusItem::setRecordingMark(StatusRecordingMark mark)
{
    if (m_recording != mark) {
        m_recording = mark;
        updateIcon();
    }
}

void StatusItem::setToolTip(const QString& text)
{
    m_tray->setToolTip(text);
}

QString StatusItem::toolTip() const
{
    return m_tray->toolTip();
}

std::optional<QRectF> StatusItem::iconRect() const
{
    const QRect geometry = m_tray->geometry();
    // An empty rectangle means the position is unknown; converting it would give callers a false
    // anchor.
    if (geometry.isEmpty()) {
        return std::nullopt;
    }
    return platform::GlobalCoordinates::current().rectFromQt(QRectF(geometry));
}

void StatusItem::updateIcon()
{
    QIcon icon;
    const bool dark = darkPanel();
    // Each size is drawn separately, so strokes and marks follow its own proportions and the tray
    // rarely has to scale a bitmap.
    for (const int size : {16, 18, 22, 24, 32, 36, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(statusItemIcon(size, dark, m_badge, m_recording)));
    }
    m_tray->setIcon(icon);
}

} // namespace vq::app

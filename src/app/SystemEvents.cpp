// Reactions to the desktop: display changes, sleep and lock, wake.
#include "app/PirkApp.h"

#include "app/AppLog.h"
#include "app/WindowFitting.h"
#include "foundation/ScreenLookup.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vq {

namespace {

// Windows with a title bar (the program's dialogs and document windows) are kept on a screen;
// panels place themselves.
void fitTitledWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowFlags().testFlag(Qt::FramelessWindowHint) ||
            widget->windowType() == Qt::Tool || widget->windowType() == Qt::Popup || !widget->windowHandle()) {
            continue;
        }
        QScreen* screen = widget->windowHandle()->screen();
        if (!screen || !QGuiApplication::screens().contains(screen)) {
            screen = QGuiApplication::screenAt(widget->frameGeometry().center());
        }
        if (!screen) {
            continue;
        }
        const QRectF frame = fittedWindowFrame(QRectF(widget->geometry()), QSizeF(widget->minimumSize()),
                                               QRectF(screen->availableGeometry()));
        if (frame.toRect() != widget->geometry()) {
            widget->setGeometry(frame.toRect());
        }
    }
}

} // namespace

void PirkApp::handleDisplayChange()
{
    const QList<DisplaySnapshot> snapshots = displaySnapshots();
    const bool changed = snapshots != m_lastDisplaySignature;
    m_lastDisplaySignature = snapshots;
    if (m_popup) {
        m_popup->dismiss();
    }
    m_captureToast.hide();
    fitTitledWindows();
    if (!changed) {
        return;
    }
    qCInfo(lcApp) << "display configuration changed:" << snapshots.size() << "displays";
    // Overlays, colour picking, timed capture, scrolling capture and recordings react here once
    // they exist.
}

void PirkApp::handleSleepOrLock()
{
    if (m_popup) {
        m_popup->dismiss();
    }
    m_captureToast.hide();
    if (recordingSession) {
        const int phase = recordingSession->phase();
        if (phase >= 1 && phase <= 5) {
            recordingSession->stop();
        } else if (phase == 0) {
            recordingSession->finishCancelled();
        }
    }
}

void PirkApp::handleWake()
{
    m_lastDisplaySignature = displaySnapshots();
}

} // namespace vq

/*
 * Shows a failure message in a warning box that stays on top; exec runs a nested event loop, so
 * the caller waits until it closes.
 */
#include "capture/CaptureHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace vq::capture {

void CaptureHost::showFailureAlert(const QString& message)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Vorquell"));
    box.setText(QStringLiteral("Vorquell"));
    box.setInformativeText(message);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.activateWindow();
    box.raise();
    box.exec();
}

} // namespace vq::capture

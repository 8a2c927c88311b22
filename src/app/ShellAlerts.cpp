/*
 * Shows the shell's error, confirmation and folder dialogs through a replaceable set of functions.
 * The defaults open Qt dialogs that stay on top and block until answered. Callers reach the set
 * through one shared accessor, and a scoped object can swap in other functions and put the earlier
 * ones back when it is destroyed.
 */
#include "app/ShellAlerts.h"

#include "foundation/AppFeedback.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vq::app {

namespace {

void activate(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

ShellAlertRunners defaultRunners()
{
    ShellAlertRunners runners;
    runners.error = [](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorquell"), QStringLiteral("Vorquell"), QMessageBox::Ok);
        box.setInformativeText(text);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // Shown before exec() because raise() and activateWindow() act on a window that is already
        // visible; exec() then waits for the answer.
        box.show();
        activate(&box);
        box.exec();
    };
    runners.confirm = [](const QString& message, const QString& text, const QString& cancelTitle,
                         const QString& destructiveTitle) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorquell"), message);
        box.setInformativeText(text);
        QPushButton* cancel = box.addButton(cancelTitle, QMessageBox::RejectRole);
        QPushButton* destroy = box.addButton(destructiveTitle, QMessageBox::DestructiveRole);
        // Cancel answers both Enter and Escape, so a reflex key press destroys nothing.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.show();
        activate(&box);
        box.exec();
        // Only a click on the destructive button gives true; any other way out counts as a
        // refusal.
        return box.clickedButton() == destroy;
    };
    runners.chooseFolder = [](const QString& title, const QString& message, const QString& prompt,
                              const QString& startFolder) -> std::optional<QString> {
        QFileDialog dialog(nullptr, title, startFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        dialog.setToolTip(message);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog.show();
        activate(&dialog);
        // Cancelling and accepting with nothing selected both come back as no folder.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().first();
    };
    return runners;
}

} // namespace

// Built on first use and returned by reference, so assigning to the result changes the dialogs for
// all callers.
ShellAlertRunners& shellAlertRunners()
{
    static ShellAlertRunners runners = defaultRunners();
    return runners;
}

// Scopes must end in reverse order. If A is created before B but destroyed first, A restores the
// defaults and B then puts A's functions back for good.
ScopedShellAlertRunners::ScopedShellAlertRunners(ShellAlertRunners runners)
    : m_previous(std::exchange(shellAlertRunners(), std::move(runners)))
{
}

ScopedShellAlertRunners::~ScopedShellAlertRunners()
{
    shellAlertRunners() = std::move(m_previous);
}

void showShellError(const QString& informativeText)
{
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    // An empty error function mutes the dialog, but the failure sound has already played.
    if (shellAlertRunners().error) {
        shellAlertRunners().error(informativeText);
    }
}

} // namespace vq::app

/*
 * Runs a modal dialog that yields one existing path, watching the application's focus meanwhile to
 * log when a text field inside the dialog first takes the keyboard.
 */
#include "skin/OpenFileDialog.h"

#include "skin/SkinLog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>

namespace vq::skin {

std::optional<QString> chooseExistingFile(QWidget* parent, const QString& title, const QString& folder,
                                          const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    bool told = false;
    const QMetaObject::Connection focus =
        QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, &dialog, [&](QObject* object) {
            auto* field = qobject_cast<QLineEdit*>(object);
            // Focus changes outside this dialog are ignored, and told limits the log to one line
            // per call.
            if (!told && field && dialog.isAncestorOf(field)) {
                told = true;
                qCInfo(lcSkin).noquote() << "file dialog takes typing:" << title;
            }
        });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QObject::disconnect(focus);
    const QStringList files = dialog.selectedFiles();
    // A returned path is never empty: cancelling, an empty selection and an empty first name all
    // give no value.
    if (!accepted || files.isEmpty() || files.first().isEmpty()) {
        return std::nullopt;
    }
    return files.first();
}

} // namespace vq::skin

#pragma once

#include "foundation/SaveFolders.h"

#include <QString>
#include <QUrl>

namespace vq::app {

// The two save folders differ only in these.
struct SaveFolderKind {
    QString key;
    foundation::SaveFolderResolver resolver;
    QString subfolder;
    QString defaultNameKey;
    QString panelTitle;
    QString panelMessage;
    QString chosenToast;
    QString restoredToast;
    QString openFailure;
    // The rows of the settings submenu.
    QString chooseTitle;
    QString chooseHelp;
    QString openTitle;
    QString restoreHelp;

    static const SaveFolderKind& screenshots();
    static const SaveFolderKind& recordings();
};

// Checks that folder is a folder the program can write to (a probe file written atomically and
// removed) and stores its cleaned absolute path under the kind's key. Empty on success, else
// the user-facing reason; nothing is stored then.
QString storeSaveFolder(const SaveFolderKind& kind, const QUrl& folder, platform::Preferences& preferences);

// The folder's name for menus and toasts.
QString saveFolderName(const SaveFolderKind& kind, const platform::Preferences& preferences);

// Creates the resolved folder (with its parents); empty on failure.
QString ensureSaveFolder(const SaveFolderKind& kind, const platform::Preferences& preferences);

} // namespace vq::app

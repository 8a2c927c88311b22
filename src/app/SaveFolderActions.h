#pragma once

#include <QObject>

namespace vq {

class PirkApp;
struct SaveFolderKind;

// The save-folder rows of the status menu: choosing a folder, going back to the default one,
// opening it in the file manager.
class SaveFolderActions final : public QObject {
    Q_OBJECT
public:
    explicit SaveFolderActions(PirkApp& app) : m_app(app) {}

    void chooseSaveFolder(const SaveFolderKind& kind);
    void restoreSaveFolder(const SaveFolderKind& kind);
    void openSaveFolder(const SaveFolderKind& kind);

private:
    PirkApp& m_app;
};

} // namespace vq

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vq::app {

class CaptureEntry;
class RecordingControls;
class StatusMenu;

// The menu's "打开图片…": one image file chosen in the desktop's file dialog is delivered like a
// fresh capture (clipboard, shelf, toast "已打开 {0}"). Reading and decoding run off the main
// thread; a file that cannot be opened gives the failure sound and the "无法打开图片" alert.
class ImageOpening final : public QObject {
    Q_OBJECT
public:
    explicit ImageOpening(CaptureEntry& captures, StatusMenu& menu, RecordingControls& recording,
                          QObject* parent = nullptr);

    // Asks for a file and loads it; while a capture or a colour pick runs, only brings a
    // recorder forward.
    void openImage();
    void loadOpenedImage(const QString& path);

    // The file dialog; tests put their own answer here. None when cancelled.
    using FileChooser = std::function<std::optional<QString>()>;
    void setFileChooser(FileChooser choose) { m_chooseFile = std::move(choose); }

private:
    FileChooser m_chooseFile;
    CaptureEntry& m_captures;
    StatusMenu& m_menu;
    RecordingControls& m_recording;
};

} // namespace vq::app

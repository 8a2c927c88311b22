#pragma once

#include "editor/EditorActionHost.h"
#include "editor/EditorState.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::editor {

class EditorDocument;

// The ways an edit leaves the editor: save into the screenshot folder (or the opener's way),
// save under a chosen name, share, and copy as a card. Every outcome is a badge; nothing
// throws, and a failure leaves the edit as it was. Main thread.
class EditorOutput final : public QObject {
    Q_OBJECT
public:
    EditorOutput(EditorDocument& document, EditorActionHost& host, QObject* parent = nullptr);
    ~EditorOutput() override;

    // The opener's save (a shelf item is saved by its store); returns the saved file, throws
    // PirkError or platform::PlatformError. Without it (or set empty) the image goes to the
    // screenshot folder.
    void setSaveHandler(std::function<QUrl()> save);
    // Told of a file written by save as; may throw PirkError, which the badge reports.
    void setSavedAsHandler(std::function<void(const QUrl&)> savedAs);

    void save();
    // Opens the save dialog; its choice goes to finishSaveAs.
    void saveAs();
    // Writes the displayed image to path (the dialog's choice); an empty path does nothing.
    void finishSaveAs(const QString& path);
    void share();
    void copyCard(CardTheme theme);

    // The last share file written, empty before the first share.
    const QString& shareFile() const { return m_shareFile; }
    // The save dialog while it is open.
    QWidget* saveDialog() const;

    // Logged with the saved path after a save (the end-to-end tests wait for it).
    static constexpr const char* kSavedLog = "editor saved";

private:
    EditorDocument& m_document;
    EditorActionHost& m_host;
    std::function<QUrl()> m_save;
    std::function<void(const QUrl&)> m_savedAs;
    QString m_shareFile;
    QPointer<QWidget> m_dialog;
    std::unique_ptr<skin::PirkPopup> m_sharePopup;
};

} // namespace vq::editor

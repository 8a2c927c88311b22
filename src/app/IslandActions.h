#pragma once

#include "platform/ClockTask.h"
#include "platform/ScreenInfo.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::island {
class IslandController;
} // namespace vq::island

namespace vq::app {

class CaptureEntry;
class EditorWiring;
class ShelfPort;

// What the island's buttons after a capture (annotate, save, share, shelf) and on the empty
// shelf (paste, undo) do in the shell. Main thread.
class IslandActions final : public QObject {
    Q_OBJECT
public:
    // shelf: the shelf port as it stands (null without a shelf).
    IslandActions(CaptureEntry& captures, EditorWiring& editors, std::function<ShelfPort*()> shelf,
                  island::IslandController& island);
    ~IslandActions() override;

    enum class Action : quint8 { annotate = 0, save = 1, share = 2, shelf = 3 };

    // The capture the island's captured-actions state shows.
    void rememberCapture(const QUuid& id, const platform::ScreenRef& screen);
    void forgetCapture();

    // button is the pressed button's frame in the island view (y down); only share uses it.
    void perform(const QUuid& id, Action action, const QRectF& button);
    void emptyShelfPaste();
    void emptyShelfUndo();

    // The file last written for sharing, empty before the first share.
    const QString& shareFile() const { return m_shareFile; }

    // Where the full image of a capture the island announced comes from (null when it is not
    // kept); by default the capture flow's last announced capture. Annotate, save and share fall
    // back on it when the item is no longer on the shelf (or there is no shelf).
    void setCapturedImageSource(std::function<QImage(const QUuid&)> source) { m_capturedImage = std::move(source); }

    // How long the captured actions stay after the share popup closes (seconds).
    static constexpr double kShareDismissDelay = 0.9;

private:
    void annotate(const QUuid& id);
    void save(const QUuid& id, const platform::ScreenRef& screen);
    void share(const QUuid& id, const QRectF& button, const platform::ScreenRef& screen);
    void shareFinished();
    platform::ScreenRef toastScreen() const;
    // The remembered capture's image when the island still shows the capture id.
    QImage rememberedImage(const QUuid& id) const;

    CaptureEntry& m_captures;
    EditorWiring& m_editors;
    std::function<ShelfPort*()> m_shelf;
    island::IslandController& m_island;
    std::function<QImage(const QUuid&)> m_capturedImage;
    std::optional<QUuid> m_captureId;
    platform::ScreenRef m_captureScreen;
    QString m_shareFile;
    std::unique_ptr<skin::PirkPopup> m_sharePopup;
    platform::ClockTask m_dismissAfterShare;
};

} // namespace vq::app

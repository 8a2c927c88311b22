/*
 * Lets the user pick an image file and delivers it as if it were a capture. openImage refuses
 * while a capture or colour picking runs, then closes the menu and asks for a path;
 * loadOpenedImage decodes on the global thread pool and returns to this object's thread to deliver
 * the result or show an error.
 */
#include "app/ImageOpening.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/CaptureWiring.h"
#include "app/RecordingControls.h"
#include "app/ShellAlerts.h"
#include "app/StatusMenu.h"
#include "capture/CaptureController.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "shelf/import/OpenedImage.h"
#include "skin/OpenFileDialog.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

namespace vq::app {

namespace {

std::optional<QString> askForImageFile()
{
    const QString filter = foundation::localized(QStringLiteral("图片"))
        + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.heic *.heif *.webp)");
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return skin::chooseExistingFile(nullptr, foundation::localized(QStringLiteral("打开图片…")), start, filter);
}

// Carries either outcome back from the worker; a null image marks failure.
struct Loaded {
    QImage image;
    QString error;
};

} // namespace

ImageOpening::ImageOpening(CaptureEntry& captures, StatusMenu& menu, RecordingControls& recording, QObject* parent)
    : QObject(parent), m_chooseFile(askForImageFile), m_captures(captures), m_menu(menu), m_recording(recording)
{
}

void ImageOpening::openImage()
{
    const CaptureWiring* wiring = m_captures.wiring();
    if (m_captures.isBusy() || (wiring && wiring->isColorPicking())) {
        // A recorder waiting behind the capture is what the user is after.
        if (m_recording.hasSession()) {
            m_recording.present();
        }
        qCInfo(lcApp) << "opening an image waits for the running capture";
        return;
    }
    m_menu.close();
    // A cancelled dialog and an empty chooser both end here without a message.
    const std::optional<QString> path = m_chooseFile ? m_chooseFile() : std::nullopt;
    if (path) {
        loadOpenedImage(*path);
    }
}

void ImageOpening::loadOpenedImage(const QString& path)
{
    qCInfo(lcApp).noquote() << "opening image" << path;
    auto* watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        const Loaded loaded = watcher->result();
        if (loaded.image.isNull()) {
            showShellError(loaded.error);
            return;
        }
        // Fetched after the load rather than before it, since the decode takes time and the wiring
        // may be absent by then.
        CaptureWiring* wiring = m_captures.wiring();
        if (!wiring) {
            return;
        }
        const QString caption = foundation::localized(QStringLiteral("已打开 {0}"), {QFileInfo(path).fileName()});
        capture::CaptureDelivery delivery;
        delivery.image = loaded.image;
        delivery.caption = caption;
        delivery.toastText = caption;
        wiring->controller().deliverCapture(delivery);
    });
    // The worker captures only the path, by value, so it does not use this object. A PirkError
    // becomes text here and is shown by the finished handler.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path] {
        Loaded loaded;
        try {
            loaded.image = vq::shelf::loadOpenedImage(path);
        } catch (const foundation::PirkError& error) {
            loaded.error = error.message();
        }
        return loaded;
    }));
}

} // namespace vq::app

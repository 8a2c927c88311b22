/*
 * Carries the shell's shelf calls over to the film shelf controller it owns. Most calls go
 * straight through, to the controller itself or to its store, thumbnails, presentation or undo
 * helper. The rest translate between the two sides: paths into image sources, a null rectangle
 * into no anchor, and the record list into one recent item or image. No shelf state is cached
 * here, so answers come from the controller at the time of the call.
 */
#include "app/ShelfPortAdapter.h"

#include "capture/ShelfCaptureTarget.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"

#include <QPointer>
#include <QUrl>

namespace vq::app {

using shelf::FilmRecord;
using shelf::ShelfImageSource;

// The capture target is built from *m_controller because the parameter has already been moved from
// and is null by then. The controller passed in must not be null.
ShelfPortAdapter::ShelfPortAdapter(std::unique_ptr<shelf::FilmShelfController> controller)
    : m_controller(std::move(controller)), m_captureTarget(std::make_unique<capture::ShelfCaptureTarget>(*m_controller))
{
}

ShelfPortAdapter::~ShelfPortAdapter() = default;

bool ShelfPortAdapter::isShelfEnabled() const
{
    return m_controller->isShelfEnabled();
}

bool ShelfPortAdapter::isBreezeEnabled() const
{
    return m_controller->isBreezeEnabled();
}

void ShelfPortAdapter::setBreezeEnabled(bool enabled)
{
    m_controller->setBreezeEnabled(enabled);
}

void ShelfPortAdapter::applyDarkTheme(bool dark)
{
    m_controller->setDarkCord(dark);
}

void ShelfPortAdapter::setPaused(bool paused)
{
    m_controller->setPaused(paused);
}

void ShelfPortAdapter::schedulePointerTick(double delay)
{
    m_controller->schedulePointerTick(delay);
}

bool ShelfPortAdapter::isRevealed() const
{
    return m_controller->isRevealed();
}

void ShelfPortAdapter::reveal(double seconds)
{
    m_controller->reveal(seconds);
}

void ShelfPortAdapter::showStatus(const QString& text, double seconds)
{
    m_controller->showStatus(text, seconds);
}

int ShelfPortAdapter::recordCount() const
{
    return int(m_controller->store().records().size());
}

void ShelfPortAdapter::importFiles(const QStringList& paths, qsizetype leftOut,
                                   std::function<void(const QString& failure)> done)
{
    QList<shelf::ShelfImageSource> sources;
    for (const QString& path : paths) {
        sources.append(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path)));
    }
    // A busy shelf refuses on its status line; the requester learns it too, as any failure.
    m_controller->importSources(sources, std::move(done), leftOut);
}

void ShelfPortAdapter::paste()
{
    m_controller->paste();
}

void ShelfPortAdapter::restoreDefaults(bool announce)
{
    m_controller->restoreDefaults(announce);
}

void ShelfPortAdapter::flushPendingWrites()
{
    m_controller->flushPendingWrites();
}

void ShelfPortAdapter::hangRecording(const QString& path,
                                     std::function<void(const std::optional<QString>& refusal)> done)
{
    // The wrapper lets callers pass an empty done: calling an empty std::function would throw. It
    // owns the callback, so the caller's copy need not outlive the request.
    m_controller->hangRecording(path, [done = std::move(done)](std::optional<QString> error) {
        if (done) {
            done(error);
        }
    });
}

void ShelfPortAdapter::purgeDiscarded()
{
    m_controller->store().purgeDiscarded();
}

// Looks at the first record that is not a video, in the store's order, and gives its id with its
// thumbnail.
std::optional<ShelfPort::RecentItem> ShelfPortAdapter::recentItem()
{
    for (const FilmRecord& record : m_controller->store().records()) {
        if (record.isVideo()) {
            continue;
        }
        const QImage thumbnail = m_controller->thumbnails().thumbnail(record.id);
        // A missing thumbnail ends the search instead of moving on. With a video, then image A
        // without a thumbnail, then image B, the result is nothing, not B, so an older item is not
        // passed off as the recent one.
        if (thumbnail.isNull()) {
            return std::nullopt;
        }
        return RecentItem{record.id, thumbnail};
    }
    return std::nullopt;
}

bool ShelfPortAdapter::openItem(const QUuid& id, const QRectF& anchor)
{
    // Checked before opening so that false means the id is no longer on the shelf; the menu's
    // recent item turns that into its out-of-date message.
    if (!m_controller->store().record(id)) {
        return false;
    }
    // QRectF::isNull() looks only at the size: a rectangle at (10, 20) with width and height 0
    // counts as no anchor, whatever its position.
    m_controller->openRecord(id, true, anchor.isNull() ? std::nullopt : std::optional<QRectF>(anchor));
    return true;
}

bool ShelfPortAdapter::hasItem(const QUuid& id) const
{
    return m_controller->store().record(id) != nullptr;
}

QImage ShelfPortAdapter::itemImage(const QUuid& id) const
{
    return m_controller->store().loadImage(id);
}

// Loads the image of the first image record through the store, not its thumbnail; a null image
// means there is no such record or loading gave none.
QImage ShelfPortAdapter::latestImage() const
{
    for (const FilmRecord& record : m_controller->store().records()) {
        if (record.isImage()) {
            return m_controller->store().loadImage(record.id);
        }
    }
    return {};
}

void ShelfPortAdapter::clearAway()
{
    // An interaction in progress wins: the shelf then stays as it is, and the caller is not told.
    if (m_controller->hasInteractions()) {
        return;
    }
    // The state silencing leaves: not revealed, no hold.
    m_controller->setRevealState(shelf::ShelfRevealState{});
    m_controller->presentation().applyPresentation(true);
}

QString ShelfPortAdapter::saveItem(const QUuid& id)
{
    return m_controller->saveToDefaultFolder(id);
}

void ShelfPortAdapter::undoDiscard()
{
    m_controller->discardUndo().undoDiscard();
}

bool ShelfPortAdapter::canUndoDiscard() const
{
    return m_controller->store().canUndoDiscard();
}

capture::CaptureShelf* ShelfPortAdapter::captureTarget()
{
    return m_captureTarget.get();
}

// Nothing here ends a suspension by itself, so a call with true needs a later one with false.
void ShelfPortAdapter::setHiddenForRecording(bool hidden)
{
    hidden ? m_controller->suspend() : m_controller->endSuspension();
}

} // namespace vq::app

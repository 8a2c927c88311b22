#pragma once

#include "platform/Preferences.h"
#include "stitching/StitchLayout.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class DeferredImageWrites;
class ShelfThumbnails;
struct ShelfStitchPreview;

// Joins several images of the shelf into one new film and hands it to the stitch preview (the
// opener the shell sets); without a preview the image goes to the clipboard. With a preview
// the sources are read and composed off the main thread: the preview opens at once on a picture
// made of the cards' thumbnails, and the film is hung when the composition arrives (the shelf's
// stitchComposed, or stitchFailed). Main thread only.
class ShelfStitchHandOff {
public:
    ShelfStitchHandOff(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails,
                       DeferredImageWrites& deferredWrites, platform::Preferences& preferences);

    // Joins the chosen images (else every image, oldest first) into a new film, hangs it and
    // hands it on. Returns the new record (still being composed when a preview is set), or none
    // when it failed (said on the status pill).
    std::optional<QUuid> stitch(stitching::Direction direction);
    // Drops the stitch id while it is still being composed: nothing is hung for it.
    void cancel(const QUuid& id);
    bool composing() const { return m_composing.has_value(); }
    // Who shows a stitch (the shell's preview, which puts the image on the clipboard). Unset,
    // a stitch is composed at once and the shelf copies it itself.
    void setPreviewOpener(std::function<void(const ShelfStitchPreview& preview)> opener)
    {
        m_openPreview = std::move(opener);
    }

    // One source: an edited image not yet written, else the file it is read from.
    struct SourceRead {
        QImage image;
        QString path;
    };
    struct Composition {
        QList<QImage> images;
        QList<QImage> aligned;
        QImage image;
        QString error; // the user-facing text when it failed
    };
    // Reads, aligns and composes the sources; any thread, never throws.
    static Composition compose(const QList<SourceRead>& reads, const ShelfStitchPreview& settings);

private:
    std::optional<QUuid> fail(const QString& text);
    // Hangs a composed stitch as a new film and hands it on; none when it could not be hung.
    std::optional<QUuid> hang(ShelfStitchPreview preview, const Composition& composition);

    // Shows the stitch's card once its picture and the index naming it are on disk.
    void announceWhenKept(const QUuid& id);
    void reportNotKept();

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    ShelfThumbnails& m_thumbnails;
    DeferredImageWrites& m_deferredWrites;
    platform::Preferences& m_preferences;
    std::optional<QUuid> m_composing;
    std::function<void(const ShelfStitchPreview&)> m_openPreview;
};

} // namespace vq::shelf

#pragma once

#include "shelf/import/Cancellation.h"
#include "shelf/import/FilePoster.h"
#include "shelf/import/ShelfImageSource.h"
#include "shelf/import/VideoProbe.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace vq {

// What a source becomes before it is added to the store.
struct ResolvedShelfImport {
    enum class Kind { image, video, file };
    Kind kind = Kind::image;
    QImage image;                     // image
    QImage thumbnail;                 // image: the card's picture (makeShelfThumbnail of image)
    // image file: its bytes when they are an upright PNG, which the store keeps as the poster
    // without reading the file again or encoding the image
    QByteArray uprightPng;
    std::optional<QString> path;      // the normalised file path (none for bytes and web images)
    RecordingShelfMedia media;        // video
    ShelfFilePoster::Output poster;   // file
    bool isDirectory = false;         // file: kept by reference in the store
};

// Turns a source into a decoded image; throws PirkError or ImportCancelled.
using ShelfImageLoaderFunction = std::function<QImage(const ShelfImageSource&, const CancelToken*)>;
// loadImage with the program's fetch rules and a cap of 32,000,000 bytes. With this loader an
// image file is read once and its card picture made beside the decode (loadImageFileWithCard).
ShelfImageLoaderFunction defaultImageLoader();

// The extensions that make a file a video whatever its type says.
const QStringList& videoFileExtensions();
inline constexpr qint64 kMaxImageFileBytes = 32'000'000;

// Resolves one source off the main thread: reads metadata, decodes, probes, draws posters;
// writes nothing. Throws PirkError, ImportCancelled, or the loader's error for bytes and web
// sources. A file whose probe or decode fails becomes a file item.
ResolvedShelfImport resolveImport(const ShelfImageSource& source, const ShelfImageLoaderFunction& loader,
                                  const CancelToken* cancel = nullptr);

// Resolves sources one after another, in order, leaving out those that fail. Throws only
// ImportCancelled (checked before each source).
QList<ResolvedShelfImport> resolveImports(const QList<ShelfImageSource>& sources, const ShelfImageLoaderFunction& loader,
                                          const CancelToken* cancel = nullptr);

} // namespace vq

#pragma once

#include "shelf/import/Cancellation.h"
#include "shelf/import/FilePoster.h"
#include "shelf/import/ShelfImageSource.h"
#include "shelf/import/VideoProbe.h"
#include "shelf/store/ResolvedShelfImport.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace vq::shelf {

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
// resolveImport that, through the default loader, reads only the card of an image file whose
// card costs a fraction of its full decode (a large JPEG): the item then holds the card, the
// bytes and the size, and decodeImageFully gives its image later.
ResolvedShelfImport resolveImportCardFirst(const ShelfImageSource& source, const ShelfImageLoaderFunction& loader,
                                           const CancelToken* cancel = nullptr);
// The image of an item resolveImportCardFirst left undecoded (the same checks as the first
// read). Throws PirkError; any thread.
void decodeImageFully(ResolvedShelfImport& item);

// Resolves sources one after another, in order, leaving out those that fail. Throws only
// ImportCancelled (checked before each source).
QList<ResolvedShelfImport> resolveImports(const QList<ShelfImageSource>& sources,
                                          const ShelfImageLoaderFunction& loader, const CancelToken* cancel = nullptr);

} // namespace vq::shelf

#pragma once

#include "shelf/import/Cancellation.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/import/ShelfImageSource.h"

#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QUrl>

#include <functional>

namespace vq::shelf {

// The rules a web fetch follows. The defaults are the program's; tests loosen them to reach a
// server on the loopback address.
struct RemoteFetchPolicy {
    std::function<bool(const QUrl&)> urlAllowed; // default isSafeRemoteURL
    std::function<bool(const QHostAddress&)> addressAllowed; // default isPublicAddress
    // Resolves a host name; default QHostInfo. Every address must be allowed, and the request
    // goes to the address that was checked, so a name cannot be re-pointed in between.
    std::function<QList<QHostAddress>(const QString& host)> resolve;
    int idleTimeoutMs = 20'000; // no bytes for this long ends the request
    int resourceTimeoutMs = 40'000; // the whole download
    int maxRedirects = 10;
};

RemoteFetchPolicy defaultRemoteFetchPolicy();

namespace loader {

inline constexpr qint64 kMaxLocalImageFileBytes = 32'000'000;
inline constexpr qint64 kDefaultDownloadCap = 32'000'000;

// Decodes a source: bytes as they are, a local image file of at most 32,000,000 bytes, or a web
// image of at most cap bytes. Blocking; run it off the main thread (a web fetch runs its own
// event loop in the calling thread). Throws PirkError, or ImportCancelled once cancel is set.
QImage loadImage(const ShelfImageSource& source, qint64 cap = kDefaultDownloadCap, const CancelToken* cancel = nullptr,
                 const RemoteFetchPolicy& policy = defaultRemoteFetchPolicy());

// loadImage of a local file that also gives the card picture and the bytes it decoded, so the
// file is read once (decodeImageDataWithCard). Same limits and errors.
struct LoadedImageFile {
    DecodedImage decoded;
    QByteArray bytes;
};
LoadedImageFile loadImageFileWithCard(const QString& path, const CancelToken* cancel = nullptr);
// The same through decodeImageCardFirst: a large JPEG gives its card alone, for now.
LoadedImageFile loadImageFileCardFirst(const QString& path, const CancelToken* cancel = nullptr);

// The body of a web image under the same rules, undecoded.
QByteArray fetchRemoteImageBytes(const QUrl& url, qint64 cap, const CancelToken* cancel,
                                 const RemoteFetchPolicy& policy);

} // namespace loader

// A file that is only a placeholder of a cloud copy: on this desktop, a name ending in ".icloud".
bool isICloudPlaceholder(const QString& path);

} // namespace vq::shelf

#include "shelf/import/ImportResolution.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/LoadImage.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace vq::shelf {

namespace {

const QString kICloud = QStringLiteral("该文件还在 iCloud 云端，已开始自动下载，稍后再拖入");
const QString kNotFound = QStringLiteral("找不到这个文件或文件夹");
const QString kSpecialFile = QStringLiteral("不支持挂入这种特殊文件");

[[noreturn]] void refuse(const QString& key)
{
    throw foundation::PirkError(foundation::localized(key));
}

bool typeIs(const QMimeType& type, const char* family)
{
    if (!type.isValid() || type.isDefault()) {
        return false;
    }
    const QString prefix = QLatin1String(family);
    if (type.name().startsWith(prefix)) {
        return true;
    }
    const QStringList parents = type.allAncestors();
    return std::any_of(parents.begin(), parents.end(),
                       [&prefix](const QString& name) { return name.startsWith(prefix); });
}

// Whether the path lies on a file system the kernel makes up as it is read (/proc, /sys and their
// kin): its entries pass for regular files and folders, but hold the program's own environment,
// memory maps or live system state, and some never end.
bool isKernelTable(const QByteArray& native)
{
    struct statfs where {};
    if (::statfs(native.constData(), &where) != 0) {
        return false; // the lstat that follows tells what is wrong
    }
    static constexpr unsigned long kTables[] = {
        0x9fa0, // proc
        0x62656572, // sysfs
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0x27e0eb, // cgroup
        0x63677270, // cgroup2
        0xcafe4a11, // bpf
        0x62656570, // configfs
        0x6165676c, // pstore
        0xde5e81e4, // efivarfs
        0xf97cff8c, // selinuxfs
        0x1cd1, // devpts
        0x65735543, // fusectl
        0x42494e4d, // binfmt_misc
        0x19800202, // mqueue
        0x6e736673, // nsfs
    };
    const auto type = static_cast<unsigned long>(where.f_type);
    return std::find(std::begin(kTables), std::end(kTables), type) != std::end(kTables);
}

// A named type, so that resolution can tell the default loader from one a caller put in.
struct DefaultImageLoader {
    QImage operator()(const ShelfImageSource& source, const CancelToken* cancel) const
    {
        return loader::loadImage(source, loader::kDefaultDownloadCap, cancel);
    }
};

// How much of an image file is read now: all of it, or only its card when that is cheaper.
enum class Detail { full, cardFirst };

// The image of a file: through the default loader read once, with the card made beside the
// decode; through another loader as it gives it.

void loadImageFile(ResolvedShelfImport& result, const QString& path, const ShelfImageLoaderFunction& loader,
                   const CancelToken* cancel, Detail detail)
{
    if (loader.target<DefaultImageLoader>()) {
        loader::LoadedImageFile loaded = detail == Detail::cardFirst ? loader::loadImageFileCardFirst(path, cancel)
                                                                     : loader::loadImageFileWithCard(path, cancel);
        result.image = loaded.decoded.image;
        result.thumbnail = loaded.decoded.card;
        if (result.image.isNull()) {
            result.undecoded = loaded.bytes;
            result.imageSize = loaded.decoded.size;
        }
        if (loaded.decoded.upright && loaded.decoded.format == "png") {
            result.uprightPng = loaded.bytes;
        }
        return;
    }
    result.image = loader(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path)), cancel);
    result.thumbnail = makeShelfThumbnail(result.image);
}

ResolvedShelfImport fileItem(const QString& path, bool isDirectory)
{
    ResolvedShelfImport result;
    result.kind = ResolvedShelfImport::Kind::file;
    result.path = path;
    result.poster = poster::makePoster(path, isDirectory);
    result.isDirectory = isDirectory;
    return result;
}

ResolvedShelfImport resolveFile(const QString& path, const ShelfImageLoaderFunction& loader, const CancelToken* cancel,
                                Detail detail)
{
    if (isICloudPlaceholder(path)) {
        refuse(kICloud);
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat target {};
    if (::stat(native.constData(), &target) != 0) {
        refuse(kNotFound);
    }
    struct stat entry {};
    // A link is not followed: what it names can change between now and the store's copy.
    if (::lstat(native.constData(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        refuse(kSpecialFile);
    }
    if (isKernelTable(native)) {
        refuse(kSpecialFile);
    }
    if (S_ISDIR(entry.st_mode)) {
        return fileItem(path, true);
    }
    if (!S_ISREG(entry.st_mode)) {
        refuse(kSpecialFile); // sockets, devices and pipes
    }
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);

    if (typeIs(type, "video/") || videoFileExtensions().contains(extension)) {
        try {
            ResolvedShelfImport result;
            result.kind = ResolvedShelfImport::Kind::video;
            result.path = path;
            result.media = probeShelfVideo(path);
            return result;
        } catch (const foundation::PirkError& error) {
            qCInfo(lcShelf) << "video probe failed, hung as a file:" << error.message();
        }
        return fileItem(path, false);
    }
    if (typeIs(type, "image/") && entry.st_size <= kMaxImageFileBytes) {
        try {
            ResolvedShelfImport result;
            result.kind = ResolvedShelfImport::Kind::image;
            result.path = path;
            loadImageFile(result, path, loader, cancel, detail);
            return result;
        } catch (const ImportCancelled&) {
            throw;
        } catch (const std::exception& error) {
            qCInfo(lcShelf) << "image file not decoded, hung as a file:" << error.what();
        }
    }
    return fileItem(path, false);
}

} // namespace

const QStringList& videoFileExtensions()
{
    static const QStringList extensions = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                           QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                           QStringLiteral("ts"),  QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                           QStringLiteral("3gp"), QStringLiteral("flv"), QStringLiteral("wmv")};
    return extensions;
}

ShelfImageLoaderFunction defaultImageLoader()
{
    return DefaultImageLoader{};
}

namespace {

ResolvedShelfImport resolve(const ShelfImageSource& source, const ShelfImageLoaderFunction& loader,
                            const CancelToken* cancel, Detail detail)
{
    throwIfCancelled(cancel);
    if (source.kind != ShelfImageSource::Kind::fileURL) {
        ResolvedShelfImport result;
        result.kind = ResolvedShelfImport::Kind::image;
        result.image = loader(source, cancel);
        result.thumbnail = makeShelfThumbnail(result.image);
        return result;
    }
    return resolveFile(QDir::cleanPath(source.url.toLocalFile()), loader, cancel, detail);
}

} // namespace

ResolvedShelfImport resolveImport(const ShelfImageSource& source, const ShelfImageLoaderFunction& loader,
                                  const CancelToken* cancel)
{
    return resolve(source, loader, cancel, Detail::full);
}

ResolvedShelfImport resolveImportCardFirst(const ShelfImageSource& source, const ShelfImageLoaderFunction& loader,
                                           const CancelToken* cancel)
{
    return resolve(source, loader, cancel, Detail::cardFirst);
}

void decodeImageFully(ResolvedShelfImport& item)
{
    if (!item.image.isNull() || item.undecoded.isEmpty()) {
        return;
    }
    QImage image = decodeImageData(item.undecoded);
    if (image.size() != item.imageSize) {
        // the header promised another size than the pixels have: not the picture the card showed
        throw foundation::PirkError(foundation::localized(QStringLiteral("无法打开图片")));
    }
    item.image = std::move(image);
    item.undecoded.clear();
}

QList<ResolvedShelfImport> resolveImports(const QList<ShelfImageSource>& sources,
                                          const ShelfImageLoaderFunction& loader, const CancelToken* cancel)
{
    QList<ResolvedShelfImport> results;
    for (const ShelfImageSource& source : sources) {
        throwIfCancelled(cancel);
        try {
            results.append(resolveImport(source, loader, cancel));
        } catch (const std::exception& error) {
            // A cancellation inside one source skips that source; the next check ends the batch.
            qCInfo(lcShelf) << "import source skipped:" << error.what();
        }
    }
    return results;
}

} // namespace vq::shelf

#pragma once

#include "foundation/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMimeData;

namespace vq::shelf {

// The pasteboard types the shelf reads, named as on the X11 clipboard and in drags. The image
// clipboard itself (writing, lazy copies, snapshots) is foundation/Pasteboard.
namespace pasteboardType {
inline const QString fileURL = QStringLiteral("vorquell/file-url"); // file entries of text/uri-list
inline const QString url = QStringLiteral("text/uri-list");
inline const QString plainText = QStringLiteral("text/plain");
inline const QString png = foundation::kPNGMimeType; // the type the program's own copies offer
inline const QString tiff = QStringLiteral("image/tiff");
inline const QString jpeg = QStringLiteral("image/jpeg");
inline const QString heic = QStringLiteral("image/heic");
inline const QString gif = QStringLiteral("image/gif");
inline const QString webp = QStringLiteral("image/webp");
} // namespace pasteboardType

// What the shelf's source rules read of a pasteboard: strings come as their UTF-8 bytes so a
// huge text can be measured before it is copied or parsed.
class PasteboardItem {
public:
    virtual ~PasteboardItem() = default;
    virtual std::optional<QByteArray> string(const QString& type) const = 0;
    virtual std::optional<QByteArray> data(const QString& type) const = 0;
};

class Pasteboard : public PasteboardItem {
public:
    virtual bool hasType(const QString& type) const = 0;
    // The file URLs on the pasteboard, in order; an unreadable list counts as none.
    virtual QList<QUrl> fileURLs() const = 0;
    virtual QList<std::shared_ptr<const PasteboardItem>> items() const = 0;
};

// A pasteboard over Qt's clipboard or drag data. Each entry of text/uri-list is an item (its
// string for the URL type, and for the file-URL type when it is a file URL); the first item
// also carries the image data and the plain text. Without a URI list there is one item holding
// everything. The QMimeData must outlive the pasteboard.
class MimePasteboard : public Pasteboard {
public:
    explicit MimePasteboard(const QMimeData& mime);

    bool hasType(const QString& type) const override;
    QList<QUrl> fileURLs() const override;
    QList<std::shared_ptr<const PasteboardItem>> items() const override;
    std::optional<QByteArray> string(const QString& type) const override;
    std::optional<QByteArray> data(const QString& type) const override;

private:
    const QMimeData& m_mime;
    QList<QByteArray> m_uriEntries;
};

} // namespace vq::shelf

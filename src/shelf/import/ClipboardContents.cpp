/*
 * Builds a new QMimeData, owned by the caller, from what the clipboard returns type by type,
 * leaving out types for which it returns nothing.
 */
#include "shelf/import/ClipboardContents.h"

#include "platform/Clipboard.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/import/ShelfSources.h"

namespace vq::shelf {

std::unique_ptr<QMimeData> clipboardContents(const platform::Clipboard& clipboard)
{
    auto contents = std::make_unique<QMimeData>();
    for (const QString& type : {pasteboardType::url, pasteboardType::plainText, loader::ownedFilmDragType}) {
        if (const std::optional<QByteArray> data = clipboard.read(type)) {
            contents->setData(type, *data);
        }
    }
    for (const QString& type : {pasteboardType::png, pasteboardType::tiff, pasteboardType::jpeg, pasteboardType::heic,
                                pasteboardType::gif, pasteboardType::webp}) {
        if (const std::optional<QByteArray> data = clipboard.read(type)) {
            contents->setData(type, *data);
            // Empty data is stored but does not end the search: with an empty PNG and a filled
            // TIFF both are set, and JPEG is not read.
            if (!data->isEmpty()) {
                break;
            }
        }
    }
    return contents;
}

} // namespace vq::shelf

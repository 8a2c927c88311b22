#pragma once

#include "platform/Preferences.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class ShelfThumbnails;

// The cards' PDF actions: an image record written as a PDF (into a destination, else the
// screenshot folder) and hung as a file; a PDF's first ten pages hung as images; all its pages
// (up to 200) exported as PNG files. Failures are said on the status pill. Main thread only.
class ShelfPdfActions {
public:
    ShelfPdfActions(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails,
                    platform::Preferences& preferences);

    std::optional<QString> convertImageToPDF(const QUuid& id, std::optional<QString> destination = std::nullopt);
    struct PagesHung {
        int hung = 0;
        int total = 0;
        QList<QUuid> ids;
    };
    PagesHung convertPDFToImages(const QUuid& id);
    std::optional<QString> exportPDFPages(const QUuid& id, std::optional<QString> destination = std::nullopt,
                                          bool open = true);

private:
    std::optional<QString> pdfPayload(const QUuid& id);
    void fail(const QString& text);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    ShelfThumbnails& m_thumbnails;
    platform::Preferences& m_preferences;
};

} // namespace vq::shelf

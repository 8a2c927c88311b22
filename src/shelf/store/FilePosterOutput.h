#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

namespace vq::shelf::poster {

// The poster of a file, folder or PDF item with the facts the store records.
struct Output {
    QImage poster;
    qint64 width = 0; // 240 for a drawn card (points; the image is 480 x 336); pixels for a PDF
    qint64 height = 0; // 168 for a drawn card
    bool isFolder = false;
    qint64 size = 0; // bytes; 0 for folders and when unknown
    QDateTime creationDate;
};

// The item's last path component, trimmed, "/" and ":" made "-"; the fallback when unusable.
QString displayName(const QString& path, const QString& fallback);

} // namespace vq::shelf::poster

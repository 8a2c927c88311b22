/*
 * Carries a drag's URIs and film ids as ordinary stored data and serves the optional picture
 * lazily. formats() and hasFormat() offer the PNG on the strength of its path alone;
 * retrieveData() opens the file at the first request and answers later ones from the cached bytes.
 */
#include "shelf/views/FilmDragMimeData.h"

#include "shelf/ShelfLog.h"
#include "shelf/import/ShelfSources.h"

#include <QFile>
#include <QUrl>

namespace vq::shelf {

namespace {

const QString kPngType = QStringLiteral("image/png");

} // namespace

FilmDragMimeData::FilmDragMimeData(const QList<QUrl>& urls, const QByteArray& ownedIds, std::optional<QString> pngFile)
    : m_pngFile(std::move(pngFile))
{
    setUrls(urls);
    setData(loader::ownedFilmDragType, ownedIds);
}

QStringList FilmDragMimeData::formats() const
{
    QStringList types = QMimeData::formats();
    if (m_pngFile) {
        types.append(kPngType);
    }
    return types;
}

bool FilmDragMimeData::hasFormat(const QString& mimeType) const
{
    return (m_pngFile && mimeType == kPngType) || QMimeData::hasFormat(mimeType);
}

QVariant FilmDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!m_pngFile || mimeType != kPngType) {
        return QMimeData::retrieveData(mimeType, type);
    }
    // A set but empty m_png records a failed read, so later requests return nothing without trying
    // the file again.
    if (!m_png) {
        ++m_reads;
        QFile file(*m_pngFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_png = file.readAll();
        }
        // A read that breaks off partway is dropped whole, so the receiver gets no truncated PNG.
        if (!m_png || file.error() != QFileDevice::NoError) {
            // The receiver gets nothing for the picture; the files still go as URIs.
            qCInfo(lcShelf) << "the dragged film goes without its picture:" << file.fileName() << file.errorString();
            m_png = QByteArray();
        }
    }
    if (m_png->isEmpty()) {
        return {};
    }
    return *m_png;
}

} // namespace vq::shelf

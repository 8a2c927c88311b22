#pragma once

#include <QMimeData>
#include <QString>

#include <optional>

namespace vq::shelf {

// What a drag of films from the shelf carries: the films' files as URIs, their ids under the
// shelf's own type and, for a single image, its PNG. The PNG file is read only when a receiver
// asks for "image/png", so a drag starts without reading a whole picture on the main thread;
// it is read at most once.
class FilmDragMimeData final : public QMimeData {
public:
    // pngFile: the picture offered as "image/png", or none.
    FilmDragMimeData(const QList<QUrl>& urls, const QByteArray& ownedIds, std::optional<QString> pngFile);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // How often the picture was read from its file (0 or 1).
    int pictureReads() const { return m_reads; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::optional<QString> m_pngFile;
    mutable std::optional<QByteArray> m_png;
    mutable int m_reads = 0;
};

} // namespace vq::shelf

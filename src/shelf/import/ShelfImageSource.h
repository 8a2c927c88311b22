#pragma once

#include <QByteArray>
#include <QUrl>

namespace vq::shelf {

// Something to hang on the shelf: encoded image bytes, a file on disk or a web address.
struct ShelfImageSource {
    enum class Kind { data, fileURL, remoteURL };

    Kind kind = Kind::data;
    QByteArray bytes; // data
    QUrl url; // fileURL (normalised) or remoteURL (http or https)

    static ShelfImageSource fromData(QByteArray bytes) { return {Kind::data, std::move(bytes), {}}; }
    static ShelfImageSource fromFileURL(QUrl url) { return {Kind::fileURL, {}, std::move(url)}; }
    static ShelfImageSource fromRemoteURL(QUrl url) { return {Kind::remoteURL, {}, std::move(url)}; }

    bool operator==(const ShelfImageSource&) const = default;
};

} // namespace vq::shelf

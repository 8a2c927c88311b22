#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::foundation {

// The skin image of that name (the resource ":/Skin/<name>.png"), or nullopt when there is none
// or it cannot be read. Found images are cached; misses are not, so a later call tries again.
// Main thread. The names in use: "status-logo" (status item) and "logo" (popup menu header).
std::optional<QImage> skinImage(const QString& name);

// Drops every cached skin image except "status-logo", which the status item keeps using.
// Memory relief calls this.
void trimSkinImageCache();

// The names currently cached, sorted.
QStringList cachedSkinImageNames();

} // namespace vq::foundation

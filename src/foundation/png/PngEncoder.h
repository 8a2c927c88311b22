#pragma once

#include "foundation/png/EncodeSettings.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vq::foundation::png {

// Encodes a non-null image as PNG: horizontal bands are filtered and deflated in parallel and
// joined into one zlib stream. Nothing when the image is null or encoding fails.
std::optional<QByteArray> encodePng(const QImage& image, const EncodeSettings& settings = {});

} // namespace vq::foundation::png

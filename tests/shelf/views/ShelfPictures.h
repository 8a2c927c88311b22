#pragma once

#include "shelf/store/FilmRecord.h"

#include <QImage>

namespace vq::shelf::test {

// A small made-up screenshot: a window with a title bar and a few blocks, in a hue.
QImage fakeScreenshot(int width, int height, int hue);

FilmRecord filmRecord(qint64 width, qint64 height, std::optional<QString> kind = std::nullopt);

} // namespace vq::shelf::test

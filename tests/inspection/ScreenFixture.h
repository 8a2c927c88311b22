#pragma once

#include "inspection/RulerBoxDetector.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <ostream>

// Readable failure messages for the geometry the detector answers.
inline void PrintTo(const QRectF& r, std::ostream* out)
{
    *out << "QRectF(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace vq::test {

// Small synthetic screen images drawn pixel by pixel, so every edge lands exactly where the
// test says.
class ScreenFixture {
public:
    ScreenFixture(int width, int height, QColor background);

    ScreenFixture& fill(const QRect& rect, QColor colour);
    // A one-pixel border on the outermost pixels of rect.
    ScreenFixture& outline(const QRect& rect, QColor colour);
    // Adds a deterministic offset of -amplitude ... amplitude to every channel of every pixel in rect.
    ScreenFixture& noise(const QRect& rect, int amplitude, std::uint32_t seed = 1);

    const QImage& image() const { return m_image; }
    QImage transposed() const;
    // A detector at one pixel per point.
    inspection::RulerBoxDetector detector() const;

private:
    QImage m_image;
};

} // namespace vq::test

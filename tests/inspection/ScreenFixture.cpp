/*
 * Paints solid rectangles, one-pixel borders and noise into a single RGB32 image and hands it to a
 * detector. The drawing calls change that image in place and return the fixture, so they chain and
 * later ones paint over earlier ones.
 */
#include "ScreenFixture.h"

#include <QTransform>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace vq::test {

ScreenFixture::ScreenFixture(int width, int height, QColor background) : m_image(width, height, QImage::Format_RGB32)
{
    m_image.fill(background);
}

ScreenFixture& ScreenFixture::fill(const QRect& rect, QColor colour)
{
    // An empty overlap has its bottom above its top, so the loops don't run.
    const QRect clipped = rect & m_image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            m_image.setPixelColor(x, y, colour);
        }
    }
    return *this;
}

ScreenFixture& ScreenFixture::outline(const QRect& rect, QColor colour)
{
    fill(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    // With rect (20, 20, 60, 50) on a 60-row image this row is 69, which fill clips away, leaving
    // the border open below.
    fill(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    fill(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    fill(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
    return *this;
}

ScreenFixture& ScreenFixture::noise(const QRect& rect, int amplitude, std::uint32_t seed)
{
    // Seeded anew per call, so repeating a call draws the same offsets.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-amplitude, amplitude);
    const QRect clipped = rect & m_image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = m_image.pixelColor(x, y);
            // Clamped at the ends: 253 + 4 gives 255.
            const auto shift = [&](int v) { return std::clamp(v + offset(random), 0, 255); };
            m_image.setPixelColor(x, y, QColor(shift(c.red()), shift(c.green()), shift(c.blue())));
        }
    }
    return *this;
}

QImage ScreenFixture::transposed() const
{
    // Sides swap and (x, y) lands on (y, x): a diagonal mirror, not a rotation.
    QImage out(m_image.height(), m_image.width(), m_image.format());
    for (int y = 0; y < m_image.height(); ++y) {
        for (int x = 0; x < m_image.width(); ++x) {
            out.setPixel(y, x, m_image.pixel(x, y));
        }
    }
    return out;
}

inspection::RulerBoxDetector ScreenFixture::detector() const
{
    std::optional<inspection::RulerBoxDetector> detector =
        inspection::RulerBoxDetector::create(m_image, m_image.size());
    if (!detector) {
        throw std::runtime_error("fixture too small for a detector");
    }
    // Moved because the detector can't be copied.
    return std::move(*detector);
}

} // namespace vq::test

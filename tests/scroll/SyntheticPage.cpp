/*
 * Draws synthetic pages and bars, and cuts from them the frames that a scrolling window would
 * show. A page builder appends bands of text, lists, pictures or flat colour and stacks them into
 * one image at the end; a view then places a slice of that page between its header and footer. The
 * content comes from a seeded generator whose state moves with every draw, so adding or reordering
 * bands changes the ones after them. Bands, pages and bars are RGB32, and rows are copied as raw
 * bytes, so the parts joined together must have equal width.
 */
#include "SyntheticPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq::test {

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kInk = 0xff202124;
constexpr QRgb kGreyInk = 0xff70757a;

// Clips the rectangle to the image, so callers may draw across its edges. A rectangle wholly to
// the right has x0 beyond x1; taking the larger as the end makes the range empty instead of
// reversed.
void fill(QImage& image, int x, int y, int w, int h, QRgb colour)
{
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, image.width());
    const int y1 = std::min(y + h, image.height());
    for (int row = y0; row < y1; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(line + x0, line + std::max(x0, x1), colour);
    }
}

// One glyph-like mark: stems and bars in a cell of the given x-height, some with ascender or
// descender, so that rows of text have the uneven texture of real type.
int drawGlyph(QImage& image, int x, int baseline, int xHeight, QRgb ink, FixtureRandom& random)
{
    // The baseline is the first row below the x-height. At x-height 9 the glyph is 4 to 6 wide
    // with strokes of 1, an ascender adds 4 rows and a descender 3.
    const int width = random.between(xHeight / 2, xHeight * 3 / 4);
    const int stroke = std::max(1, xHeight / 6);
    const int top = baseline - xHeight;
    const int shape = random.between(0, 5);
    const int ascender = shape == 1 ? xHeight / 2 : 0;
    const int descender = shape == 2 ? xHeight / 3 : 0;
    fill(image, x, top - ascender, stroke, xHeight + ascender + descender, ink); // left stem
    if (shape != 3) {
        fill(image, x + width - stroke, top, stroke, xHeight, ink); // right stem
    }
    if (shape == 0 || shape == 4) {
        fill(image, x, top, width, stroke, ink); // top bar
    }
    if (shape == 4 || shape == 5) {
        fill(image, x, baseline - stroke, width, stroke, ink); // bottom bar
    }
    if (shape == 3) {
        fill(image, x, top + xHeight / 2, width, stroke, ink); // cross bar
    }
    return width;
}

// A line of words from x to at most right; returns nothing, draws into image.
void drawWords(QImage& image, int x, int right, int baseline, int xHeight, QRgb ink, FixtureRandom& random)
{
    // The right limit is tested before a glyph is drawn, so the last one may reach past it by less
    // than its width. How many random numbers are used depends on the space, so another page width
    // also changes what follows.
    while (x < right) {
        const int letters = random.between(2, 9);
        for (int i = 0; i < letters && x < right; ++i) {
            x += drawGlyph(image, x, baseline, xHeight, ink, random) + std::max(1, xHeight / 5);
        }
        x += xHeight; // word space
    }
}

QRgb vividColour(FixtureRandom& random)
{
    // The saturation floor of 120 keeps the squares clearly coloured against the white page and
    // the grey inks.
    return QColor::fromHsv(random.between(0, 359), random.between(120, 230), random.between(150, 240)).rgb();
}

} // namespace

// The state advances by a constant and only the output is mixed, so any seed works, 0 included.
// The sums and products are meant to wrap, which unsigned arithmetic defines.
std::uint64_t FixtureRandom::next()
{
    // splitmix64
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int FixtureRandom::between(int low, int high)
{
    // Both ends are included: between(0, 5) takes the remainder by 6. The low end must not exceed
    // the high one.
    return low + int(next() % std::uint64_t(high - low + 1));
}

PageBuilder::PageBuilder(int width, std::uint64_t seed) : m_width(width), m_random(seed) {}

QImage PageBuilder::band(int height, QRgb colour) const
{
    QImage image(m_width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

PageBuilder& PageBuilder::text(int lines)
{
    constexpr int kLineHeight = 22;
    QImage image = band(lines * kLineHeight, kWhite);
    for (int line = 0; line < lines; ++line) {
        // Ragged right edge; now and then a short last line of a paragraph.
        const int right = line % 5 == 4 ? m_random.between(80, m_width / 2) : m_width - m_random.between(24, 90);
        // With the baseline at 16 of 22 rows, ascenders start at row 3 and descenders end at row
        // 18, so lines never touch.
        drawWords(image, 24, right, line * kLineHeight + 16, 9, line % 7 == 0 ? kGreyInk : kInk, m_random);
    }
    m_bands.push_back(image);
    return *this;
}

PageBuilder& PageBuilder::list(int items)
{
    // Within the 56 rows the square takes rows 10 to 45, the text baselines lie at 24 and 42, and
    // the separator is the last row.
    constexpr int kItemHeight = 56;
    QImage image = band(items * kItemHeight, kWhite);
    for (int item = 0; item < items; ++item) {
        const int y = item * kItemHeight;
        fill(image, 16, y + 10, 36, 36, vividColour(m_random));
        drawWords(image, 64, m_width - m_random.between(60, 200), y + 24, 9, kInk, m_random);
        drawWords(image, 64, m_width / 2 + m_random.between(0, m_width / 3), y + 42, 7, kGreyInk, m_random);
        fill(image, 64, y + kItemHeight - 1, m_width - 64, 1, 0xffe0e0e0);
    }
    m_bands.push_back(image);
    return *this;
}

PageBuilder& PageBuilder::picture(int height)
{
    QImage image = band(height, kWhite);
    const double phase = m_random.between(0, 1000) / 100.0;
    const int margin = 16;
    for (int y = 4; y < height - 4; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = margin; x < m_width - margin; ++x) {
            const double u = x / 37.0 + phase;
            const double v = y / 23.0 - phase;
            // One value from -8 to 8 is added to all three channels, giving the smooth waves a
            // grain that differs from pixel to pixel. The conversion to int comes first because an
            // unsigned difference would wrap below zero.
            const int noise = int(m_random.next() % 17) - 8;
            const int r = std::clamp(int(128 + 70 * std::sin(u) + 40 * std::cos(v * 0.7)) + noise, 0, 255);
            const int g = std::clamp(int(120 + 60 * std::sin(u * 0.5 + v)) + noise, 0, 255);
            const int b = std::clamp(int(110 + 80 * std::cos(v - u * 0.3)) + noise, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    m_bands.push_back(image);
    return *this;
}

PageBuilder& PageBuilder::flat(int height, QRgb colour)
{
    m_bands.push_back(band(height, colour));
    return *this;
}

PageBuilder& PageBuilder::repeatedItems(int items)
{
    // A separate builder with a fixed seed makes the item, so it is the same in all calls at one
    // width, and this page's own random sequence does not move.
    PageBuilder one(m_width, 7);
    const QImage item = one.list(1).build();
    for (int i = 0; i < items; ++i) {
        m_bands.push_back(item);
    }
    return *this;
}

// The bands are kept, so a builder can be built again or extended afterwards.
QImage PageBuilder::build() const
{
    int height = 0;
    for (const QImage& part : m_bands) {
        height += part.height();
    }
    QImage page(m_width, height, QImage::Format_RGB32);
    int y = 0;
    for (const QImage& part : m_bands) {
        for (int row = 0; row < part.height(); ++row, ++y) {
            std::memcpy(page.scanLine(y), part.constScanLine(row), size_t(part.bytesPerLine()));
        }
    }
    return page;
}

QImage fixedBar(int width, int height, bool dark, std::uint64_t seed)
{
    FixtureRandom random(seed);
    QImage bar(width, height, QImage::Format_RGB32);
    bar.fill(dark ? 0xff263238 : 0xfff1f3f4);
    const QRgb ink = dark ? 0xffeceff1 : 0xff3c4043;
    if (!dark) {
        fill(bar, 0, 0, width, 1, 0xffdadce0); // the border toward the page
    }
    // Leaves at least 4 rows above and below the icon, so the bar must be taller than 8 rows. A
    // 40-row bar gets icons of 24 starting at row 8.
    const int icon = std::min(24, height - 8);
    const int iconTop = (height - icon) / 2;
    for (int x = 12; x + icon < width / 3; x += icon + 16) {
        fill(bar, x, iconTop, icon, icon, vividColour(random));
    }
    drawWords(bar, width / 3, width - 40, height / 2 + 6, 11, ink, random);
    return bar;
}

// The scroll must keep the whole slice inside the page, since the rows are copied without a check.
// The row counter runs on through the three copies, so their order is the layout.
QImage ScrollView::frame(int scroll) const
{
    QImage image(page.width(), frameHeight, QImage::Format_RGB32);
    int y = 0;
    const auto copyRows = [&](const QImage& source, int from, int count) {
        for (int row = from; row < from + count; ++row, ++y) {
            std::memcpy(image.scanLine(y), source.constScanLine(row), size_t(source.bytesPerLine()));
        }
    };
    copyRows(header, 0, headerHeight());
    copyRows(page, scroll, bodyRows());
    copyRows(footer, 0, footerHeight());
    return image;
}

QImage ScrollView::longImage(int lastScroll) const
{
    // A window taller by the last scroll, seen from the top, shows all rows the capture passed,
    // with each bar once: 600 rows and a last scroll of 700 give 1300. The copy leaves this view
    // unchanged.
    ScrollView whole = *this;
    whole.frameHeight = frameHeight + lastScroll;
    return whole.frame(0);
}

} // namespace vq::test

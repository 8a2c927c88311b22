#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace vq::test {

// Deterministic numbers for fixtures (the standard distributions differ between libraries).
class FixtureRandom {
public:
    explicit FixtureRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    int between(int low, int high); // inclusive

private:
    std::uint64_t m_state;
};

// A tall page built top to bottom from bands that look like what scrolls in real windows:
// lines of text, list items, pictures and flat gaps. Opaque RGB32.
class PageBuilder {
public:
    PageBuilder(int width, std::uint64_t seed);

    PageBuilder& text(int lines);
    PageBuilder& list(int items);
    PageBuilder& picture(int height);
    PageBuilder& flat(int height, QRgb colour = 0xffffffff);
    // Identical list items, one under the other: content that repeats every item height.
    PageBuilder& repeatedItems(int items);

    QImage build() const;

private:
    QImage band(int height, QRgb colour) const;

    int m_width;
    FixtureRandom m_random;
    std::vector<QImage> m_bands;
};

// A fixed bar: a dark title bar (dark = true) or a light tool bar, with glyphs and icons.
QImage fixedBar(int width, int height, bool dark, std::uint64_t seed);

// A window over a page: a fixed header, the scrolling body and a fixed footer (either bar null).
struct ScrollView {
    QImage page;
    QImage header;
    QImage footer;
    int frameHeight = 0;

    int headerHeight() const { return header.isNull() ? 0 : header.height(); }
    int footerHeight() const { return footer.isNull() ? 0 : footer.height(); }
    int bodyRows() const { return frameHeight - headerHeight() - footerHeight(); }
    // The last scroll position that shows page rows only.
    int maxScroll() const { return page.height() - bodyRows(); }

    // What the window shows with the page scrolled by scroll rows.
    QImage frame(int scroll) const;
    // The long image of a capture whose last frame was taken at lastScroll: the header, the
    // page from its top to the last row shown, the footer.
    QImage longImage(int lastScroll) const;
};

} // namespace vq::test

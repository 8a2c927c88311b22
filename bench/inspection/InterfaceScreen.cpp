/*
 * Paints a synthetic desktop of overlapping windows and returns it together with the frames of
 * those windows, front-most first. A helper class couples a QPainter with a seeded random engine,
 * and its larger drawing steps are built from its smaller ones: windows from buttons and text
 * rows, and those from plain filled rectangles. Sizes, colours and content all come from that one
 * engine, so the order of calls is part of the result, and an extra draw anywhere changes the rest
 * of the picture. The background goes first, then the windows from back to front, then the menu
 * bar and dock.
 */
#include "InterfaceScreen.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <random>

namespace vq::bench {

namespace {

// Draws straight into the image it is given, which must outlive it.
class Painter {
public:
    Painter(QImage& image, std::uint32_t seed) : m_painter(&image), m_random(seed) {}

    // Both ends are included, and lo must not exceed hi. The standard fixes the engine's sequence
    // but not how the distribution maps it, so another standard library may give a different
    // picture for the same seed.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    QColor grey(int lo, int hi)
    {
        const int g = between(lo, hi);
        // A slight blue tint. The cap matters for the lightest greys: 252 would give 258, outside
        // QColor's range.
        return QColor(g, g, std::min(g + 6, 255));
    }

    void fill(const QRect& rect, const QColor& colour) { m_painter.fillRect(rect, colour); }

    // QRect's right() and bottom() are the last column and row inside the rectangle, so the
    // one-pixel border lies within it and a window's outline matches its reported frame.
    void outline(const QRect& rect, const QColor& colour)
    {
        fill(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
        fill(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
        fill(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
        fill(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
    }

    void gradient(const QRect& rect, const QColor& from, const QColor& to)
    {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        m_painter.fillRect(rect, g);
    }

    // Words of glyph-like strokes on one line of text.
    void textRow(int x, int y, int maxWidth, int size, const QColor& ink)
    {
        const int end = x + maxWidth;
        while (x < end) {
            const int word = between(2, 9);
            for (int i = 0; i < word && x < end; ++i) {
                const int glyph = between(size / 2, size);
                const int strokes = between(1, 3);
                for (int s = 0; s < strokes; ++s) {
                    const int sx = x + between(0, std::max(glyph - 2, 0));
                    const int top = y + between(0, size / 3);
                    // The height makes up for the lowered top, so all strokes end on the same row:
                    // with size 12, a stroke starting 3 lower is 9 high and both end at y + 11.
                    fill(QRect(sx, top, between(1, 2), size - (top - y)), ink);
                }
                fill(QRect(x, y + size - 1, glyph - 1, 1), ink);
                x += glyph + 1;
            }
            x += size / 2 + between(0, 3);
        }
    }

    void button(const QRect& rect, bool primary)
    {
        fill(rect, primary ? QColor(40, 110, 230) : grey(225, 240));
        outline(rect, primary ? QColor(30, 90, 200) : grey(170, 190));
        // The text is 10 high, so starting 5 above the centre puts it in the middle, with 10
        // pixels kept free at either side.
        textRow(rect.left() + 10, rect.center().y() - 5, rect.width() - 20, 10,
                primary ? Qt::white : QColor(30, 30, 30));
    }

    // Fills the frame from the top down: title bar, toolbar, then sidebar and content side by
    // side. Each part takes its position from the one before, and all stay one pixel inside the
    // frame to leave the outline visible. One window in four is dark.
    void window(const QRect& frame)
    {
        const bool dark = between(0, 3) == 0;
        const QColor body = dark ? grey(35, 50) : grey(238, 252);
        const QColor ink = dark ? QColor(220, 220, 220) : QColor(25, 25, 25);
        fill(frame, body);
        outline(frame, grey(110, 140));
        // Title bar with traffic lights and a title.
        const QRect title(frame.left() + 1, frame.top() + 1, frame.width() - 2, 28);
        fill(title, dark ? grey(55, 65) : grey(222, 232));
        for (int i = 0; i < 3; ++i) {
            fill(QRect(title.left() + 10 + i * 18, title.top() + 9, 11, 11), QColor(230 - i * 60, 90 + i * 50, 80));
        }
        textRow(title.center().x() - 60, title.top() + 9, 120, 11, ink);
        // Toolbar with buttons.
        const QRect toolbar(frame.left() + 1, title.bottom() + 1, frame.width() - 2, 40);
        fill(QRect(toolbar.left(), toolbar.bottom(), toolbar.width(), 1), grey(180, 200));
        // Steps of at least 80 and widths of at most 80 keep neighbouring buttons from
        // overlapping.
        for (int x = toolbar.left() + 12; x + 90 < toolbar.right(); x += between(80, 120)) {
            button(QRect(x, toolbar.top() + 7, between(60, 80), 26), between(0, 6) == 0);
        }
        // Sidebar with item rows, one selected.
        const int sidebarWidth = std::min(between(160, 240), frame.width() / 3);
        const QRect sidebar(frame.left() + 1, toolbar.bottom() + 1, sidebarWidth,
                            frame.bottom() - toolbar.bottom() - 1);
        fill(sidebar, dark ? grey(45, 55) : grey(228, 240));
        fill(QRect(sidebar.right(), sidebar.top(), 1, sidebar.height()), grey(170, 195));
        const int selected = between(0, 6);
        for (int i = 0, y = sidebar.top() + 12; y + 24 < sidebar.bottom(); ++i, y += 28) {
            if (i == selected) {
                fill(QRect(sidebar.left() + 6, y - 4, sidebar.width() - 12, 24), QColor(60, 120, 220));
            }
            fill(QRect(sidebar.left() + 14, y, 14, 14), QColor(between(60, 200), between(60, 200), between(60, 200)));
            // The upper bound must be at least 50, so the sidebar needs 110 pixels and the frame
            // 330. As windows may be a quarter of the screen wide, the screen has to be at least
            // 1320 wide.
            textRow(sidebar.left() + 36, y + 2, between(50, sidebar.width() - 60), 11, i == selected ? Qt::white : ink);
        }
        // Content: fields, paragraphs, pictures and panels.
        const QRect content(sidebar.right() + 1, toolbar.bottom() + 1, frame.right() - sidebar.right() - 1,
                            frame.bottom() - toolbar.bottom() - 1);
        int y = content.top() + 16;
        // A block starts only with more than 40 pixels left. A picture cut to the remaining height
        // is therefore still at least 37 high, enough for the ranges its speckles are drawn from.
        while (y + 40 < content.bottom()) {
            const int x = content.left() + 20;
            const int w = content.width() - 40;
            switch (between(0, 4)) {
            case 0: { // a labelled field
                textRow(x, y + 7, 90, 11, ink);
                const QRect field(x + 110, y, std::max(w - 110, 40), 26);
                fill(field, dark ? grey(25, 35) : Qt::white);
                outline(field, grey(160, 190));
                y += 40;
                break;
            }
            case 1: { // a paragraph
                const int lines = between(2, 6);
                for (int i = 0; i < lines; ++i) {
                    // The last line of a paragraph gets only half the width.
                    textRow(x, y, i + 1 == lines ? w / 2 : w, 12, ink);
                    y += 19;
                }
                y += 12;
                break;
            }
            case 2: { // a picture
                const int h = between(80, 220);
                const QRect picture(x, y, std::min(w, between(160, 480)), std::min(h, content.bottom() - y - 4));
                gradient(picture, QColor(between(0, 255), between(0, 255), between(0, 255)),
                         QColor(between(0, 255), between(0, 255), between(0, 255)));
                for (int i = 0; i < 40; ++i) {
                    // Offsets stop 8 short of the size and squares are at most 8 wide, so they
                    // stay inside: in a picture 160 wide, offset 152 covers columns 152 to 159.
                    fill(QRect(picture.left() + between(0, picture.width() - 8),
                               picture.top() + between(0, picture.height() - 8), between(2, 8), between(2, 8)),
                         QColor(between(0, 255), between(0, 255), between(0, 255)));
                }
                y += picture.height() + 16;
                break;
            }
            case 3: { // a grouped panel with rows
                const int rows = between(2, 5);
                // Rows are 32 high with 6 pixels of padding above and below; three rows make 108.
                const QRect panel(x, y, w, rows * 32 + 12);
                fill(panel, dark ? grey(50, 60) : grey(242, 250));
                outline(panel, grey(190, 210));
                for (int i = 0; i < rows; ++i) {
                    const int ry = panel.top() + 6 + i * 32;
                    textRow(panel.left() + 14, ry + 10, w / 3, 11, ink);
                    button(QRect(panel.right() - 110, ry + 4, 90, 24), false);
                    if (i + 1 < rows) {
                        fill(QRect(panel.left() + 14, ry + 31, w - 28, 1), grey(205, 220));
                    }
                }
                y += panel.height() + 16;
                break;
            }
            default: { // a row of buttons
                // Buttons are 96 wide, so these steps leave gaps of 14 to 44 pixels.
                for (int bx = x; bx + 100 < x + w; bx += between(110, 140)) {
                    button(QRect(bx, y, 96, 28), between(0, 4) == 0);
                }
                y += 44;
                break;
            }
            }
        }
    }

private:
    QPainter m_painter;
    std::mt19937 m_random;
};

} // namespace

InterfaceScreen makeInterfaceScreen(int width, int height, std::uint32_t seed)
{
    InterfaceScreen screen;
    screen.image = QImage(width, height, QImage::Format_RGB32);
    Painter p(screen.image, seed);
    p.gradient(screen.image.rect(), QColor(40, 70, 120), QColor(150, 90, 130));
    // Windows back to front, so the list comes out front to back.
    const int count = p.between(4, 7);
    QList<QRectF> backToFront;
    for (int i = 0; i < count; ++i) {
        const int w = p.between(width / 4, width * 2 / 3);
        const int h = p.between(height / 3, height * 3 / 4);
        // Tops start at 30, below the 26-pixel menu bar, and the lowest possible last row is
        // height - 71, just above the dock. Neither covers a recorded frame. The range needs a
        // screen at least 400 high, as a window can take three quarters of it.
        const QRect frame(p.between(0, width - w), p.between(30, height - h - 70), w, h);
        p.window(frame);
        backToFront.append(frame);
    }
    // A search that stops at the first frame containing a point then finds the window visible
    // there.
    std::reverse(backToFront.begin(), backToFront.end());
    screen.windows = backToFront;
    // Menu bar and dock.
    p.fill(QRect(0, 0, width, 26), QColor(236, 236, 240));
    p.textRow(12, 7, width / 3, 12, QColor(20, 20, 20));
    const QRect dock(width / 2 - 360, height - 70, 720, 62);
    p.fill(dock, QColor(215, 215, 225));
    p.outline(dock, QColor(170, 170, 185));
    // Room for twelve tiles: they start 56 apart, and the last covers offsets 626 to 673 of the
    // dock's 720.
    for (int x = dock.left() + 10; x + 48 < dock.right(); x += 56) {
        p.fill(QRect(x, dock.top() + 7, 48, 48), QColor(p.between(40, 220), p.between(40, 220), p.between(40, 220)));
    }
    return screen;
}

} // namespace vq::bench

// vq-long-page <x> <y> <width> <height> <page.png>
// A frameless window at an exact place that shows a tall page between a fixed header and a
// fixed footer and scrolls it by 48 pixels per wheel click. Writes the page's full render
// (header, every row, footer) to page.png, prints "ready" after its first paint and
// "scrolled to N" after each scroll.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kHeader = 56;
constexpr int kFooter = 44;
constexpr int kRow = 26;
constexpr int kRows = 64;
constexpr int kPixelsPerClick = 48;

// Every row tells its number in text and in a pattern of coloured blocks, so a row shown twice
// or left out changes the picture.
QImage renderBody(int width)
{
    QImage body(width, kRows * kRow, QImage::Format_RGB32);
    body.fill(Qt::white);
    QPainter p(&body);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < kRows; ++i) {
        const int y = i * kRow;
        p.fillRect(0, y, width, kRow, i % 2 ? QColor(246, 246, 250) : Qt::white);
        for (int b = 0; b < 6; ++b) {
            const bool on = (i >> b) & 1;
            p.fillRect(8 + b * 12, y + 6, 10, 14,
                       on ? QColor::fromHsv((i * 37 + b * 50) % 360, 200, 220) : QColor(220, 220, 220));
        }
        p.setPen(Qt::black);
        p.drawText(96, y + 18, QStringLiteral("Row %1 · the page goes on").arg(i));
        p.fillRect(width - 40, y + 4, (i * 7) % 30 + 4, kRow - 8, QColor::fromHsv((i * 53) % 360, 160, 180));
    }
    return body;
}

QImage renderBar(int width, int height, bool top)
{
    QImage bar(width, height, QImage::Format_RGB32);
    bar.fill(top ? QColor(40, 46, 56) : QColor(232, 236, 242));
    QPainter p(&bar);
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    for (int k = 0; k < 4; ++k) {
        p.fillRect(12 + k * 30, height / 2 - 10, 20, 20, QColor::fromHsv(k * 80 + (top ? 0 : 40), 180, 200));
    }
    p.setPen(top ? Qt::white : Qt::black);
    p.drawText(140, height / 2 + 6, top ? QStringLiteral("Fixed header") : QStringLiteral("Fixed footer"));
    return bar;
}

class LongPage final : public QWidget {
public:
    explicit LongPage(QSize size)
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint),
          m_header(renderBar(size.width(), kHeader, true)), m_footer(renderBar(size.width(), kFooter, false)),
          m_body(renderBody(size.width()))
    {
    }

    QImage fullRender() const
    {
        QImage all(width(), kHeader + m_body.height() + kFooter, QImage::Format_RGB32);
        QPainter p(&all);
        p.drawImage(0, 0, m_header);
        p.drawImage(0, kHeader, m_body);
        p.drawImage(0, kHeader + m_body.height(), m_footer);
        return all;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int bodyRows = height() - kHeader - kFooter;
        p.drawImage(QPoint(0, kHeader), m_body, QRect(0, m_scroll, width(), bodyRows));
        p.drawImage(0, 0, m_header);
        p.drawImage(0, height() - kFooter, m_footer);
        if (!m_told) {
            m_told = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int clicks = event->angleDelta().y() / 120;
        const int maxScroll = m_body.height() - (height() - kHeader - kFooter);
        m_scroll = std::clamp(m_scroll - clicks * kPixelsPerClick, 0, maxScroll);
        repaint();
        std::printf("scrolled to %d\n", m_scroll);
        std::fflush(stdout);
    }

private:
    QImage m_header, m_footer, m_body;
    int m_scroll = 0;
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: vq-long-page x y width height page.png\n");
        return 2;
    }
    LongPage page(QSize(std::atoi(argv[3]), std::atoi(argv[4])));
    page.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (!page.fullRender().save(QString::fromLocal8Bit(argv[5]))) {
        return 1;
    }
    page.show();
    return app.exec();
}

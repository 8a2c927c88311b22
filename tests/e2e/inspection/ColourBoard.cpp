// vq-colour-board
// Covers the whole screen with known colours, without a window manager's say: the left half
// #FF8000, the right half #3478F6, and on it a white box (x 450 ... 649, y 300 ... 419, a one-pixel
// black border) to measure. Prints "ready" after its first paint.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class ColourBoard final : public QWidget {
public:
    ColourBoard() : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width() / 2, height()), QColor(0xFF, 0x80, 0x00));
        p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), QColor(0x34, 0x78, 0xF6));
        p.fillRect(QRect(450, 300, 200, 120), Qt::black);
        p.fillRect(QRect(451, 301, 198, 118), Qt::white);
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(0, [] {
                std::printf("ready\n");
                std::fflush(stdout);
            });
        }
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ColourBoard board;
    board.setGeometry(QGuiApplication::primaryScreen()->geometry());
    board.show();
    return app.exec();
}

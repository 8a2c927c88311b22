// vq-pattern-window <x> <y> <width> <height>
// Shows a window of known pixels at an exact place (no window manager placement), so a test can
// tell which part of which monitor a capture holds. Prints "shown" after its first paint.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class PatternWindow final : public QWidget {
public:
    explicit PatternWindow(QSize size)
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint),
          m_image(size, QImage::Format_RGB32)
    {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                m_image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
            }
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, m_image);
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
            });
        }
    }

private:
    QImage m_image;
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: vq-pattern-window <x> <y> <width> <height>\n");
        return 2;
    }
    PatternWindow window(QSize(args[3].toInt(), args[4].toInt()));
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();
    return app.exec();
}

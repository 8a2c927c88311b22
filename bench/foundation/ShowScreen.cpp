// Covers the whole screen with one of the benchmark pictures, prints "shown" once it is on the
// screen and stays until killed: png_show_screen busy|page|photo|interface. Used by
// png-vs-scrot.sh and capture-vs-peers.sh.
#include "ScreenImages.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

class PictureWindow : public QRasterWindow {
public:
    explicit PictureWindow(QImage picture) : m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, m_picture);
        if (!m_announced) {
            m_announced = true;
            // Give the server a moment to take the last of the frame before anyone grabs.
            QTimer::singleShot(300, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
    }

private:
    QImage m_picture;
    bool m_announced = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("interface");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage picture = vq::bench::screenByName(kind, screen.width(), screen.height());
    if (picture.isNull()) {
        std::fprintf(stderr, "png_show_screen: no picture named %s\n", argv[1]);
        return 1;
    }
    PictureWindow window(std::move(picture));
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(screen);
    window.show();
    return app.exec();
}

// Covers the whole screen with one of the benchmark pictures, prints "shown" once it is on the
// screen and stays until killed. Used by png-vs-scrot.sh.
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
    PictureWindow window(kind == QLatin1String("photo") ? vq::bench::photoScreen(screen.width(), screen.height())
                                                        : vq::bench::interfaceScreen(screen.width(), screen.height()));
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(screen);
    window.show();
    return app.exec();
}

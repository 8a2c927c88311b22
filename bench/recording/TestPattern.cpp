// A full-screen moving test pattern repainted 60 times a second, so a screen recorder has a
// changing picture. Prints "shown" once visible.
//   vq-test-pattern [--contents=busy|page]
// Without --contents: bars sliding and a bouncing square (flat colours, cheap to encode). With it,
// a busy picture (a plasma fractal) or a page (text and interface shapes) scrolls up a screen
// every 4.5 s under the square, so every pixel changes in every frame, as a scrolled page does.
#include "ScreenImages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

class Pattern final : public QWidget {
public:
    explicit Pattern(QImage picture) : m_picture(std::move(picture))
    {
        m_clock.start();
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double t = m_clock.nsecsElapsed() / 1e9;
        const int w = width(), h = height();
        if (m_picture.isNull()) {
            const int shift = int(t * 240) % 160;
            for (int x = -160; x < w; x += 80) {
                p.fillRect(x + shift, 0, 80, h, QColor::fromHsv((x / 80 * 40 + 360) % 360, 200, 230));
            }
        } else {
            const int scrolled = int(t * h / 4.5) % h;
            p.drawImage(0, -scrolled, m_picture);
            p.drawImage(0, h - scrolled, m_picture);
        }
        const int size = h / 5;
        const int bx = int((0.5 + 0.5 * std::sin(t * 1.7)) * (w - size));
        const int by = int((0.5 + 0.5 * std::cos(t * 2.3)) * (h - size));
        p.fillRect(bx, by, size, size, Qt::white);
        p.setPen(Qt::black);
        p.drawText(bx + 10, by + 30, QString::number(t, 'f', 2));
        if (!m_announced) {
            m_announced = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
    }

private:
    QImage m_picture;
    QElapsedTimer m_clock;
    bool m_announced = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QRect screen = QApplication::primaryScreen()->geometry();
    QImage picture;
    for (const QString& argument : app.arguments()) {
        if (argument.startsWith(QLatin1String("--contents="))) {
            picture = vq::bench::screenByName(argument.mid(11), screen.width(), screen.height());
            if (picture.isNull()) {
                std::fprintf(stderr, "vq-test-pattern: no picture for %s\n", qPrintable(argument));
                return 2;
            }
        }
    }
    Pattern pattern(std::move(picture));
    pattern.setWindowFlag(Qt::FramelessWindowHint);
    pattern.setGeometry(screen);
    pattern.show();
    return app.exec();
}

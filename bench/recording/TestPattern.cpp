// A full-screen moving test pattern (bars sliding and a bouncing square) repainted 60 times a
// second, so a screen recorder has a changing picture. Prints "shown" once visible.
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
    Pattern()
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
        const int shift = int(t * 240) % 160;
        for (int x = -160; x < w; x += 80) {
            p.fillRect(x + shift, 0, 80, h, QColor::fromHsv((x / 80 * 40 + 360) % 360, 200, 230));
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
    QElapsedTimer m_clock;
    bool m_announced = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Pattern pattern;
    pattern.setWindowFlag(Qt::FramelessWindowHint);
    pattern.setGeometry(QApplication::primaryScreen()->geometry());
    pattern.show();
    return app.exec();
}

// A window that reports the presses it gets, and on request a departure laid over it. The clock
// is a fake one that never moves, so the departure stays up until the probe ends.
//   stdin:  "launch X Y W H"  -> a departure of one card at that place (global coordinates)
//   stdout: "READY target <id>", "PANEL <id>", "TARGET-CLICK"
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/controller/ShelfDeparture.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

class Target final : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override
    {
        std::printf("TARGET-CLICK\n");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vq::platform::ScopedService<vq::platform::Clock> clock(std::make_shared<vq::platform::FakeClock>());
    Target target;
    target.setWindowTitle(QStringLiteral("vq-departure-target"));
    target.resize(400, 300);
    target.show();
    std::printf("READY target %llu\n", static_cast<unsigned long long>(target.winId()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str(), "launch %d %d %d %d", &x, &y, &w, &h) != 4) {
            return;
        }
        QImage card(w, h, QImage::Format_ARGB32_Premultiplied);
        card.fill(QColor(200, 60, 60));
        vq::shelf::ShelfDeparture::launch({{card, QRect(x, y, w, h)}});
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &target && window->isVisible()) {
                std::printf("PANEL %llu\n", static_cast<unsigned long long>(window->winId()));
            }
        }
        std::fflush(stdout);
    });
    return app.exec();
}

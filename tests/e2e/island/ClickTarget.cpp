// The window below the island in the end-to-end test: a borderless band across the top of the
// screen (with the argument "full" the whole screen, below every other window) that prints every press it receives
// ("press X Y", root coordinates) and "ready" once shown.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Target final : public QWidget {
public:
    Target() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setWindowTitle(QStringLiteral("island-click-target"));
        setStyleSheet(QStringLiteral("background: #7a8a99"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint p = event->globalPosition().toPoint();
        std::printf("press %d %d\n", p.x(), p.y());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Target target;
    const QRect screen = QApplication::primaryScreen()->geometry();
    const bool full = argc > 1 && QByteArray(argv[1]) == "full";
    target.setGeometry(screen.x(), screen.y(), screen.width(), full ? screen.height() : 300);
    target.show();
    if (full) {
        target.lower(); // a backdrop: every other window stays above it
    }
    QTimer::singleShot(0, &target, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

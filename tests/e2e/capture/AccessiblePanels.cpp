// A window whose panels are told apart only by its accessible elements: a sidebar and a content
// area painted in one colour, so no pixel shows where one ends. Prints "ready" once painted.
//   vq-accessible-panels <x> <y> <width> <height> <sidebar width>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Plain : public QWidget {
public:
    explicit Plain(QWidget* parent = nullptr) : QWidget(parent) {}
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0x8c, 0x9c, 0xb0));
        painted = true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: vq-accessible-panels <x> <y> <width> <height> <sidebar width>\n");
        return 2;
    }
    Plain window;
    window.setWindowTitle(QStringLiteral("Accessible panels"));
    // Without a frame, whose edge the pixels would take for a box.
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* sidebar = new Plain;
    sidebar->setAccessibleName(QStringLiteral("Sidebar"));
    sidebar->setFixedWidth(args[5].toInt());
    auto* content = new Plain;
    content->setAccessibleName(QStringLiteral("Content"));
    layout->addWidget(sidebar);
    layout->addWidget(content);
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window.painted && sidebar->painted && content->painted) {
            ready.stop();
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    ready.start(20);
    return app.exec();
}

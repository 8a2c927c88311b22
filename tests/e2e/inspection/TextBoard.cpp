// vq-text-board
// Covers the whole screen with white and two lines of black text at known places, one English and
// one Chinese, 36 pixels high, in Noto Sans CJK SC. Prints each line's box and text as
// "line <x> <y> <width> <height> <text>", then "ready" after its first paint.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

const QString kLines[] = {QStringLiteral("Pixel rulers measure every edge"), QStringLiteral("这里的按钮颜色不对")};

QFont boardFont()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(36);
    return font;
}

class TextBoard final : public QWidget {
public:
    TextBoard() : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setFont(boardFont());
        p.setPen(Qt::black);
        const QFontMetrics metrics(boardFont());
        for (int i = 0; i < int(std::size(kLines)); ++i) {
            const QPoint baseline(160, 260 + 140 * i);
            p.drawText(baseline, kLines[i]);
            if (!m_told) {
                const QRect box = metrics.tightBoundingRect(kLines[i]).translated(baseline);
                std::printf("line %d %d %d %d %s\n", box.x(), box.y(), box.width(), box.height(),
                            kLines[i].toUtf8().constData());
            }
        }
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
    TextBoard board;
    board.setGeometry(QGuiApplication::primaryScreen()->geometry());
    board.show();
    return app.exec();
}

// A floating panel over a plain window, for the end-to-end test that switches the panel's
// click-through and focus behaviour while it is shown.
//
// Prints "READY target <id>" and "READY panel <id> <x> <y>", then "PANEL-CLICK" or
// "TARGET-CLICK" for every mouse press. Reads commands, one a line, on standard input:
// "click-through on|off" and "non-activating on|off"; answers "DONE <command> <panel id>" once
// the X server has applied them.

#include "skin/FloatingWindow.h"

#include <QApplication>
#include <QPainter>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// A round trip to the X server: every request sent before it has been carried out.
void syncWithServer()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class ClickReporter : public QObject {
public:
    explicit ClickReporter(QString name) : m_name(std::move(name)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            say(m_name + QStringLiteral("-CLICK"));
        }
        return false;
    }

private:
    QString m_name;
};

class Panel : public vq::FloatingWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 110, 230)); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    QWidget target;
    target.setWindowTitle(QStringLiteral("Target"));
    target.setGeometry(0, 0, 800, 600);
    ClickReporter targetClicks(QStringLiteral("TARGET"));
    target.installEventFilter(&targetClicks);
    target.show();

    Panel panel;
    panel.setGeometry(150, 150, 200, 100);
    ClickReporter panelClicks(QStringLiteral("PANEL"));
    panel.installEventFilter(&panelClicks);
    panel.show();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        const QString command = QString::fromStdString(line).trimmed();
        const bool on = command.endsWith(QStringLiteral(" on"));
        if (command.startsWith(QStringLiteral("click-through "))) {
            panel.setClickThrough(on);
        } else if (command.startsWith(QStringLiteral("non-activating "))) {
            panel.setNonActivating(on);
        } else {
            say(QStringLiteral("UNKNOWN ") + command);
            return;
        }
        QCoreApplication::processEvents();
        syncWithServer();
        say(QStringLiteral("DONE %1 %2").arg(command).arg(panel.winId()));
    });

    // Both windows mapped and painted before the script starts clicking.
    QMetaObject::invokeMethod(&app, [&] {
        syncWithServer();
        say(QStringLiteral("READY target %1").arg(target.winId()));
        say(QStringLiteral("READY panel %1").arg(panel.winId()));
    }, Qt::QueuedConnection);
    return app.exec();
}

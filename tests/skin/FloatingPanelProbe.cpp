// A floating panel over a plain window, for the end-to-end test that switches the panel's
// click-through and focus behaviour while it is shown.
//
// Prints "READY target <id>" and "READY panel <id> <x> <y>", then "PANEL-CLICK" or
// "TARGET-CLICK" for every mouse press. Reads commands, one a line, on standard input:
// "click-through on|off" and "non-activating on|off"; answers "DONE <command> <panel id>" once
// the X server has applied them and the window manager's frame around the panel lets through
// what the panel does, or "STALE <command> <panel id>" when the frame has not followed in 10 s.

#include "skin/FloatingWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRegion>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

xcb_connection_t* xConnection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A round trip to the X server: every request sent before it has been carried out.
void syncWithServer()
{
    if (xcb_connection_t* connection = xConnection()) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

// The part of a window that takes pointer input, in its own coordinates.
QRegion inputRegion(xcb_connection_t* connection, xcb_window_t window)
{
    QRegion region;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
    if (!reply) {
        return region;
    }
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    std::free(reply);
    return region;
}

// A reparenting window manager keeps the panel inside a frame window of its own and copies the
// panel's input shape onto that frame when it hears of a change, some time after the change.
// Until then a click goes by the frame's old shape: to the frame, or through panel and frame
// both. True once the frame lets through exactly what the panel does (or there is no frame).
bool frameFollowsInputShape(xcb_window_t panel)
{
    xcb_connection_t* connection = xConnection();
    if (!connection) {
        return true;
    }
    xcb_window_t frame = panel;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr);
        if (!tree) {
            return false;
        }
        const bool topLevel = tree->parent == tree->root || tree->parent == XCB_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (topLevel) {
            break;
        }
        frame = parent;
    }
    if (frame == panel) {
        return true;
    }
    xcb_translate_coordinates_reply_t* offset =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, panel, frame, 0, 0), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, panel), nullptr);
    bool follows = false;
    if (offset && geometry) {
        const QRect area(0, 0, geometry->width, geometry->height);
        const QRegion own = inputRegion(connection, panel) & area;
        const QRegion framed = inputRegion(connection, frame).translated(-offset->dst_x, -offset->dst_y) & area;
        follows = own == framed;
    }
    std::free(offset);
    std::free(geometry);
    return follows;
}

// Logs, with X server times, every button press the desktop sees (raw events on the root window)
// and every press and release the X server hands to this program's windows, so a lost click
// shows whether it was lost before or inside the program.
class XButtonLog : public QAbstractNativeEventFilter {
public:
    XButtonLog()
    {
        xcb_connection_t* connection = xConnection();
        if (!connection) {
            return;
        }
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
        if (!input || !input->present) {
            return;
        }
        m_opcode = input->major_opcode;
        struct {
            xcb_input_event_mask_t header;
            uint32_t mask;
        } raw = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_input_xi_select_events(connection, screen->root, 1, &raw.header);
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            log((event->response_type & 0x7f) == XCB_BUTTON_PRESS ? "press" : "release", button->event, button->time);
            break;
        }
        case XCB_GE_GENERIC: {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (!m_opcode || generic->extension != m_opcode) {
                break;
            }
            if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                log("raw-press", 0, reinterpret_cast<xcb_input_raw_button_press_event_t*>(event)->time);
            } else if (generic->event_type == XCB_INPUT_BUTTON_PRESS
                       || generic->event_type == XCB_INPUT_BUTTON_RELEASE) {
                auto* button = reinterpret_cast<xcb_input_button_press_event_t*>(event);
                log(generic->event_type == XCB_INPUT_BUTTON_PRESS ? "xi-press" : "xi-release", button->event,
                    button->time);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static void log(const char* what, xcb_window_t window, xcb_timestamp_t time)
    {
        say(QStringLiteral("X %1 window %2 time %3").arg(QLatin1String(what)).arg(window).arg(time));
    }

    uint8_t m_opcode = 0;
};

class ClickReporter : public QObject {
public:
    explicit ClickReporter(QString name) : m_name(std::move(name)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A press close in time and place to the one before reaches widgets as a double click
        // only, without its own press event.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            say(m_name + QStringLiteral("-CLICK"));
        }
        return false;
    }

private:
    QString m_name;
};

class Panel : public vq::skin::FloatingWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 110, 230)); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    XButtonLog buttonLog;
    app.installNativeEventFilter(&buttonLog);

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
        } else if (command.startsWith(QStringLiteral("size "))) {
            const QStringList size = command.split(QLatin1Char(' '));
            panel.resize(size.value(1).toInt(), size.value(2).toInt());
        } else {
            say(QStringLiteral("UNKNOWN ") + command);
            return;
        }
        QCoreApplication::processEvents();
        syncWithServer();
        const auto id = xcb_window_t(panel.winId());
        // Done once the window manager's frame has the panel's new input shape too.
        QElapsedTimer waited;
        waited.start();
        auto* poll = new QTimer(&app);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, command, id] {
            const bool follows = frameFollowsInputShape(id);
            if (!follows && !waited.hasExpired(10000)) {
                return;
            }
            say(QStringLiteral("FRAME-WAIT %1 ms").arg(waited.elapsed()));
            say(QStringLiteral("%1 %2 %3").arg(follows ? "DONE" : "STALE", command).arg(id));
            poll->stop();
            poll->deleteLater();
        });
        poll->start();
    });

    // Both windows mapped and painted before the script starts clicking.
    QMetaObject::invokeMethod(
        &app,
        [&] {
            syncWithServer();
            say(QStringLiteral("READY target %1").arg(target.winId()));
            say(QStringLiteral("READY panel %1").arg(panel.winId()));
        },
        Qt::QueuedConnection);
    return app.exec();
}

// A small program that shows the popup menu on a real X server, for end-to-end tests and for a
// person to look at. It prints every action it runs ("ACTION name"), when its menu closes
// ("DISMISSED"), when a submenu opens or closes ("SUBMENU open|closed"), which of its windows has
// the keyboard ("FOCUS menu <n>" for the n-th menu opened, "FOCUS submenu", "FOCUS none") and
// every key press that reaches it ("KEY <X key code>"), so a script sends a key only when the
// window it is meant for has the keyboard, and the next one after this one was handled.
//   menu_demo --look modern|compact|classic [--dark] [--anchor X,Y] [--screenshot FILE] [--reopen]
//   menu_demo --target X,Y      a plain window that prints "TARGET-CLICK" when clicked
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuServices.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <iostream>
#include <memory>

using namespace vq::skin;

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

std::function<void()> act(const std::string& name)
{
    return [name] { say("ACTION " + name); };
}

QImage thumbnail()
{
    QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 100);
    g.setColorAt(0, QColor(63, 100, 232));
    g.setColorAt(1, QColor(46, 196, 182));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(20, 20, 70, 12), QColor(255, 255, 255, 200));
    p.fillRect(QRect(20, 42, 110, 8), QColor(255, 255, 255, 140));
    return image;
}

PirkMenuRows exportRows()
{
    return {
        PirkMenuRow::caption(QStringLiteral("格式")),
        PirkMenuRow::choice(QStringLiteral("PNG"), true, act("png")),
        PirkMenuRow::choice(QStringLiteral("JPEG"), false, act("jpeg")),
        PirkMenuRow::separator(),
        PirkMenuRow::colourChoice(QStringLiteral("透明背景"), QColor(0, 0, 0, 0), false, act("clear")),
        PirkMenuRow::colourChoice(QStringLiteral("珊瑚红"), QColor(232, 92, 54), true, act("coral")),
    };
}

PirkMenuRows statusRows()
{
    auto sound = std::make_shared<bool>(true);
    PirkMenuRow soundRow =
        PirkMenuRow::switchRow(QStringLiteral("声音反馈"), QStringLiteral("截图和复制时播放提示音"), *sound, [sound] {
            *sound = !*sound;
            say(std::string("ACTION sound-") + (*sound ? "on" : "off"));
        });
    PirkMenuRow scrolling = PirkMenuRow::command(QStringLiteral("滚动截图"), act("scrolling"));
    scrolling.disabled = true;
    scrolling.detail = QStringLiteral("Ctrl+Alt+L");
    return {
        PirkMenuRow::header([] {
            MenuHeaderContent content;
            content.statusText = QStringLiteral("暂存 3 张截图");
            content.recentThumbnail = thumbnail();
            content.openRecent = [](QRectF) { say("ACTION recent"); };
            return content;
        }),
        PirkMenuRow::caption(QStringLiteral("截图")),
        PirkMenuRow::shortcutRow(QStringLiteral("区域截图"), 0, QStringLiteral("Ctrl+Alt+S"), act("area")),
        PirkMenuRow::command(QStringLiteral("全屏截图"), act("fullscreen"), QStringLiteral("camera")),
        scrolling,
        PirkMenuRow::submenuRow(QStringLiteral("导出格式"), exportRows, QStringLiteral("square.and.arrow.down")),
        PirkMenuRow::separator(),
        soundRow,
        PirkMenuRow::command(QStringLiteral("复制"), act("copy"), QStringLiteral("doc.on.doc")),
        PirkMenuRow::command(QStringLiteral("删除"), act("delete"), QStringLiteral("trash")),
    };
}

PirkMenuRows contextRows()
{
    PirkMenuRows rows = statusRows();
    rows.removeFirst(); // context menus carry no header
    return rows;
}

// Reports key presses as they reach the program, before Qt handles them (the menu takes its keys
// as shortcut overrides, so no widget-level event shows them all): X events are handled one after
// another, so a key a script sends after this line is handled after this key.
class KeyReporter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                say("KEY " + std::to_string(reinterpret_cast<const xcb_key_press_event_t*>(event)->detail));
            }
        }
        return false;
    }
};

class Target : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { say("TARGET-CLICK"); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(90, 140, 90)); }
};

QPointF parsePoint(const QString& text)
{
    const QStringList parts = text.split(',');
    return parts.size() == 2 ? QPointF(parts[0].toDouble(), parts[1].toDouble()) : QPointF(400, 80);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addOptions({{"look", "menu style: modern, compact or classic", "style", "modern"},
                       {"dark", "dark palette"},
                       {"anchor", "anchor, Qt coordinates", "point", "400,80"},
                       {"screenshot", "grab the screen with the submenu open", "file"},
                       {"reopen", "open the menu again after it closes"},
                       {"target", "show a click target at", "point"}});
    parser.process(app);

    if (parser.isSet("target")) {
        auto* target = new Target;
        target->setWindowTitle(QStringLiteral("menu-demo-target"));
        const QPointF at = parsePoint(parser.value("target"));
        target->setGeometry(int(at.x()), int(at.y()), 200, 150);
        target->show();
        say("READY target");
        return app.exec();
    }

    const QString style = parser.value("look");
    const bool compact = style == "compact";
    const std::optional<bool> modern = style == "classic" ? std::optional<bool>(false) : std::nullopt;
    const bool light = !parser.isSet("dark");
    const QPointF anchor = menuServices().pointFromQt(parsePoint(parser.value("anchor")));
    const bool reopen = parser.isSet("reopen");
    const QString screenshot = parser.value("screenshot");

    std::unique_ptr<PirkPopup, void (*)(PirkPopup*)> popup(nullptr, [](PirkPopup* p) { p->deleteLater(); });
    int opened = 0;
    KeyReporter keyReporter;
    app.installNativeEventFilter(&keyReporter);
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow* window) {
        const auto windowOf = [](PirkPopup* p) { return p ? p->panel()->windowHandle() : nullptr; };
        if (!window) {
            say("FOCUS none");
        } else if (window == windowOf(popup.get())) {
            say("FOCUS menu " + std::to_string(opened));
        } else if (popup && window == windowOf(popup->submenuPopup())) {
            say("FOCUS submenu");
        } else {
            say("FOCUS other");
        }
    });
    std::function<void()> open;
    open = [&] {
        ++opened;
        popup.reset(new PirkPopup(compact ? contextRows() : statusRows(), light, compact, nullptr, modern, anchor));
        QObject::connect(popup.get(), &PirkPopup::dismissed, [&] {
            say("DISMISSED");
            if (reopen) {
                QTimer::singleShot(300, &app, [&] { open(); });
            }
        });
        popup->present();
        say("READY menu");
    };
    open();

    // Reports submenus as they open and close.
    bool submenuShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool shown = popup && !popup->isDismissed() && popup->submenuPopup();
        if (shown != submenuShown) {
            submenuShown = shown;
            say(shown ? "SUBMENU open" : "SUBMENU closed");
        }
    });
    watch.start(50);

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(400, &app, [&] {
            for (MenuRowButton* button : popup->menuView()->buttons()) {
                if (button->row().hasSubmenu()) {
                    popup->menuView()->highlight(button);
                    popup->openSubmenu(button, true);
                    break;
                }
            }
            QTimer::singleShot(600, &app, [&] {
                const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                const QRect around = popup->panel()->frameGeometry().united(
                    popup->submenuPopup() ? popup->submenuPopup()->panel()->frameGeometry() : QRect());
                shot.copy(around.adjusted(-24, -24, 24, 24)).save(screenshot);
                say("SCREENSHOT " + screenshot.toStdString());
                app.quit();
            });
        });
    }
    return app.exec();
}

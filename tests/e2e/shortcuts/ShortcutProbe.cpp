// Runs the shortcut manager with the real hot-key backend and prints, one line each:
//   ready unavailable=<indices or ->     once the hot keys are registered
//   action <id>                          a hot key reached its action (1 to 9)
//   guard on | guard off                 the held-key guard started or ended
//   window <id>                          (--editor) the X window of the fields
//   field <index> <x> <y>                (--editor) centre of a field in its window
//   status <text>                        (--editor, --menu) the editor's hint line
//   field <index> <x> <y>                (--menu) centre of a field on the screen
//   focus menu | focus none | focus other (--menu) which window has the keyboard
//   key <X key code>                     (--menu) a key press reached the program
//   row <name> | dismissed               (--menu) a row ran, the menu closed
//   click handled                        (--editor, --menu) a mouse button's release reached a
//                                        window and was handled (after any status it caused)
// --stored <json> starts from that stored value instead of the defaults. --menu shows the real
// popup menu with a row per action (its inline field beside it) and a sound switch.
#include "app/shortcuts/HotKeyActions.h"
#include "app/shortcuts/HotKeyDispatcher.h"
#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/InlineShortcutEditor.h"
#include "app/shortcuts/InlineShortcutField.h"
#include "skin/menu/PirkMenuView.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "platform/HotKeys.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "app/shortcuts/MenuShortcutEditing.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuServices.h"
#include "skin/menu/PirkPopup.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <iostream>

using namespace vq;
using namespace vq::app;

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

class PrintingActions : public HotKeyActions {
public:
    void startCapture(const foundation::CaptureRequest& request) override
    {
        switch (request.kind) {
        case foundation::CaptureMode::region:
            say("action 1");
            break;
        case foundation::CaptureMode::longShot:
            say("action 2");
            break;
        case foundation::CaptureMode::full:
            say("action 3");
            break;
        case foundation::CaptureMode::screenRuler:
            say("action 6");
            break;
        case foundation::CaptureMode::recordRegion:
            say("recording area");
            break; // no hot key asks for it
        }
    }
    void beginColorPicking() override { say("action 4"); }
    void toggleRegionRecording() override { say("action 5"); }
    void toggleShelfPause(bool) override { say("action 7"); }
    void beginTimedCapture() override { say("action 8"); }
    void toggleFullScreenRecording() override { say("action 9"); }
};

// Reports key presses as they reach the program, before Qt handles them, so a script sends the
// next key only after this one was handled.
class KeyReporter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                say(QString("key %1").arg(reinterpret_cast<const xcb_key_press_event_t*>(event)->detail));
            }
        }
        return false;
    }
};

// Reports each mouse button release once the program has handled it, so a script knows a click
// of its own has arrived (and missed, when no status followed) before it clicks again.
class ClickReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QWindow*>(watched)) {
            QTimer::singleShot(0, this, [] { say("click handled"); });
        }
        return false;
    }
};

skin::PirkMenuRows menuRows()
{
    skin::PirkMenuRows rows;
    const QStringList& titles = shortcutActionTitles();
    for (int i = 0; i < kShortcutActionCount; ++i) {
        skin::PirkMenuRow row =
            skin::PirkMenuRow::command(titles[i], [i] { say(QString("row action-%1").arg(i + 1)); });
        row.shortcutAction = i;
        rows.append(row);
    }
    auto sound = std::make_shared<bool>(true);
    rows.append(skin::PirkMenuRow::switchRow(QStringLiteral("声音反馈"), QString(), *sound, [sound] {
        *sound = !*sound;
        say(*sound ? "row sound-on" : "row sound-off");
    }));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    platform::MemoryPreferences preferences;
    if (const auto at = args.indexOf("--stored"); at > 0 && at + 1 < args.size()) {
        preferences.setValue(kShortcutsPreferenceKey, args[at + 1].toUtf8());
    }
    ShortcutManager manager(preferences, platform::service<platform::HotKeys>());
    PrintingActions actions;
    HotKeyDispatcher dispatcher(manager, actions);

    bool guarded = false;
    QObject::connect(&manager, &ShortcutManager::stateChanged, [&] {
        if (guarded != manager.capturedKey().has_value()) {
            guarded = !guarded;
            say(guarded ? "guard on" : "guard off");
        }
    });

    ClickReporter clickReporter;
    app.installEventFilter(&clickReporter);
    QWidget window;
    InlineShortcutEditor editor(manager);
    if (args.contains("--editor")) {
        window.setWindowTitle("vq-shortcut-probe");
        QList<InlineShortcutField*> fields;
        for (int i = 0; i < kShortcutActionCount; ++i) {
            auto* field = editor.createField(*shortcutActionAt(i), true, false, &window);
            field->move(20, 20 + 32 * i);
            fields.append(field);
        }
        QObject::connect(&editor, &InlineShortcutEditor::statusChanged,
                         [](const QString& text, bool) { say("status " + text); });
        window.resize(200, 340);
        window.show();
        say(QString("window %1").arg(window.winId()));
        for (int i = 0; i < fields.size(); ++i) {
            const QPoint centre = fields[i]->button()->mapTo(&window, fields[i]->button()->rect().center());
            say(QString("field %1 %2 %3").arg(i).arg(centre.x()).arg(centre.y()));
        }
    }

    KeyReporter keyReporter;
    std::unique_ptr<skin::PirkPopup> popup;
    if (args.contains("--menu")) {
        app.installNativeEventFilter(&keyReporter);
        auto editing = std::make_unique<MenuShortcutEditing>(manager);
        QObject::connect(&editing->editor(), &InlineShortcutEditor::statusChanged,
                         [](const QString& text, bool) { say("status " + text); });
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPointF anchor = skin::menuServices().pointFromQt(QPointF(screen.center().x(), screen.top() + 30));
        popup = std::make_unique<skin::PirkPopup>(menuRows(), true, false, std::move(editing), std::nullopt, anchor);
        QObject::connect(popup.get(), &skin::PirkPopup::dismissed, [] { say("dismissed"); });
        QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow* window) {
            say(!window ? "focus none" : window == popup->panel()->windowHandle() ? "focus menu" : "focus other");
        });
        popup->present();
        for (auto* field : popup->menuView()->findChildren<InlineShortcutButton*>()) {
            const QPoint centre = field->mapToGlobal(field->rect().center());
            say(QString("field %1 %2 %3").arg(shortcutIndex(field->action())).arg(centre.x()).arg(centre.y()));
        }
    }

    manager.start();
    QStringList unavailable;
    for (ShortcutAction action : manager.unavailable()) {
        unavailable << QString::number(shortcutIndex(action));
    }
    say("ready unavailable=" + (unavailable.isEmpty() ? QString("-") : unavailable.join(',')));
    return app.exec();
}

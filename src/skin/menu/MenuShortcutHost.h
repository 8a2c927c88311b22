#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

class QKeyEvent;
class QWidget;

namespace vq::skin {

// What a menu needs from the global-shortcut side to edit combinations inside its rows. The
// status menu hands one to its popup; the menu owns it for as long as it is open and hears its
// signals.
class MenuShortcutHost : public QObject {
    Q_OBJECT
public:
    ~MenuShortcutHost() override = default;

    // The number of global shortcut actions; rows with an index outside it get no field.
    virtual int bindingCount() const = 0;
    // The field of action index (the combination button with its reset button, laid out side
    // by side at their own size, 24 points high), narrower when the row also has a switch. The
    // menu owns the widget and places it by its right edge.
    virtual QWidget* createField(int index, bool light, bool besideSwitch, QWidget* parent) = 0;
    // The width of the action's combination button now: what the combination shown (or, while it
    // records, the prompt) needs, at least 86 points (74 beside a switch). Its row reserves this
    // room, before the field exists too, and follows the field when it grows or shrinks.
    virtual double fieldWidth(int index, bool besideSwitch) const
    {
        Q_UNUSED(index);
        return besideSwitch ? 74 : 86;
    }
    // The binding's display text, or nullopt when the action has no combination.
    virtual std::optional<QString> bindingText(int index) const = 0;

    // True while a combination is being recorded.
    virtual bool isRecording() const = 0;
    // Offered every key press (and key equivalent) first; true when it was consumed.
    virtual bool handleKeyDown(const QKeyEvent& event) = 0;
    // Offered every key release (ends the guard on a just-saved combination still held).
    virtual void handleKeyUp(const QKeyEvent& event) = 0;
    // Stops a recording without a change (the menu closes or opens a submenu).
    virtual void cancel(bool playSound) = 0;
    // Brings every field in step with the current bindings.
    virtual void refreshFields() = 0;

Q_SIGNALS:
    // The hint line (empty clears it; isError shows it in the failure tone).
    void statusChanged(const QString& text, bool isError);
    void bindingsChanged();
};

} // namespace vq::skin

#pragma once

#include "app/shortcuts/InlineShortcutButton.h"
#include "app/shortcuts/InlineShortcutEditor.h"
#include "app/shortcuts/InlineShortcutField.h"
#include "skin/menu/MenuShortcutHost.h"

namespace vq::app {

class ShortcutManager;

// Lets a popup menu edit the global shortcuts inside its rows: the menu's shortcut host, backed
// by one inline editor over the manager. The status menu hands a new one to each popup.
class MenuShortcutEditing final : public skin::MenuShortcutHost {
public:
    explicit MenuShortcutEditing(ShortcutManager& manager);

    int bindingCount() const override;
    QWidget* createField(int index, bool light, bool besideSwitch, QWidget* parent) override;
    double fieldWidth(int index, bool besideSwitch) const override;
    std::optional<QString> bindingText(int index) const override;
    bool isRecording() const override { return m_editor.isRecording(); }
    bool handleKeyDown(const QKeyEvent& event) override { return m_editor.handleKeyDown(event); }
    void handleKeyUp(const QKeyEvent& event) override { m_editor.handleKeyUp(event); }
    void cancel(bool playSound) override { m_editor.cancel(playSound); }
    void refreshFields() override { m_editor.refreshFields(); }

    InlineShortcutEditor& editor() { return m_editor; }

private:
    ShortcutManager& m_manager;
    InlineShortcutEditor m_editor;
};

} // namespace vq::app

/*
 * Maps the menu's row indexes to shortcut actions and leaves the editing to one
 * InlineShortcutEditor, whose two signals are passed on as the host's own.
 */
#include "app/shortcuts/MenuShortcutEditing.h"

#include "app/shortcuts/ShortcutManager.h"

namespace vq::app {

MenuShortcutEditing::MenuShortcutEditing(ShortcutManager& manager) : m_manager(manager), m_editor(manager)
{
    connect(&m_editor, &InlineShortcutEditor::statusChanged, this, &skin::MenuShortcutHost::statusChanged);
    connect(&m_editor, &InlineShortcutEditor::bindingsChanged, this, &skin::MenuShortcutHost::bindingsChanged);
}

int MenuShortcutEditing::bindingCount() const
{
    return static_cast<int>(m_manager.bindings().size());
}

QWidget* MenuShortcutEditing::createField(int index, bool light, bool besideSwitch, QWidget* parent)
{
    const auto action = shortcutActionAt(index);
    // An index without an action gives null, which the caller has to expect.
    return action ? m_editor.createField(*action, light, besideSwitch, parent) : nullptr;
}

double MenuShortcutEditing::fieldWidth(int index, bool besideSwitch) const
{
    const auto action = shortcutActionAt(index);
    // An existing field reports its live width, the recording prompt included. Without one the
    // width is worked out from the stored binding; an index outside the list counts as unset
    // there.
    if (const InlineShortcutField* field = action ? m_editor.field(*action) : nullptr) {
        return field->fieldWidth();
    }
    return InlineShortcutButton::neededWidth(m_manager.bindings().value(index), false,
                                             InlineShortcutField::minimumFieldWidth(besideSwitch));
}

std::optional<QString> MenuShortcutEditing::bindingText(int index) const
{
    const ShortcutBindings& bindings = m_manager.bindings();
    // A cleared binding and an index outside the list give the same empty answer.
    if (index < 0 || index >= bindings.size() || !bindings[index]) {
        return std::nullopt;
    }
    return bindings[index]->displayText();
}

} // namespace vq::app

/*
 * Builds menu rows as plain values: each factory starts from a default row, an enabled item
 * without a check mark, and fills the fields that give the row its shape. The fields left empty
 * matter as much, because the view reads a row's behaviour from which optionals and closures are
 * present. Choice and shortcut rows build on the command shape, and colour choices on the choice
 * shape.
 */
#include "skin/menu/PirkMenuRow.h"

namespace vq::skin {

PirkMenuRow PirkMenuRow::command(QString title, std::function<void()> action, QString symbol)
{
    PirkMenuRow row;
    row.title = std::move(title);
    row.action = std::move(action);
    row.symbol = std::move(symbol);
    return row;
}

PirkMenuRow PirkMenuRow::choice(QString title, bool checked, std::function<void()> action)
{
    PirkMenuRow row = command(std::move(title), std::move(action));
    row.checked = checked;
    return row;
}

PirkMenuRow PirkMenuRow::submenuRow(QString title, std::function<QList<PirkMenuRow>()> rows, QString symbol)
{
    PirkMenuRow row;
    row.title = std::move(title);
    // The arrow is mere text: hasSubmenu() looks at the closure, so an empty rows closure leaves a
    // row that carries the arrow but acts as a plain one.
    row.detail = QStringLiteral("›");
    row.submenu = std::move(rows);
    row.symbol = std::move(symbol);
    return row;
}

PirkMenuRow PirkMenuRow::switchRow(QString title, QString help, bool isOn, std::function<void()> action,
                                   std::function<ToggleState()> refresh)
{
    PirkMenuRow row;
    row.title = std::move(title);
    row.help = std::move(help);
    // Set for false as well: the presence of a value makes this a switch row, and the value is its
    // first state.
    row.toggle = isOn;
    row.action = std::move(action);
    row.toggleRefresh = std::move(refresh);
    return row;
}

PirkMenuRow PirkMenuRow::shortcutRow(QString title, int actionIndex, QString bindingText, std::function<void()> action)
{
    PirkMenuRow row = command(std::move(title), std::move(action));
    row.detail = std::move(bindingText);
    row.shortcutAction = actionIndex;
    return row;
}

PirkMenuRow PirkMenuRow::colourChoice(QString title, QColor swatch, bool checked, std::function<void()> action)
{
    PirkMenuRow row = choice(std::move(title), checked, std::move(action));
    row.swatch = swatch;
    return row;
}

PirkMenuRow PirkMenuRow::caption(QString title)
{
    PirkMenuRow row;
    row.kind = Kind::caption;
    row.title = std::move(title);
    return row;
}

PirkMenuRow PirkMenuRow::separator()
{
    PirkMenuRow row;
    row.kind = Kind::separator;
    return row;
}

PirkMenuRow PirkMenuRow::header(std::function<MenuHeaderContent()> content)
{
    PirkMenuRow row;
    row.kind = Kind::header;
    row.headerContent = std::move(content);
    return row;
}

QString submenuDetail(const QString& value)
{
    // "PNG" becomes "PNG ›"; an empty value still yields the space and the arrow.
    return value + QStringLiteral(" ›");
}

} // namespace vq::skin

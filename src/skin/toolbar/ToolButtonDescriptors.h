#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vq::skin {

// What the toolbar shows for a button a unit above the skin defines (the editor's tools).
struct ToolButtonDescriptor {
    QString tooltipKey; // a text table key
    QString symbol; // a registered symbol or a custom icon's name; empty: none
    std::optional<QString> secondaryMenu; // what a right click or long press taps
    QString accessibleDescriptionKey; // empty: none
};

// A source of descriptors: the toolbar asks it for the identifiers it does not know itself.
class ToolButtonDescriptors {
public:
    virtual ~ToolButtonDescriptors() = default;
    virtual std::optional<ToolButtonDescriptor> describe(const QString& identifier) const = 0;
    // The identifiers it describes, in the order the toolbars list them.
    virtual QStringList identifiers() const = 0;
};

// Adds a source for the rest of the process (once each; the source must outlive every toolbar).
// Main thread.
void addToolButtonDescriptors(const ToolButtonDescriptors& source);
// The descriptor the added sources give an identifier, the first that knows it.
std::optional<ToolButtonDescriptor> describedToolButton(const QString& identifier);
// The identifiers of every added source, in the order they were added.
QStringList describedToolButtons();

} // namespace vq::skin

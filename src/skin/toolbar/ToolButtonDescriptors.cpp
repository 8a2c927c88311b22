/*
 * Keeps a process-wide list of descriptor sources and asks them in the order they were added. The
 * list holds bare pointers and owns nothing.
 */
#include "skin/toolbar/ToolButtonDescriptors.h"

#include <QList>

namespace vq::skin {

namespace {

QList<const ToolButtonDescriptors*>& sources()
{
    static QList<const ToolButtonDescriptors*> added;
    return added;
}

} // namespace

void addToolButtonDescriptors(const ToolButtonDescriptors& source)
{
    // Compares addresses, so two separate objects with the same content count as two sources.
    if (!sources().contains(&source)) {
        sources().append(&source);
    }
}

std::optional<ToolButtonDescriptor> describedToolButton(const QString& identifier)
{
    for (const ToolButtonDescriptors* source : sources()) {
        if (auto descriptor = source->describe(identifier)) {
            return descriptor;
        }
    }
    return std::nullopt;
}

QStringList describedToolButtons()
{
    QStringList identifiers;
    for (const ToolButtonDescriptors* source : sources()) {
        identifiers += source->identifiers();
    }
    // An identifier that two sources describe appears twice; knownToolIdentifiers drops such
    // repeats.
    return identifiers;
}

} // namespace vq::skin

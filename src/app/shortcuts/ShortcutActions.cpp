/*
 * Derives the titles and the default bindings from kShortcutActionRows, each list built on its
 * first use and then shared by reference, with entry i belonging to the action of index i.
 */
#include "app/shortcuts/ShortcutActions.h"

#include "platform/KeyCodes.h"

namespace vq::app {

const QStringList& shortcutActionTitles()
{
    // The texts are fixed by the first call, so a language chosen later does not reach them.
    static const QStringList titles = [] {
        QStringList list;
        for (const ShortcutActionRow& row : kShortcutActionRows) {
            list.append(foundation::localized(QString::fromUtf8(row.titleKey)));
        }
        return list;
    }();
    return titles;
}

QString shortcutActionTitle(ShortcutAction action)
{
    return shortcutActionTitles().value(shortcutIndex(action));
}

const std::optional<ShortcutBinding>& shortcutBinding(const ShortcutBindings& bindings, ShortcutAction action)
{
    // Static, so the returned reference stays valid for a missing entry; a found one lives only as
    // long as its place in the caller's list.
    static const std::optional<ShortcutBinding> none;
    const int index = shortcutIndex(action);
    return index < bindings.size() ? bindings[index] : none;
}

const ShortcutBindings& defaultShortcutBindings()
{
    using namespace platform;
    static const ShortcutBindings defaults = [] {
        ShortcutBindings list;
        for (const ShortcutActionRow& row : kShortcutActionRows) {
            list.append(ShortcutBinding{row.defaultKey, keymod::control | keymod::option});
        }
        return list;
    }();
    return defaults;
}

} // namespace vq::app

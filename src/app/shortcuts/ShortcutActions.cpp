#include "app/shortcuts/ShortcutActions.h"

#include "foundation/Localized.h"
#include "platform/KeyCodes.h"

namespace vq {

const QStringList& shortcutActionTitles()
{
    static const QStringList titles{
        localized(QStringLiteral("框选截图")),   localized(QStringLiteral("滚动长截图")),
        localized(QStringLiteral("全屏截图")),   localized(QStringLiteral("屏幕吸色")),
        localized(QStringLiteral("选区录屏")),   localized(QStringLiteral("屏幕像素标尺")),
        localized(QStringLiteral("静默展示架")), localized(QStringLiteral("定时截图")),
        localized(QStringLiteral("全屏录屏")),
    };
    return titles;
}

const std::optional<ShortcutBinding>& shortcutBinding(const ShortcutBindings& bindings, ShortcutAction action)
{
    static const std::optional<ShortcutBinding> none;
    const int index = shortcutIndex(action);
    return index < bindings.size() ? bindings[index] : none;
}

const ShortcutBindings& defaultShortcutBindings()
{
    using namespace platform;
    static const ShortcutBindings defaults = [] {
        ShortcutBindings list;
        for (quint16 key : {1, 37, 3, 8, 15, 46, 35, 17, 9}) {  // S L F C R M P T V
            list.append(ShortcutBinding{key, keymod::control | keymod::option});
        }
        return list;
    }();
    return defaults;
}

} // namespace vq

/*
 * Walks a set in action order and returns the first problem found, testing each binding by its own
 * rules and then against the bindings before it.
 */
#include "app/shortcuts/ShortcutValidation.h"

#include "app/shortcuts/ShortcutActions.h"
#include "foundation/Localized.h"

#include <QHash>

namespace vq::app {

QString shortcutSetValidationMessage(const ShortcutBindings& bindings)
{
    // The length is settled first, so that the index below fits the list of titles too.
    if (bindings.size() != kShortcutActionCount) {
        return foundation::localized(QStringLiteral("快捷键配置不完整。"));
    }
    const QStringList& titles = shortcutActionTitles();
    QHash<ShortcutBinding, int> seen;
    for (int i = 0; i < bindings.size(); ++i) {
        if (!bindings[i]) {
            continue;
        }
        const ShortcutBinding& binding = *bindings[i];
        const QString problem = binding.validationMessage();
        if (!problem.isEmpty()) {
            return titles[i] + QChar(0xFF1A) + problem;
        }
        // The hash maps a combination to the first action that uses it. If actions 1 and 4 share
        // one, the message comes at 4 and names 4 first, then 1.
        const auto earlier = seen.constFind(binding);
        if (earlier != seen.constEnd()) {
            return foundation::localized(QStringLiteral("{0}与{1}重复使用 {2}。"),
                                         {titles[i], titles[*earlier], binding.displayText()});
        }
        seen.insert(binding, i);
    }
    return {};
}

} // namespace vq::app

/*
 * Turns a problem met while loading the preferences into one localized alert and one log line, or
 * does nothing when there was none.
 */
#include "app/PreferencesNotice.h"

#include "app/AppLog.h"
#include "app/ShellAlerts.h"
#include "foundation/Localized.h"
#include "platform/PreferencesLoadProblem.h"

namespace vq::app {

void tellPreferencesProblem(const platform::Preferences& preferences)
{
    const std::optional<platform::PreferencesLoadProblem> problem = platform::preferencesLoadProblem(preferences);
    if (!problem) {
        return;
    }
    using Kind = platform::PreferencesLoadProblem::Kind;
    QString text;
    // Each kind gets its own text because the consequence differs: after setAside changes are kept
    // again, while in the other two cases they last only for this run.
    switch (problem->kind) {
    case Kind::setAside:
        text = foundation::localized(QStringLiteral("设置文件无法读取，已移到 {0}，现使用默认设置。"),
                                     {problem->setAsidePath});
        break;
    case Kind::newerVersion:
        text = foundation::localized(
            QStringLiteral(
                "设置文件 {0} 由较新版本的 Vorquell 写入，未读取也不会更改；本次运行使用默认设置，更改不会保存。"),
            {problem->path});
        break;
    case Kind::leftUnreadable:
        text = foundation::localized(
            QStringLiteral("设置文件 {0} 无法读取，也无法移开；本次运行使用默认设置，更改不会保存。"), {problem->path});
        break;
    }
    // The log names the file's original path, whereas the setAside alert names the place it was
    // moved to.
    qCWarning(lcApp) << "told the user about the preferences file:" << problem->path;
    showShellError(text);
}

} // namespace vq::app

#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vq::support {

// One section of the built-in manual. An item body is bullet lines ("• " each) or, for the
// shortcut list, lines of "<keys>\t<action>".
struct HelpSection {
    QString title;
    QString subtitle;
    QList<QPair<QString, QString>> items;
};

// (action title, key text) per global action, in hot-key order.
using HelpShortcutRows = QList<QPair<QString, QString>>;

// The seven sections with the live values of the moment: the shortcuts and the two folder names.
QList<HelpSection> helpManual(const HelpShortcutRows& shortcutRows, const QString& screenshotFolderName,
                              const QString& recordingFolderName);

} // namespace vq::support

/*
 * Builds the menu of things to do with one saved file and shows it as a popup. Each row's action
 * captures its own copy of the path and of the reporting callback, so it can run long after the
 * building function has returned. The actions go to the platform's workspace or clipboard service,
 * and a failure is logged with its cause and reported as one general message.
 */
#include "editor/output/SharePopup.h"

#include "editor/EditorLog.h"
#include "foundation/Localized.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QUrl>

namespace vq::editor {

namespace {

// Writes both types in one call, so they describe the same file and a paste target can pick the
// one it understands.
bool copyFile(const QString& path)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // File managers read their own type; everything else the standard list.
    const platform::ClipboardItem contents{{QStringLiteral("text/uri-list"), uri + "\r\n"},
                                           {QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri}};
    return platform::service<platform::Clipboard>().writeAll(contents);
}

} // namespace

skin::PirkMenuRows shareMenuRows(const QString& path, std::function<void(const QString& text, bool failure)> report)
{
    // Shared by the rows: what goes to the log only, while the user reads the same sentence for
    // every cause. An empty report is allowed and leaves just the log line.
    const auto failed = [report](const char* what) {
        qCWarning(lcEditor) << "sharing failed:" << what;
        if (report) {
            report(foundation::localized(QStringLiteral("无法完成分享，请重试")), true);
        }
    };
    skin::PirkMenuRows rows;
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("用默认应用打开")),
        [path, failed] {
            if (!platform::service<platform::Workspace>().openUrl(QUrl::fromLocalFile(path))) {
                failed("no program opened the file");
            }
        },
        QStringLiteral("arrow.up.forward.app")));
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("在文件管理器中显示")),
        [path, failed] {
            if (!platform::service<platform::Workspace>().reveal(path)) {
                failed("the file manager did not show the file");
            }
        },
        QStringLiteral("folder")));
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("用邮件发送")),
        [path, failed] {
            if (!platform::service<platform::Workspace>().composeMail(path)) {
                failed("no mail program started");
            }
        },
        QStringLiteral("envelope")));
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("拷贝文件")),
        [path, failed, report] {
            // This row reports success as well as failure; the other three report failures only.
            if (!copyFile(path)) {
                failed("the clipboard refused the file");
            } else if (report) {
                report(foundation::localized(QStringLiteral("已拷贝文件")), false);
            }
        },
        QStringLiteral("doc.on.doc")));
    return rows;
}

std::unique_ptr<skin::PirkPopup> presentSharePopup(const QString& path, QPointF anchor,
                                                   std::function<void(const QString& text, bool failure)> report,
                                                   std::function<void()> onDone)
{
    auto popup = std::make_unique<skin::PirkPopup>(shareMenuRows(path, std::move(report)), false, true, nullptr,
                                                   std::nullopt, anchor);
    if (onDone) {
        // The popup is also the context object, so the connection ends with it. Connecting before
        // present() means a dismissal cannot come before there is a listener.
        QObject::connect(popup.get(), &skin::PirkPopup::dismissed, popup.get(), std::move(onDone));
    }
    qCInfo(lcEditor).noquote() << "share popup for" << path;
    popup->present();
    return popup;
}

} // namespace vq::editor

#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vq::skin {

// The desktop's dialog for picking one existing file; none when the user cancels. Logs
// "file dialog takes typing: TITLE" once its file name field has the keyboard, the moment from
// which a typed path lands there (the dialog's window may be focused earlier than its field).
std::optional<QString> chooseExistingFile(QWidget* parent, const QString& title, const QString& folder,
                                          const QString& filter);

} // namespace vq::skin

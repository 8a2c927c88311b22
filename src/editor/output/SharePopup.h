#pragma once

#include "skin/menu/PirkMenuRow.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

namespace vq::skin {
class PirkPopup;
} // namespace vq::skin

namespace vq::editor {

// What the share popup offers for one file: open it with the desktop's default program, show it
// in the file manager, attach it to a new mail, or copy the file for pasting into a folder or
// another program. report receives what to tell the user (failure set when it did not work).
skin::PirkMenuRows shareMenuRows(const QString& path, std::function<void(const QString& text, bool failure)> report);

// The popup of those rows under anchor (global, y up), presented. onDone runs once when it
// closes, whatever was chosen.
std::unique_ptr<skin::PirkPopup> presentSharePopup(const QString& path, QPointF anchor,
                                                   std::function<void(const QString& text, bool failure)> report,
                                                   std::function<void()> onDone);

} // namespace vq::editor

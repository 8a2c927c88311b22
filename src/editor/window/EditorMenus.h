#pragma once

#include "editor/tools/ToolId.h"
#include "foundation/MaskColor.h"
#include "skin/menu/PirkMenuRow.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vq::editor {

// The rows of the editor's choice menus and options menu. Each builder is given the state it
// checks against and the actions its rows run; it keeps nothing.

// The seven mask colour presets, then "自定义颜色…". Checked only with the solid style.
skin::PirkMenuRows maskColorMenuRows(const foundation::MaskColor& current, bool mosaic,
                                     const std::function<void(foundation::MaskColor)>& choose,
                                     const std::function<void()>& custom);

// "黑色遮盖", "像素马赛克", then "{0}遮盖" for the other six presets and "自定义颜色…".
skin::PirkMenuRows maskStyleMenuRows(const foundation::MaskColor& current, bool mosaic,
                                     const std::function<void(foundation::MaskColor)>& choose,
                                     const std::function<void()>& chooseMosaic, const std::function<void()>& custom);

// The five inks by name, then "自定义颜色…" (checked while a custom ink is in use).
skin::PirkMenuRows inkColorMenuRows(qsizetype inkIndex, bool customInk, const std::function<void(qsizetype)>& choose,
                                    const std::function<void()>& custom);

// The four stroke widths of a tool with a stroke scale, its scale checked.
skin::PirkMenuRows strokeMenuRows(ToolId tool, double scale, const std::function<void(double)>& choose);

// The titles of the note size presets on an image: "{0} · {1}px" with the size each gives.
QStringList noteSizeMenuTitles(const QSize& pixels);
skin::PirkMenuRows noteSizeMenuRows(const QSize& pixels, double currentScale,
                                    const std::function<void(double)>& choose);

// The note text colour presets, then "自定义颜色…" (checked for a colour of no preset).
skin::PirkMenuRows noteColorMenuRows(const QColor& current, const std::function<void(QColor)>& choose,
                                     const std::function<void()>& custom);

// "浅色卡片", "深色卡片", "恢复原图", "另存为…".
skin::PirkMenuRows optionsMenuRows(const std::function<void(int cardTheme)>& copyCard,
                                   const std::function<void()>& restoreOriginal, const std::function<void()>& saveAs);

} // namespace vq::editor

#pragma once

#include <QString>

#include <optional>

namespace vq::editor {

// What a button or menu of the editor's toolbar asks of the editor itself; the tools' buttons
// name a tool instead, and the stitch and watermark modes read their own.
enum class EditorToolbarAction {
    annotate,
    done,
    annotateCancel,
    ink,
    inkColorMenu,
    noteColor,
    noteColorMenu,
    noteSizeMenu,
    maskStyle,
    maskBlack,
    maskMosaic,
    maskStyleMenu,
    maskColorMenu,
    manualMasking,
    smartRedaction,
    watermark,
    undo,
    copy,
    save,
    share,
    options,
    close,
};

// The action a toolbar identifier names, or nullopt for one that is not the editor's own.
std::optional<EditorToolbarAction> editorToolbarActionOf(const QString& identifier);

} // namespace vq::editor

#pragma once

#include "annotations/NotePresentation.h"
#include "editor/EditorState.h"

#include <QImage>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::editor {

// What the editor's screen needs besides the state to decide how it is shown.
struct PresentationInputs {
    QImage displayed; // the image just installed (the state's render or a card)
    CardTheme cardTheme = CardTheme::none;
    bool inspecting = false; // colour picking or text selection: the flat image is shown
    bool watermarkDraftOpen = false;
    std::optional<QUuid> excludedNote; // edited in place: drawn by its editing views alone
    // The state rendered without its watermark; may throw PirkError (displayed is used then).
    std::function<QImage()> renderWithoutWatermark;
};

// The screen's picture of a state: the image the canvas draws in place of the displayed one
// (the state before shapes, masks, notes and watermark), and what the overlays draw over it
// (shapes as vectors, then notes, then the mask patches cut from the flattened image), so notes
// stay editable and shapes sharp at every zoom. No base: the canvas draws the displayed image
// (always so for a card or an image of another size than the state's, such as a stitch preview).
struct StatePresentation {
    std::optional<annotations::NotePresentation> overlay;
    std::optional<QImage> base;
};

StatePresentation presentState(const EditorState& state, const PresentationInputs& inputs);

} // namespace vq::editor

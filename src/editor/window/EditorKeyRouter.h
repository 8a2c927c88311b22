#pragma once

#include "editor/window/EditorKeys.h"

#include <optional>

class QKeyEvent;

namespace vq::editor {

class AnnotationSession;
class EditorInspection;
class EditorNotes;
class EditorKeyRouterHost;
class ManualMasking;
class PreviewSurface;
class StitchMode;
class WatermarkMode;

// The parts of a window its keys reach; the modes may be missing.
struct EditorKeyTargets {
    AnnotationSession* session = nullptr;
    PreviewSurface* surface = nullptr;
    EditorNotes* notes = nullptr;
    EditorInspection* inspection = nullptr;
    WatermarkMode* watermark = nullptr;
    StitchMode* stitch = nullptr;
    ManualMasking* masking = nullptr;
};

// Takes the editor window's key events and hands each to what it is for: the note being typed,
// the modes (stitch, watermark, inspection), the view's zoom, or the window's own commands
// through its host. Main thread.
class EditorKeyRouter {
public:
    // The targets outlive the router (the window's parts are gone only after it closed).
    EditorKeyRouter(EditorKeyRouterHost& host, const EditorKeyTargets& targets);

    // True when the key was taken.
    bool handleKeyDown(QKeyEvent* event);
    bool handleKeyUp(QKeyEvent* event);
    bool handleKey(const EditorKeyPress& press);
    // The image is there: the key that waited for it (the last one) acts now.
    void imageArrived();
    // Esc (and a right click on the image): backs out of one layer, and closes when nothing is
    // left.
    void cancel();

    // How the window reads a key: the letters I, T and R also by their place on the keyboard.
    static EditorKeyPress keyPress(const QKeyEvent* event);

private:
    EditorKeyContext context() const;
    void zoomToFit();

    EditorKeyRouterHost& m_host;
    EditorKeyTargets m_targets;
    std::optional<EditorKeyPress> m_keyAfterDecode;
};

} // namespace vq::editor

/*
 * Translates a toolbar identifier into the action the editor itself carries out, by a lookup in a
 * fixed table.
 */
#include "editor/window/EditorToolbarAction.h"

#include <QHash>

namespace vq::editor {

std::optional<EditorToolbarAction> editorToolbarActionOf(const QString& identifier)
{
    using A = EditorToolbarAction;
    // Built on the first call and kept. Both noteSize and noteSizeMenu open the size menu, so the
    // button and its menu share one action.
    static const QHash<QString, EditorToolbarAction> actions = {
        {"annot", A::annotate},
        {"done", A::done},
        {"annotCancel", A::annotateCancel},
        {"ink", A::ink},
        {"inkColorMenu", A::inkColorMenu},
        {"noteColor", A::noteColor},
        {"noteColorMenu", A::noteColorMenu},
        {"noteSize", A::noteSizeMenu},
        {"noteSizeMenu", A::noteSizeMenu},
        {"style", A::maskStyle},
        {"maskBlack", A::maskBlack},
        {"maskMosaic", A::maskMosaic},
        {"maskStyleMenu", A::maskStyleMenu},
        {"maskColorMenu", A::maskColorMenu},
        {"manual", A::manualMasking},
        {"redact", A::smartRedaction},
        {"wm", A::watermark},
        {"undo", A::undo},
        {"copy", A::copy},
        {"save", A::save},
        {"share", A::share},
        {"options", A::options},
        {"close", A::close},
    };
    // A lookup with a default would turn an unknown identifier into annotate, the enum's zero
    // value, so a missing entry is told apart here.
    const auto it = actions.constFind(identifier);
    if (it == actions.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace vq::editor

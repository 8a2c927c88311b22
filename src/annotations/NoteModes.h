#pragma once

#include "annotations/NoteAnnotation.h"

#include <QPointF>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <variant>

namespace vq::annotations {

// What the note interaction is doing; the values are the indices of notemode::State.
enum class NoteMode : quint8 { idle = 0, typing, placing, editing, moving, aiming };

namespace notemode {

// Which part of the selected note the pointer is over.
struct Hover {
    std::optional<QPointF> pointer;
    bool handle = false;
    bool tip = false;
    bool body = false;
};

// No draft. The selected note shows its handles under the pointer, and a press on empty space
// beside it waits to see whether it becomes a drag that aims the note.
struct Idle {
    Hover hover;
    std::optional<std::pair<annotations::NoteAnnotation, QPointF>> pendingAim; // the note and where the press was
};

// A new note being typed; its bubble follows the pointer. original: the stored note this draft
// came back from when the store refused a change.
struct Typing {
    NoteAnnotation draft;
    std::optional<annotations::NoteAnnotation> original;
    bool startedTyping = false;
    std::optional<QPointF> lastPointer;
};

// The typed note pressed onto the image: the release places it, a drag from the press pulls
// out a leader.
struct Placing {
    NoteAnnotation draft;
    std::optional<annotations::NoteAnnotation> original;
    QPointF press;
};

// A stored note's text changed where it stands.
struct Editing {
    NoteAnnotation draft;
    NoteAnnotation original;
    bool startedTyping = false;
};

// A stored note dragged by its body.
struct Moving {
    NoteAnnotation draft;
    NoteAnnotation original;
    QPointF press;
};

// A leader's tip dragged: of a stored note, or of a new one pulled out while placing (no original).
struct Aiming {
    NoteAnnotation draft;
    std::optional<annotations::NoteAnnotation> original;
};

using State = std::variant<Idle, Typing, Placing, Editing, Moving, Aiming>;

constexpr NoteMode modeOf(const State& state)
{
    return NoteMode(state.index());
}

// The changes of mode the interaction makes; every draft ends through idle, and a draft the
// store refused comes back from idle as typed or edited text.
constexpr bool mayFollow(NoteMode from, NoteMode to)
{
    using M = NoteMode;
    if (to == M::idle) {
        return true;
    }
    switch (from) {
    case M::idle:
        return to == M::typing || to == M::editing || to == M::moving || to == M::aiming;
    case M::typing:
        return to == M::placing;
    case M::placing:
        return to == M::aiming;
    case M::editing:
    case M::moving:
    case M::aiming:
        return false;
    }
    return false;
}

} // namespace notemode
} // namespace vq::annotations

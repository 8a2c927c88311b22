#pragma once

#include "annotations/NoteAnnotation.h"

#include <QList>
#include <QUuid>

namespace vq::annotations {

// Where the notes of one image are kept: the note interaction reads them and asks to change
// them; the keeper decides (one undo step per change in the editor). Main thread.
class NoteStore {
public:
    virtual ~NoteStore() = default;

    virtual QList<NoteAnnotation> notes() const = 0;
    // Stores the new or changed note (true), or refuses it (false).
    virtual bool storeNote(const NoteAnnotation& note) = 0;
    // Removes the note (true), or refuses to (false).
    virtual bool deleteNote(const QUuid& id) = 0;
};

} // namespace vq::annotations

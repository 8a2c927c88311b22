#include "platform/XcbAtomCache.h"

#include "platform/XcbAtoms.h"

namespace vq::platform {

xcb_atom_t XcbAtomCache::operator()(QByteArrayView name)
{
    const QByteArray key = name.toByteArray();
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_atoms.constFind(key); found != m_atoms.cend()) {
            return *found;
        }
    }
    // Asked without the lock: a slow server holds up only the threads that need a new name.
    const xcb_atom_t atom = internAtom(m_connection, name);
    if (atom != XCB_ATOM_NONE) {
        std::lock_guard lock(m_mutex);
        m_atoms.insert(key, atom);
    }
    return atom;
}

} // namespace vq::platform

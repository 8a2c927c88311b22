/*
 * Finds the libraries that are loaded only on account of one library and gives their read-only
 * pages back to the system. The loaded objects are listed with their dependencies and segments by
 * walking the dynamic linker's list. A search over the dependency graph then picks the objects no
 * other part of the process reaches, and their segments are passed to madvise. Each call takes a
 * new snapshot of the process.
 */
#include "platform/LibraryPages.h"

#include "platform/PlatformLog.h"

#include <QHash>

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace vq::platform {

namespace {

QByteArray baseName(const char* path)
{
    const QByteArray full(path);
    return full.mid(full.lastIndexOf('/') + 1);
}

// The dynamic section's pointers are relocated in place on some systems and not on others.
ElfW(Addr) relocated(ElfW(Addr) value, ElfW(Addr) base)
{
    // With a base of 0x7f0000000000, the value 0x1000 is still an offset and becomes
    // 0x7f0000001000, while a value at or above the base is already an address and stays as it is.
    return value < base ? value + base : value;
}

struct Found {
    QList<LoadedObject> objects;
    // The loadable segments of each object, by its name.
    QHash<QByteArray, QList<QPair<quintptr, quintptr>>> segments;
};

// Called by dl_iterate_phdr once for each loaded object, with data pointing to the Found being
// filled.
int collect(dl_phdr_info* info, size_t, void* data)
{
    auto& found = *static_cast<Found*>(data);
    LoadedObject object;
    const ElfW(Dyn)* dynamic = nullptr;
    QList<QPair<quintptr, quintptr>> segments;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_DYNAMIC) {
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
        } else if (header.p_type == PT_LOAD && !(header.p_flags & PF_W)) {
            // Code and constants: never written, so every page is the file's own.
            segments.append({quintptr(info->dlpi_addr + header.p_vaddr), quintptr(header.p_memsz)});
        }
    }
    // The main program is reported first, so an empty list identifies it.
    const bool program = found.objects.isEmpty();
    if (dynamic) {
        const char* strings = nullptr;
        for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_STRTAB) {
                strings = reinterpret_cast<const char*>(relocated(d->d_un.d_ptr, info->dlpi_addr));
            }
        }
        // A second pass, because names are offsets into the string table, whose entry may come
        // after the ones that use it.
        for (const ElfW(Dyn)* d = dynamic; strings && d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_NEEDED) {
                object.needs.append(QByteArray(strings + d->d_un.d_val));
            } else if (d->d_tag == DT_SONAME) {
                object.name = QByteArray(strings + d->d_un.d_val);
            } else if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) {
                // Dropping patched pages would bring back the file's unpatched bytes, so such an
                // object keeps its name and needs but offers no segments.
                segments.clear(); // its code was patched in memory: those pages are its own
            }
        }
    }
    if (object.name.isEmpty() && !program) {
        object.name = baseName(info->dlpi_name);
    }
    if (program) {
        object.name.clear();
    }
    found.segments.insert(object.name, segments);
    found.objects.append(object);
    // Zero tells dl_iterate_phdr to go on to the next object.
    return 0;
}

Found findLoaded()
{
    Found found;
    dl_iterate_phdr(collect, &found);
    return found;
}

} // namespace

// Takes everything root reaches and subtracts what the rest reaches without it. If the program
// needs A and C, and root needs A and B, then root's set is {root, A, B}, the others reach
// {program, A, C}, and {root, B} is left.
QSet<QByteArray> objectsOnlyNeededBy(const QList<LoadedObject>& loaded, const QByteArray& root)
{
    QHash<QByteArray, const LoadedObject*> byName;
    for (const LoadedObject& object : loaded) {
        byName.insert(object.name, &object);
    }
    if (!byName.contains(root)) {
        return {};
    }
    // Follows needs from the given names without entering the stop set. Names already reached are
    // skipped, so dependency cycles end, and so are names that are not loaded.
    const auto closure = [&](const QList<QByteArray>& from, const QSet<QByteArray>& stop) {
        QSet<QByteArray> reached;
        QList<QByteArray> pending = from;
        while (!pending.isEmpty()) {
            const QByteArray name = pending.takeLast();
            if (reached.contains(name) || stop.contains(name) || !byName.contains(name)) {
                continue;
            }
            reached.insert(name);
            pending.append(byName.value(name)->needs);
        }
        return reached;
    };
    QSet<QByteArray> mine = closure({root}, {});
    // What the rest of the process reaches without passing through root.
    QList<QByteArray> others;
    for (const LoadedObject& object : loaded) {
        if (!mine.contains(object.name)) {
            others.append(object.name);
        }
    }
    const QSet<QByteArray> shared = closure(others, {root});
    for (const QByteArray& name : shared) {
        // Something outside still needs root itself, so nothing can be counted as root's alone.
        if (byName.value(name)->needs.contains(root)) {
            return {};
        }
    }
    mine.subtract(shared);
    return mine;
}

QList<LoadedObject> loadedObjects()
{
    return findLoaded().objects;
}

qsizetype pageOutLibrary(const QByteArray& prefix)
{
    const Found found = findLoaded();
    // Takes the first match in load order; the program's empty name is excluded.
    const auto root = std::find_if(found.objects.cbegin(), found.objects.cend(), [&](const LoadedObject& object) {
        return !object.name.isEmpty() && object.name.startsWith(prefix);
    });
    if (root == found.objects.cend()) {
        return 0;
    }
    const QSet<QByteArray> only = objectsOnlyNeededBy(found.objects, root->name);
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    qsizetype asked = 0;
    for (const QByteArray& name : only) {
        for (const auto& [start, size] : found.segments.value(name)) {
            // madvise needs a page-aligned start, so the range is widened to whole pages. With
            // 4096-byte pages, start 0x1234 and size 0x100 give the range 0x1000 to 0x2000.
            const quintptr from = start & ~(page - 1);
            const quintptr to = (start + size + page - 1) & ~(page - 1);
            // Dropped from the process only: the pages stay in the system's file cache and are
            // mapped again, unchanged, on the next use.
            if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) {
                // Counts the address range, whether or not its pages were resident; refused ranges
                // are left out.
                asked += qsizetype(to - from);
            }
        }
    }
    if (asked > 0) {
        qCDebug(lcPlatform).noquote() << "pages of" << only.size() << "libraries loaded for" << root->name
                                      << "handed back";
    }
    return asked;
}

} // namespace vq::platform

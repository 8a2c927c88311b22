#pragma once
// The run-time half of the libraries loaded on first use (cmake/LazyLibraries.cmake): the first
// call to one of a library's functions opens the library and looks the function up; the address
// goes into the function's slot, so later calls jump there directly.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vq::lazy {

struct Library {
    const char* soname;
    const char* names; // the function names, each ended by a NUL
    const unsigned* nameOffsets; // where each name starts in names
    void** slots; // one per function: 0 until it is looked up

    void* handle() const
    {
        static_assert(sizeof(void*) == 8);
        // Global, as the dynamic linker would have loaded it at start.
        void* opened = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
        if (!opened) {
            // The program was built against it and cannot go on without it: say what is missing,
            // as the dynamic linker would have at start.
            std::fprintf(stderr, "vorquell: cannot load %s: %s\n", soname, dlerror());
            std::abort();
        }
        return opened;
    }
};

// Opens the library once and returns the address of function index, which it also stores in
// the function's slot. Any thread; racing callers store the same address.
inline void* resolve(const Library& library, std::once_flag& opened, void*& handle, unsigned index)
{
    std::call_once(opened, [&] { handle = library.handle(); });
    const char* name = library.names + library.nameOffsets[index];
    void* address = dlsym(handle, name);
    if (!address) {
        std::fprintf(stderr, "vorquell: %s has no %s: %s\n", library.soname, name, dlerror());
        std::abort();
    }
    __atomic_store_n(&library.slots[index], address, __ATOMIC_RELEASE);
    return address;
}

} // namespace vq::lazy

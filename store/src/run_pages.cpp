// Why (MapSearchPagesAhead, store.h): after the program has started, a search runs code
// spread over the program and SQLite and fills about 100 KiB of fresh heap (SQLite's
// pages of the file, its schema and statements): some 50 page faults when touched one by
// one. Where a page fault is dear, as in a virtual machine whose every fault passes
// through the hypervisor (measured: about 10 us a fault, against about 0.2 us a page
// mapped by one call over a range and unmapped at exit), these faults are a sizeable part
// of a run. So:
//   - the executable segments of the program and of SQLite are mapped read-only from the
//     page cache in one call each (MADV_POPULATE_READ);
//   - kHeapAhead bytes of heap are taken, mapped in one call (MADV_POPULATE_WRITE, zeroed
//     as a fault would), and given back to the allocator, which keeps them (the heap is
//     not trimmed below them) for the search to fill.
// The C and C++ run times are left to faults: they run mostly while the program starts,
// and mapping the rest of them ahead costs more than the few faults it spares. A kernel
// without these calls (before Linux 5.14) refuses them.

#include "store/store.h"

#include <link.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qrvn {

namespace {

// About what one lookup's heap grows by (SQLite's pages of 16 KiB, its schema and
// statements; measured with valgrind's massif), under malloc's threshold for a mapping
// of its own (128 KiB), so that it comes from the heap the lookup will use.
constexpr std::size_t kHeapAhead = 120 * 1024;
// The heap is not given back to the system while it holds less than this free at its
// top, so that the pages mapped ahead stay.
constexpr int kKeptHeap = 1024 * 1024;

#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

constexpr std::uintptr_t kPage = 4096;

// Maps the whole pages within [from, to) with advice; a refusal leaves them to faults.
void Populate(std::uintptr_t from, std::uintptr_t to, int advice) {
    from = (from + kPage - 1) & ~(kPage - 1);
    to &= ~(kPage - 1);
    if (to > from) static_cast<void>(::madvise(reinterpret_cast<void*>(from), to - from, advice));
}

// A function of each object whose code a search runs after the program has started: the
// program itself (the store is linked into it) and SQLite.
std::array<std::uintptr_t, 2> CodeOfTheLookup() {
    return {reinterpret_cast<std::uintptr_t>(&MapSearchPagesAhead), reinterpret_cast<std::uintptr_t>(&sqlite3_open_v2)};
}

// For dl_iterate_phdr: maps the executable segment of the object that holds one of the
// functions given.
int MapCodeOf(dl_phdr_info* object, std::size_t, void* functions) {
    const auto& wanted = *static_cast<const std::array<std::uintptr_t, 2>*>(functions);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t from = object->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t to = from + segment.p_memsz;
        if (std::none_of(wanted.begin(), wanted.end(), [&](std::uintptr_t at) { return at >= from && at < to; })) continue;
        Populate(from & ~(kPage - 1), (to + kPage - 1) & ~(kPage - 1), MADV_POPULATE_READ);
    }
    return 0;
}

}  // namespace

void MapSearchPagesAhead() {
    std::array<std::uintptr_t, 2> functions = CodeOfTheLookup();
    dl_iterate_phdr(MapCodeOf, &functions);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    void* heap = std::malloc(kHeapAhead);
    if (heap == nullptr) return;
    const auto from = reinterpret_cast<std::uintptr_t>(heap);
    Populate(from, from + kHeapAhead, MADV_POPULATE_WRITE);
    std::free(heap);
}

}  // namespace qrvn

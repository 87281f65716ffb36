#include "quick/run_pages.h"

#include <link.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qrvn::quick {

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

// A function of each object whose code a lookup runs after the program has started: the
// program itself and SQLite.
std::array<std::uintptr_t, 2> CodeOfTheLookup() {
    return {reinterpret_cast<std::uintptr_t>(&MapRunPagesAhead), reinterpret_cast<std::uintptr_t>(&sqlite3_open_v2)};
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

void MapRunPagesAhead() {
    std::array<std::uintptr_t, 2> functions = CodeOfTheLookup();
    dl_iterate_phdr(MapCodeOf, &functions);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    void* heap = std::malloc(kHeapAhead);
    if (heap == nullptr) return;
    const auto from = reinterpret_cast<std::uintptr_t>(heap);
    Populate(from, from + kHeapAhead, MADV_POPULATE_WRITE);
    std::free(heap);
}

}  // namespace qrvn::quick

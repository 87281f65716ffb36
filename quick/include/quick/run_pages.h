#pragma once
// Maps ahead, in one step per range, the memory pages that one run of QRVS touches after
// it starts, instead of letting each come in by a page fault of its own.
//
// After the program has started, a lookup runs code spread over the program and SQLite
// and fills about 100 KiB of fresh heap (SQLite's pages of the file, its schema and
// statements): some 50 page faults when touched one by one. Where a page fault is dear,
// as in a virtual machine whose every fault passes through the hypervisor (measured on
// the benchmark machine: about 10 us a fault, against about 0.2 us a page mapped by one
// call over a range and unmapped at exit), these faults are a sizeable part of a run. So:
//   - the executable segments of the program and of SQLite are mapped read-only from the
//     page cache in one call each (MADV_POPULATE_READ);
//   - kHeapAhead bytes of heap are taken, mapped in one call (MADV_POPULATE_WRITE, zeroed
//     as a fault would), and given back to the allocator, which keeps them (the heap is
//     not trimmed below them) for the lookup to fill.
// The C and C++ run times are left to faults: they run mostly while the program starts,
// and mapping the rest of them ahead would cost more than the few faults it spares.
// Nothing the program does changes: the pages are those of its own mappings, mapped as a
// fault would map them. A kernel without these calls (before Linux 5.14) refuses them,
// and the pages come in by faults as before.

namespace qrvn::quick {

// Call once, early in main.
void MapRunPagesAhead();

}  // namespace qrvn::quick

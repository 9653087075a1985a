#pragma once
// Which blocks the allocator maps on their own rather than taking them from
// its arenas. Any thread; the setting is the whole process's.
//
// A block of its own goes back to the system when it is freed, and no other
// allocation can settle in its place; but its pages are faulted in anew each
// time. An arena block is reused without faults, but whatever is allocated
// while it is out may take its place, and a block that no longer fits where
// it was is then taken above everything else, the old place staying resident.

#include <cstddef>

class HeapMapping
{
public:
    // glibc's own bounds of the threshold (64-bit): its start value, and the
    // most its sliding threshold reaches.
    static constexpr size_t LEAST = 128 * 1024;
    static constexpr size_t MOST = 32 * 1024 * 1024;

    // Blocks of at least bytes (held within LEAST..MOST) that no free place
    // of the arena holds are mapped on their own from now on, for every
    // thread (rather than growing the arena), and an arena's free top is handed
    // back once it reaches twice that (glibc's M_MMAP_THRESHOLD and
    // M_TRIM_THRESHOLD; this also ends glibc's sliding of both). False, doing
    // nothing, with a C library that has no such setting.
    static bool mapFrom(size_t bytes);
};

#pragma once
// Gives the free pages inside the heap back to the system. Any thread.
//
// Freed memory stays with the process while anything allocated later lies
// above it in the heap: such a hole counts in the resident size for as long
// as the program runs (the first seconds of a media item leave one in the
// decoder's arena).

class HeapTrim
{
public:
    // Hands back the free pages of every allocator arena (glibc's
    // malloc_trim); true when some were handed back. False, doing nothing,
    // with a C library that has no such call.
    static bool run();
};

#pragma once
// Gives the free pages inside the heap back to the system. Any thread.
//
// Freed memory stays with the process while anything allocated later lies
// above it in the heap: start-up's parsing, the style sheet, the opening of a
// media item leave such holes, and they count in the resident size for as
// long as the program runs.

class HeapTrim
{
public:
    // Hands back the free pages of every allocator arena (glibc's
    // malloc_trim); true when some were handed back. False, doing nothing,
    // with a C library that has no such call.
    static bool run();
};

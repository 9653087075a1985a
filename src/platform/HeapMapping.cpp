#include "platform/HeapMapping.h"

#include <algorithm>
#include <cstdlib>   // states __GLIBC__ when glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool HeapMapping::mapFrom(size_t bytes)
{
#if defined(__GLIBC__)
    // As glibc's sliding threshold does, the top of an arena is handed back
    // only once it holds twice the threshold: a block freed at the top is
    // taken again without faults.
    const int threshold = int(std::clamp(bytes, LEAST, MOST));
    return mallopt(M_MMAP_THRESHOLD, threshold) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * threshold) == 1;
#else
    (void)bytes;
    return false;
#endif
}

#include "platform/HeapTrim.h"

#include <cstdlib>   // states __GLIBC__ when glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool HeapTrim::run()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

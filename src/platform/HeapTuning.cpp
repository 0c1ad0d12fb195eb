#include "platform/HeapTuning.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void reuseLargeBuffers() {
#if defined(__GLIBC__)
    // Segments up to 192 kHz stay below the mapping threshold; up to 16 MB of freed heap is kept.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

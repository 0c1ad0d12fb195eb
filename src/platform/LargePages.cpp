/*
 * Rounds the start up and the end down to page borders, as madvise() needs an aligned start: with
 * 4096-byte pages, 100 to 10000 becomes 4096 to 8192. A buffer without a whole page is skipped.
 */
#include "platform/LargePages.h"
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void adviseLargePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

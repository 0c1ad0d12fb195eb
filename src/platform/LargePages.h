#pragma once
// Advice to the kernel about large buffers that are filled bit by bit.
#include <cstddef>

/// Asks for the whole pages inside [data, data + bytes) to be backed by huge pages where the
/// system allows it. Filling fresh memory costs a page fault per 4-KiB page, which in a virtual
/// machine took longer than the copy itself; a huge page takes one fault per 2 MiB. Advice only:
/// without support nothing changes.
void adviseLargePages(void* data, std::size_t bytes);

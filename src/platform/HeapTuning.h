#pragma once

/// Keeps the night's large audio buffers (a 5-s segment is about 1 MB at 48 kHz) in the heap once
/// freed, instead of mapping fresh pages for each one and returning them to the system when it is
/// freed: that churn cost a night's analysis about a tenth of its time in page faults. Call once,
/// first thing in main().
void reuseLargeBuffers();

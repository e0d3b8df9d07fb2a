#pragma once

#include "KIVExport.h"

/// Gives the memory of the stack arena back to the heap.
///
/// The tables, vectors and matrices of the math kernel keep their elements in one process-wide arena, which only grows
/// until this is called. While any of them is alive the reset waits, and happens when the last one is destroyed.
///
/// The arena takes no lock: the kernel, and every operator built on it, serves one thread at a time. It holds at most
/// 2 GB, and a request that it cannot serve raises KIVStandard_Error with no message.
KIV_EXPORT void KIVToolkit_MemoryReset();

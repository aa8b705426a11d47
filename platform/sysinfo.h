// Facts about the machine the program runs on.
#pragma once

#include <cstdint>

// Total physical memory in bytes, 0 when the system does not say.
int64_t PhysicalMemorySize();

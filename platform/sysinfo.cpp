#include "platform/sysinfo.h"

#include <sys/sysinfo.h>

#include <limits>

int64_t PhysicalMemorySize() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes; guard the product.
  uint64_t units = info.totalram;
  uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  if (units > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / unit)
    return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(units * unit);
}

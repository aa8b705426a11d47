// TEMPORARY stand-in; removed on merge.
#pragma once
#include <cstdint>
inline constexpr int64_t kIOPixelBudget = int64_t{1} << 28;

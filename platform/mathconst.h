// Pi for the computations in extended precision (long double), one
// definition for every file that turns angles or evaluates a periodic
// kernel. Code that computes in double takes std::numbers::pi, the same
// number rounded to double.
#pragma once

#include <numbers>

inline constexpr long double kPi = std::numbers::pi_v<long double>;

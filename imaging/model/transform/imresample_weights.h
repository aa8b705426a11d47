// The contributor lists of a pass built from its phases: the weights of a
// target pixel depend only on where its centre falls between two source
// pixels, so each distinct phase is weighed once, in double arithmetic, and
// its weights are shifted to every target pixel that shares it. The lists
// are the very lists of BuildContributorLists (same pixels, same integer
// weights, same order); a weight that lies too close to a rounding tie to be
// sure of is left to the extended-precision builder.
#pragma once

#include <cstdint>

#include "imaging/model/transform/imresample_filters.h"

// What one build did: the phases it weighed and the lists it left to the
// reference builder.
struct TPhaseBuildStats {
  int32_t Phases = 0;
  int32_t ReferenceLists = 0;
};

// BuildContributorLists(kernel, ResampleScale(srcLen, dstLen), srcLen,
// dstLen), both lengths at least 1. Kernels of the filter table with their
// own support are weighed by phase; any other kernel (and the box, whose
// step at 0.5 no tolerance can cover) goes to the reference builder whole.
TContributorLists BuildContributorListsByPhase(const TResampleKernel& kernel, int32_t srcLen, int32_t dstLen,
                                               TPhaseBuildStats* stats = nullptr);

// Lanczos3 in double arithmetic from one sine of an argument in [0, pi):
// sinc(a) sinc(a / 3) with t = pi a / 3 is sin(3t) sin(t) / (3 t^2), and
// sin(3t) = sin(t) (3 - 4 sin(t)^2). Within a few units in the last place of
// Lanczos3Filter, which is all the phase builder needs from it.
double Lanczos3FilterFast(double x);

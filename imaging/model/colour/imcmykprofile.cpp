// The built-in press CMYK profile, kept zlib compressed in the program and
// inflated when the first CMYK conversion needs it. The bytes are made by
// scripts/make-cmyk-profile.sh; the generated file says how.
#include <cstdint>

#include "imaging/model/colour/imicc.h"

namespace {
constexpr uint8_t kDefaultCmykProfile[] = {
#include "imaging/model/colour/defaultcmykprofile.inc"
};
}  // namespace

const uint8_t* const DefaultCmykProfile = kDefaultCmykProfile;
const int64_t DefaultCmykProfileSize = sizeof(kDefaultCmykProfile);

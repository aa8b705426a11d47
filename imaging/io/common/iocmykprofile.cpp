#include "imaging/io/common/iocmykprofile.h"

#include <cstring>

#include "imaging/io/ioparams.h"
#include "imaging/model/colour/imicc.h"

namespace {

// The profile the library's own CMYK conversion uses, or null for the
// formula.
const TIMICC* BuiltInCmykProfile() {
  if (!CmykIccConversion.load() || !InitCmykTransforms()) return nullptr;
  return CmykProfile();
}

}  // namespace

bool IsCmykProfile(const TIMICC& Profile) {
  // The data colour space signature sits at bytes 16..19 of the header.
  return Profile.RawLength() >= 128 && std::memcmp(Profile.RawData() + 16, "CMYK", 4) == 0;
}

const TIMICC* CmykProfileToEmbed(const TIOParamsVals& Params, bool StoredAsHeld) {
  if (StoredAsHeld) {
    const TIMICC* own = Params.InputICCProfile.get();
    if (own != nullptr && own->IsValid() && !own->Applied.load() && IsCmykProfile(*own)) return own;
  }
  return BuiltInCmykProfile();
}

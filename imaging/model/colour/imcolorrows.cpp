// Row colour conversion for the codecs and the CMYK row helpers.
#include "imaging/model/colour/imcolorrows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/core/imutils.h"

std::atomic<TConvertRowsProc> ConvertRowsProc{&ConvertCmykRows};

void CmykRowToRgb(const TIMCMYK* Source, TIMRGB* Dest, int64_t Count) {
  if (Count <= 0) return;
  if (CmykIccConversion) {
    if (const TIMCmykTransforms* t = CmykTransforms()) {
      t->CmykToBgr(reinterpret_cast<const uint8_t*>(Source), reinterpret_cast<uint8_t*>(Dest), Count);
      return;
    }
  }
  for (int64_t i = 0; i < Count; ++i) Dest[i] = CmykToRgbFormula(Source[i]);
}

void RgbRowToCmyk(const TIMRGB* Source, TIMCMYK* Dest, int64_t Count) {
  if (Count <= 0) return;
  if (CmykIccConversion) {
    if (const TIMCmykTransforms* t = CmykTransforms()) {
      t->BgrToCmyk(reinterpret_cast<const uint8_t*>(Source), reinterpret_cast<uint8_t*>(Dest), Count);
      return;
    }
  }
  for (int64_t i = 0; i < Count; ++i) Dest[i] = RgbToCmykFormula(Source[i]);
}

namespace detail {
namespace {

TIMICC* ChooseInputProfile(const TIMRowIccProfiles& p) {
  TIMICC* chosen = p.InputIccProfile;
  if (p.AlternateInputIccProfile != nullptr && (chosen == nullptr || !chosen->IsValid()))
    chosen = p.AlternateInputIccProfile;
  return chosen;
}

bool TryProfile(const void* src, int32_t srcFormat, void* dst, int32_t dstFormat, int64_t count,
                const TIMRowIccProfiles* params) {
  if (!IccProfileConversion || params == nullptr) return false;
  // Only the layouts the transform writes: anything else must not be left
  // unwritten behind a reported success.
  if (dstFormat != crfBGR && dstFormat != crfCMYKStored) return false;
  TIMICC* chosen = ChooseInputProfile(*params);
  TIMICC* output = params->DefaultICCProfile;
  if (chosen == nullptr || !chosen->IsValid() || chosen->Applied) return false;
  if (output == nullptr || !output->IsValid()) return false;
  return chosen->Transform(*output, srcFormat, dstFormat, 0, 0, src, dst, count);
}

uint8_t Gray(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((r * GrayWeightRed + g * GrayWeightGreen + b * GrayWeightBlue) / 100);
}

}  // namespace
}  // namespace detail

void ConvertCmykRows(const void* Source, int32_t SourceFormat, void* Dest, int32_t DestFormat,
                     int64_t Count, const TIMRowIccProfiles* Params) {
  if (Count <= 0 || Source == nullptr || Dest == nullptr) return;
  if (SourceFormat < 0 || SourceFormat > 15 || DestFormat < 0 || DestFormat > 15) return;
  if (detail::TryProfile(Source, SourceFormat, Dest, DestFormat, Count, Params)) return;

  const auto* s = static_cast<const uint8_t*>(Source);
  auto* d = static_cast<uint8_t*>(Dest);
  auto* rgbOut = static_cast<TIMRGB*>(Dest);
  switch (SourceFormat * 16 + DestFormat) {
    case crfRGB * 16 + crfBGR:
      for (int64_t i = 0; i < Count; ++i, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
      break;
    case crfBGR * 16 + crfBGR:
      std::memmove(d, s, static_cast<size_t>(Count) * 3);
      break;
    case crfBGR * 16 + crfCMYKStored:
      RgbRowToCmyk(static_cast<const TIMRGB*>(Source), static_cast<TIMCMYK*>(Dest), Count);
      break;
    case crfBGR * 16 + crfCIELab:
      for (int64_t i = 0; i < Count; ++i, s += 3, d += 3) {
        const TIMCIELab lab = RGBToCIELab(TIMRGB{s[0], s[1], s[2]});
        d[0] = lab.L;
        d[1] = static_cast<uint8_t>(lab.a);
        d[2] = static_cast<uint8_t>(lab.b);
      }
      break;
    case crfBGR * 16 + crfGray:
      for (int64_t i = 0; i < Count; ++i, s += 3) d[i] = detail::Gray(s[2], s[1], s[0]);
      break;
    case crfCMYKStored * 16 + crfBGR:
      CmykRowToRgb(static_cast<const TIMCMYK*>(Source), rgbOut, Count);
      break;
    case crfCMYKInk * 16 + crfBGR: {
      // Ink amounts are complemented into a copy; the caller's row stays as it was.
      constexpr int64_t kSlice = 4096;
      std::vector<TIMCMYK> stored(static_cast<size_t>(std::min(Count, kSlice)));
      for (int64_t done = 0; done < Count; done += kSlice) {
        const int64_t n = std::min(kSlice, Count - done);
        for (int64_t i = 0; i < n; ++i, s += 4) {
          stored[i] = TIMCMYK{static_cast<uint8_t>(~s[0]), static_cast<uint8_t>(~s[1]),
                              static_cast<uint8_t>(~s[2]), static_cast<uint8_t>(~s[3])};
        }
        CmykRowToRgb(stored.data(), rgbOut + done, n);
      }
      break;
    }
    case crfCIELab * 16 + crfBGR:
      for (int64_t i = 0; i < Count; ++i, s += 3) {
        rgbOut[i] = CIELabToRGB(TIMCIELab{s[0], static_cast<int8_t>(s[1]), static_cast<int8_t>(s[2])});
      }
      break;
    case crfRGB16LE * 16 + crfBGR:
      // High byte of each little-endian word.
      for (int64_t i = 0; i < Count; ++i, s += 6) rgbOut[i] = TIMRGB{s[5], s[3], s[1]};
      break;
    case crfRGB16BE * 16 + crfBGR:
      for (int64_t i = 0; i < Count; ++i, s += 6) rgbOut[i] = TIMRGB{s[4], s[2], s[0]};
      break;
    case crfYCbCr * 16 + crfBGR:
      for (int64_t i = 0; i < Count; ++i, s += 3) rgbOut[i] = YCbCrToRGB(s[0], s[1], s[2]);
      break;
    default:
      break;
  }
}

#include "imaging/io/tiff/tiffvars.h"

#include <algorithm>

#include "imaging/io/tiff/tifftags.h"

bool ReadBitsPerSample(const TiffIfdContext& Context, TTIFFVars& Vars) {
  const int32_t i = FindTag(kTagBitsPerSample, Context);
  if (i < 0) {
    Vars.BitsPerSample = 1;
    return true;
  }
  const TiffTagEntry& e = Context.Entries[static_cast<size_t>(i)];
  if (e.Count <= 1) {
    Vars.BitsPerSample = static_cast<int32_t>(EntryFirstValue(e, Context) & 0xFFFF);
    return true;
  }
  const std::vector<int64_t> values = GetTagArray(kTagBitsPerSample, Context);
  if (values.empty()) {
    Vars.BitsPerSample = 0;
    return false;
  }
  bool same = true;
  for (int64_t v : values) same = same && v == values.front();
  Vars.BitsPerSample = static_cast<int32_t>(values.back() & 0xFFFF);
  return same;
}

void ReadColorMap(const TiffIfdContext& Context, TTIFFVars& Vars) {
  Vars.ColorMap.clear();
  Vars.ColorMapCount = 0;
  const int32_t i = FindTag(kTagColorMap, Context);
  if (i < 0 || Vars.BitsPerSample < 1 || Vars.BitsPerSample > 16) return;
  const int64_t stride = Context.Entries[static_cast<size_t>(i)].Count / 3;
  const int64_t size = int64_t{1} << Vars.BitsPerSample;
  const int64_t n = std::min(size, stride);
  if (n <= 0) return;
  const std::vector<int64_t> values = GetTagArray(kTagColorMap, Context);
  auto at = [&values](int64_t j) { return j < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(j)] : 0; };
  bool small = true;
  for (int64_t j = 0; j < n && small; ++j) small = at(j) < 256 && at(j + stride) < 256 && at(j + 2 * stride) < 256;
  const int shift = small ? 0 : 8;
  Vars.ColorMap.assign(static_cast<size_t>(size), TIMRGB{});
  for (int64_t j = 0; j < n; ++j) {
    TIMRGB& c = Vars.ColorMap[static_cast<size_t>(j)];
    c.Red = static_cast<uint8_t>(at(j) >> shift);
    c.Green = static_cast<uint8_t>(at(j + stride) >> shift);
    c.Blue = static_cast<uint8_t>(at(j + 2 * stride) >> shift);
  }
  Vars.ColorMapCount = static_cast<int32_t>(n);
}

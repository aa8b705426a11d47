// fuzz-link: qrcl_imaging_io
// IPTC blocks come from APP13 markers, TIFF tags and PSD resources: any
// bytes must parse without reading outside the block, and what the list
// builds from them must parse back to the same datasets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/io/metadata/imiptc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIMIPTCInfoList list;
  list.ParseBlock(data, static_cast<int64_t>(size));
  TIMIPTCInfoList kept;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Length(i) > 0 && !(list.RecordNumber(i) == 2 && list.DataSet(i) == 0))
      kept.AddRecord(list.RecordNumber(i), list.DataSet(i), list.Data(i), list.Length(i));
  // A record number equal to the tag marker (0x1C, not an IIM record) at
  // the start of the datasets reads as a run of markers; such lists do not
  // round-trip and are only parsed.
  for (int32_t i = 0; i < kept.Count(); ++i)
    if ((kept.RecordNumber(i) & 0xFF) == 0x1C) return 0;
  for (bool header : {true, false}) {
    const std::vector<uint8_t> block = list.BuildBlock(header);
    if (block.size() % 2 != 0) __builtin_trap();
    TIMIPTCInfoList back;
    back.ParseBlock(block.data(), static_cast<int64_t>(block.size()));
    const int32_t skip = header || list.Count() == 0 ? 0 : 1;  // the record-version dataset
    if (back.Count() != kept.Count() + skip) __builtin_trap();
    for (int32_t i = 0; i < kept.Count(); ++i) {
      const int32_t j = i + skip;
      if (back.RecordNumber(j) != (kept.RecordNumber(i) & 0xFF) || back.DataSet(j) != (kept.DataSet(i) & 0xFF) ||
          back.Length(j) != kept.Length(i) || std::memcmp(back.Data(j), kept.Data(i), kept.Length(i)) != 0)
        __builtin_trap();
    }
  }
  return 0;
}

// fuzz-link: qrcl_imaging_io
// The CCITT row decoders take strip bytes straight from a file: any bytes
// must decode row after row without reading outside them or hanging.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/io/tiff/faxcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // First two bytes: width (1..4096) and fill order / fill tolerance.
  const int32_t width = 1 + ((data[0] << 4) | (data[1] & 0x0F)) % 4096;
  const int32_t fillOrder = (data[1] & 0x10) ? 2 : 1;
  const bool tolerant = (data[1] & 0x20) != 0;
  const uint8_t* strip = data + 2;
  const int64_t length = static_cast<int64_t>(size - 2);
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  std::vector<uint8_t> row(rowBytes);
  std::vector<uint8_t> reference(rowBytes, 0xFF);
  int64_t offset = 0;
  int64_t bits1 = 0;
  int64_t bits2 = 0;
  for (int r = 0; r < 64; ++r) {
    // What each row met is told for every row, damaged or not.
    TFaxDamage damage[3] = {TFaxDamage::None, TFaxDamage::None, TFaxDamage::None};
    if (offset < length)
      offset += DecodeRowMH(row.data(), strip + offset, length - offset, fillOrder, width, &damage[0]);
    // A T.4 row's start is looked at before its codes.
    if (!FaxEolAt(strip, length, fillOrder, bits1)) damage[1] = TFaxDamage::BadCode;
    bits1 = DecodeRow1D(row.data(), strip, length, fillOrder, bits1, width, &damage[1]);
    bits2 = DecodeRow2D(row.data(), strip, length, tolerant, fillOrder, bits2, reference.data(), width, &damage[2]);
    for (TFaxDamage d : damage)
      if (d != TFaxDamage::None && d != TFaxDamage::BadCode && d != TFaxDamage::DataEnd) __builtin_trap();
  }
  return 0;
}

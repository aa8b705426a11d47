// fuzz-link: qrcl_imaging_io
// The size entries of the format table over arbitrary bytes: each reads only
// what the data hold and leaves the position where it was, no two formats
// take the same header, and a size the table gives has both sides.
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/wrappers/ioformats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIOPictureSize picture;
  const bool sized = ReadPictureSize(stream, picture);
  if (stream.GetPosition() != 0) __builtin_trap();
  if (sized && (picture.Width < 1 || picture.Height < 1)) __builtin_trap();
  int known = 0;
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.PictureSize == nullptr) continue;
    TIOPictureSize entry;
    try {
      known += row.PictureSize(stream, entry) ? 1 : 0;
    } catch (...) {
    }
    if (stream.GetPosition() != 0) __builtin_trap();
  }
  if (known > 1 || (sized && known != 1)) __builtin_trap();
  return 0;
}

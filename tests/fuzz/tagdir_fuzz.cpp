// fuzz-link: qrcl_imaging_io
// Maker-note tag directories are copied from EXIF blocks of any file: the
// entry count must never reach past the bytes there.
#include <cstddef>
#include <cstdint>

#include "imaging/io/metadata/imtagshandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool little : {true, false}) {
    TIMTagsHandler h;
    h.LittleEndian = little;
    if (size > 0) h.Data.WriteBuffer(data, static_cast<int64_t>(size));
    h.ParseTags();
    if (size >= 2 && static_cast<size_t>(h.TagCount()) > (size - 2) / 12) __builtin_trap();
    TIMTagsHandler copy;
    copy.Assign(h);
    if (copy.TagCount() != h.TagCount()) __builtin_trap();
    for (int32_t i = -1; i <= h.TagCount(); ++i) (void)h.Tag(i);
  }
  return 0;
}

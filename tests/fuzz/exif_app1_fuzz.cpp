// fuzz-link: qrcl_imaging_io
// APP1 payloads of JPEG files: the EXIF and XMP tests must read nothing
// past the payload, the tag directory inside an EXIF block must stay inside it, and a
// marker list made of such payloads must sort into a permutation with the
// first EXIF block at the first APP1 place, and lose only that block when
// the EXIF fields are reset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/metadata/imtagshandler.h"
#include "imaging/io/metadata/imxmp.h"
#include "imaging/model/imstartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    return true;
  }();
  (void)started;
  const bool exif = IsExifBlock(data, static_cast<int64_t>(size));
  if (exif) {
    // The TIFF structure after the 6-byte prefix; its first directory offset
    // (bytes 4..7, in the structure's byte order) says where the tags are.
    const uint8_t* tiff = data + 6;
    const size_t tiffSize = size - 6;
    TIMTagsHandler h;
    h.LittleEndian = tiff[0] == 'I';
    if (tiffSize >= 8) {
      const uint32_t offset = h.LittleEndian ? (tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (uint32_t(tiff[7]) << 24))
                                             : ((uint32_t(tiff[4]) << 24) | (tiff[5] << 16) | (tiff[6] << 8) | tiff[7]);
      if (offset < tiffSize) h.Data.WriteBuffer(tiff + offset, static_cast<int64_t>(tiffSize - offset));
    }
    h.ParseTags();
    if (static_cast<size_t>(h.TagCount()) * 12 > tiffSize) __builtin_trap();
  }

  TIOParamsVals params;
  // The packet starts after the first zero byte, which comes after the 24
  // identifier characters the test compares.
  if (ReadXmpMarker(data, static_cast<int64_t>(size), params) && params.XmpPacket.size() + 25 > size) __builtin_trap();

  // Split the input into up to 16 markers: a code byte, a length byte, that
  // many payload bytes (the rest of the input for the last one).
  TIMMarkerList& list = params.JpegMarkers;
  size_t pos = 0;
  while (pos + 2 <= size && list.Count() < 16) {
    const uint8_t code = static_cast<uint8_t>(0xE0 + (data[pos] & 0x03));
    size_t n = data[pos + 1];
    pos += 2;
    if (n > size - pos) n = size - pos;
    list.AddMarker(data[pos - 2] == 0xFE ? kMarkerCOM : code, data + pos, static_cast<int32_t>(n));
    pos += n;
  }
  if (exif) list.AddMarker(kMarkerAPP1, data, static_cast<int32_t>(size > 65533 ? 65533 : size));
  const int32_t count = list.Count();
  int32_t exifBlocks = 0;
  for (int32_t i = 0; i < count; ++i)
    exifBlocks += list.MarkerType(i) == kMarkerAPP1 && IsExifBlock(list.MarkerData(i), list.MarkerLength(i));
  list.SortMarkers();
  if (list.Count() != count) __builtin_trap();
  for (int32_t i = 1; i < count; ++i)
    if (list.MarkerType(i - 1) > list.MarkerType(i)) __builtin_trap();
  const int32_t firstApp1 = list.IndexOfMarker(kMarkerAPP1);
  if (exifBlocks > 0 && !IsExifBlock(list.MarkerData(firstApp1), list.MarkerLength(firstApp1))) __builtin_trap();
  params.ResetExif();
  if (list.Count() != count - (exifBlocks > 0 ? 1 : 0)) __builtin_trap();
  return 0;
}

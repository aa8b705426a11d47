// Picture files for the gallery tests written by the imaging library's own
// writers (TIFF, PSD) and binary EPS files assembled around a TIFF preview.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace library_files_detail {

// Runs one writer with fresh parameters (`compression` for TIFF).
template <class Write>
std::vector<uint8_t> Written(uint8_t compression, Write write) {
  TMemoryStream s;
  TIOParamsVals params;
  params.TiffCompression = compression;
  codec_test::TProgress progress;
  write(s, params, progress.Record);
  EXPECT_FALSE(progress.Failed());
  return BytesOf(s);
}

}  // namespace library_files_detail

inline std::vector<uint8_t> TiffFileBytes(TIMBitmap& image, uint8_t compression = ioTiffUncompressed) {
  return library_files_detail::Written(compression, [&](TStream& s, TIOParamsVals& p, ProgressRecord& pr) {
    WriteTiff(s, false, &image, pr, p);
  });
}

inline std::vector<uint8_t> PsdFileBytes(TIMBitmap& image) {
  return library_files_detail::Written(ioTiffUncompressed, [&](TStream& s, TIOParamsVals& p, ProgressRecord& pr) {
    WritePsdStream(s, p, pr, image, nullptr);
  });
}

// A binary EPS file: the 30-byte header, a little PostScript, no WMF
// preview, and `tiff` as the TIFF preview.
inline std::vector<uint8_t> BinaryEpsBytes(const std::vector<uint8_t>& tiff) {
  const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 64 48\n%%EndComments\nshowpage\n%%EOF\n";
  std::vector<uint8_t> out = {0xC5, 0xD0, 0xD3, 0xC6};
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(30), put(static_cast<uint32_t>(ps.size()));
  put(0), put(0);
  put(static_cast<uint32_t>(30 + ps.size())), put(static_cast<uint32_t>(tiff.size()));
  out.push_back(0xFF), out.push_back(0xFF);
  out.insert(out.end(), ps.begin(), ps.end());
  out.insert(out.end(), tiff.begin(), tiff.end());
  return out;
}

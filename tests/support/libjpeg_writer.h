// JPEG files written by libjpeg directly, for the colour spaces, markers and
// codings our own encoder does not make (CMYK, Adobe markers, progressive
// scans, embedded ICC profiles). libjpeg's standard error handler ends the
// program on misuse, which a test setting up its fixture may accept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

struct TLibjpegOptions {
  int Quality = 100;
  // Colour space stored in the file; JCS_UNKNOWN keeps libjpeg's default.
  J_COLOR_SPACE Stored = JCS_UNKNOWN;
  bool AdobeMarker = false;
  bool Progressive = false;
  bool Arithmetic = false;  // arithmetic coding instead of Huffman's
  bool FullChroma = false;  // colour components at full resolution (4:4:4), not halved both ways
  std::vector<uint8_t> Icc;  // written as APP2 markers when not empty
};

// Encodes a w x h picture whose row y (w x components samples in colour
// space `in`) `row` gives.
inline std::vector<uint8_t> LibjpegEncode(int w, int h, int components, J_COLOR_SPACE in,
                                          const std::function<const uint8_t*(int)>& row,
                                          const TLibjpegOptions& options = {}) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = in;
  jpeg_set_defaults(&c);
  if (options.Stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, options.Stored);
  c.write_Adobe_marker = options.AdobeMarker ? TRUE : FALSE;
  if (options.FullChroma)
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_set_quality(&c, options.Quality, TRUE);
  if (options.Progressive) jpeg_simple_progression(&c);
  c.arith_code = options.Arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  if (!options.Icc.empty())
    jpeg_write_icc_profile(&c, options.Icc.data(), static_cast<unsigned int>(options.Icc.size()));
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(row(static_cast<int>(c.next_scanline)));
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buf, buf + size);
  std::free(buf);
  return out;
}

// A picture whose every row is `line`.
inline std::vector<uint8_t> LibjpegEncodeRows(int w, int h, int components, J_COLOR_SPACE in,
                                              const std::vector<uint8_t>& line, const TLibjpegOptions& options = {}) {
  return LibjpegEncode(w, h, components, in, [&line](int) { return line.data(); }, options);
}

// `jpeg` with an APPn segment (`marker` 0xE1 for APP1, ...) right after SOI.
inline std::vector<uint8_t> JpegWithSegment(const std::vector<uint8_t>& jpeg, uint8_t marker,
                                            const std::vector<uint8_t>& payload) {
  const size_t length = payload.size() + 2;
  std::vector<uint8_t> out(jpeg.size() + 2 + length);
  std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
  out[2] = 0xFF;
  out[3] = marker;
  out[4] = static_cast<uint8_t>(length >> 8);
  out[5] = static_cast<uint8_t>(length);
  std::copy(payload.begin(), payload.end(), out.begin() + 6);
  std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 6 + static_cast<std::ptrdiff_t>(payload.size()));
  return out;
}

// `jpeg` with an EXIF block holding only an orientation (1 to 8).
inline std::vector<uint8_t> JpegWithOrientation(const std::vector<uint8_t>& jpeg, int orientation) {
  const std::vector<uint8_t> exif = {
      'E', 'x', 'i', 'f', 0, 0,
      'I', 'I', 42, 0, 8, 0, 0, 0,  // little-endian TIFF header, first directory at 8
      1, 0,                         // one entry: Orientation, SHORT, one value
      0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<uint8_t>(orientation), 0, 0, 0,
      0, 0, 0, 0};                  // no next directory
  return JpegWithSegment(jpeg, 0xE1, exif);
}

// `jpeg` with the size its frame header declares set to w x h, the scan
// data left as they are: a small picture's few bytes then claim a large
// one. Unchanged when no frame header comes before the first scan.
inline std::vector<uint8_t> JpegDeclaringSize(std::vector<uint8_t> jpeg, int w, int h) {
  size_t p = 2;
  while (p + 9 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA) {
    const uint8_t code = jpeg[p + 1];
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
      jpeg[p + 5] = static_cast<uint8_t>(h >> 8);
      jpeg[p + 6] = static_cast<uint8_t>(h);
      jpeg[p + 7] = static_cast<uint8_t>(w >> 8);
      jpeg[p + 8] = static_cast<uint8_t>(w);
      break;
    }
    p += 2 + ((jpeg[p + 2] << 8) | jpeg[p + 3]);
  }
  return jpeg;
}

// Shared pieces of the codec tests: byte builders, streams over bytes, a
// progress record with its own abort flag, test images, pixel reading and
// running the outside tools that make and check fixtures.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"
#include "tests/support/outside_tools.h"

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint32_t v) { PutLe(b, v, 2); }
inline void Put32(Bytes& b, uint32_t v) { PutLe(b, v, 4); }
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

inline std::unique_ptr<TMemoryStream> StreamOf(const Bytes& b) {
  auto s = std::make_unique<TMemoryStream>();
  if (!b.empty()) s->WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s->SetPosition(0);
  return s;
}
inline Bytes BytesOf(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.GetSize()); }

// A progress record whose abort flag the test reads; percentages reported
// are collected.
struct TestProgress {
  std::atomic<uint8_t> Abort = 0;
  int Flag() const { return Abort.load(); }
  ProgressRecord Record;
  std::vector<int32_t> Reported;
  TestProgress() { Record.Aborting = &Abort; }
  void Listen() {
    Record.OnProgress = [this](TObject*, int32_t per) { Reported.push_back(per); };
  }
};

// An im24RGB image coloured by fn(x, y).
inline std::unique_ptr<TIMBitmap> MakeRgb(int32_t w, int32_t h, const std::function<TIMRGB(int32_t, int32_t)>& fn) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->SetPixel24(x, y, fn(x, y));
  return b;
}

inline TIMRGB Rgb(uint8_t r, uint8_t g, uint8_t b) { return TIMRGB{b, g, r}; }

// A colour picture of few colours (x and y select one of `colours`).
inline TIMRGB PaletteColour(int32_t i) {
  static const TIMRGB table[16] = {Rgb(0, 0, 0),     Rgb(255, 255, 255), Rgb(255, 0, 0),   Rgb(0, 255, 0),
                                   Rgb(0, 0, 255),   Rgb(255, 255, 0),   Rgb(0, 255, 255), Rgb(255, 0, 255),
                                   Rgb(128, 0, 0),   Rgb(0, 128, 0),     Rgb(0, 0, 128),   Rgb(128, 128, 0),
                                   Rgb(0, 128, 128), Rgb(128, 0, 128),   Rgb(192, 192, 192), Rgb(64, 64, 64)};
  return table[i & 15];
}

// Every pixel as an RGB colour, rows from the top.
inline std::vector<TIMRGB> PixelsOf(TIMBitmap& b) {
  std::vector<TIMRGB> out;
  for (int32_t y = 0; y < b.GetHeight(); ++y)
    for (int32_t x = 0; x < b.GetWidth(); ++x) out.push_back(b.GetPixelAsRGB(x, y));
  return out;
}

// ---- Memory a picture held before -------------------------------------------------------

// The byte a picture read before left in memory.
inline constexpr uint8_t kStaleByte = 0xAB;

// Sets every byte of every row of `b` (its padding too) to kStaleByte: a
// read into `b` of a picture of the same size and format keeps this storage.
inline void FillStale(TIMBitmap& b) {
  for (int32_t y = 0; y < b.GetHeight(); ++y)
    std::fill_n(b.RowPointer(y), static_cast<size_t>(b.GetRowLength()), kStaleByte);
}

// Frees a width x height picture of `format` filled with kStaleByte: the
// allocator hands its block to the next picture of that size.
inline void FreeStalePicture(int32_t width, int32_t height, TIMPixelFormatKind format) {
  TIMBitmap stale;
  if (stale.AllocateImage(width, height, format)) FillStale(stale);
}

// Bytes of a row of `b` that hold pixels (its padding left out).
inline int64_t PixelBytesOfRow(TIMBitmap& b) { return (int64_t{b.GetWidth()} * b.GetBitsPerPixel() + 7) / 8; }

// The first row from `from` on whose pixel bytes are not all zero; -1 when
// every one is blank.
inline int32_t FirstRowNotBlank(TIMBitmap& b, int32_t from) {
  const int64_t bytes = PixelBytesOfRow(b);
  for (int32_t y = from; y < b.GetHeight(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    if (std::any_of(row, row + bytes, [](uint8_t v) { return v != 0; })) return y;
  }
  return -1;
}

// Pixel bytes of `b` that hold kStaleByte.
inline int64_t StaleBytes(TIMBitmap& b) {
  const int64_t bytes = PixelBytesOfRow(b);
  int64_t n = 0;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    n += std::count(row, row + bytes, kStaleByte);
  }
  return n;
}

// ---- Outside tools ----------------------------------------------------------------------
inline bool RunCommand(const std::string& cmd) { return RunShell(cmd); }
inline std::string CommandOutput(const std::string& cmd) { return ShellOutput(cmd); }
inline bool ToolPresent(const std::string& tool) { return RunCommand("command -v " + tool + " >/dev/null"); }

// A picture decoded by an outside tool: PPM (P6), PGM (P5) or PBM (P4)
// bytes made into RGB pixels, or a PAM (P7) with its alpha. A small parser
// of its own, so that what the tools say does not pass through our reader.
struct ToolPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<TIMRGB> Pixels;
  std::vector<uint8_t> Alpha;  // PAM with alpha only
  bool Ok = false;
};
ToolPicture ParseToolPicture(const Bytes& data);

// Plain PPM (P6, maximum 255) of an image: the fixture fed to the tools.
Bytes PpmOf(TIMBitmap& image);
// PAM with RGB_ALPHA of an image and its alpha values (row by row).
Bytes PamOf(TIMBitmap& image, const std::vector<uint8_t>& alpha);

// Names of the outside tools (ImageMagick under its versioned name so that
// no stand-in earlier on the path answers).
inline const char* kMagickConvert = "convert-im6.q16";
inline const char* kMagickIdentify = "identify-im6.q16";

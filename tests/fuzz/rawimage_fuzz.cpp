// fuzz-link: qrcl_imaging_model
// Raw images come from layer files and the clipboard: any bytes must load or
// be refused without touching memory outside the image, and whatever loads
// must save, load again and render in every pixel format and setting.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/render/imblend.h"
#include "imaging/model/render/imrender.h"
#include "imaging/model/imstartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;

  TIMBitmap fromMemory;
  const bool loaded = fromMemory.LoadRawImage(data, size, nullptr);
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap fromStream;
  if (fromStream.LoadRawImage(nullptr, 0, &stream) != loaded) __builtin_trap();
  if (!loaded) return 0;

  // What loads saves in a normal form (palette, flags and version as the
  // writer makes them) that loads again and saves to the same bytes.
  auto save = [](TIMBitmap& b) {
    std::vector<uint8_t> out(static_cast<size_t>(b.RawImageSize()));
    b.SaveRawImage(out.data(), nullptr);
    return out;
  };
  const std::vector<uint8_t> saved = save(fromMemory);
  if (save(fromStream) != saved) __builtin_trap();
  TIMBitmap again;
  if (!again.LoadRawImage(saved.data(), saved.size(), nullptr) || save(again) != saved) __builtin_trap();

  if (fromMemory.IsEmpty()) return 0;
  // Render through the settings the data carries: a reduction, an
  // enlargement with a filter and a partly hidden, clipped, blended one.
  const uint8_t knob = data[size - 1];
  TIMBitmap dest;
  dest.AllocateImage(9, 7, im24RGB);
  dest.FillWithValue(0x808080);
  fromMemory.DrawScaledTo(dest, 0, 0, 3, 2, 0, 0, fromMemory.GetWidth(), fromMemory.GetHeight(), 200, rfNone,
                          knob % 40);
  fromMemory.DrawScaledTo(dest, 1, 1, 8, 6, 0, 0, fromMemory.GetWidth(), fromMemory.GetHeight(), 255,
                          static_cast<TResampleFilter>(knob % 14), boCopy);
  std::vector<uint8_t*> rows;
  std::vector<int32_t> columnMap, rowMap;
  const TIMClipRect clip{2, 1, 6, 5};
  fromMemory.RenderScaledTo(dest, rows, columnMap, rowMap, &clip, -3, -2, 20, 15, 1, 0, fromMemory.GetWidth(),
                            fromMemory.GetHeight(), true, true, knob, rfNone, false, knob % 3);
  fromMemory.RenderScaledTo(dest, rows, columnMap, rowMap, nullptr, -3, -2, 20, 15, 1, 0, fromMemory.GetWidth(),
                            fromMemory.GetHeight(), true, true, 255, rfNone, true, boCopy);
  fromMemory.StretchCopyTo(dest, -1, 2, 5, 4, 0, 0, fromMemory.GetWidth(), fromMemory.GetHeight(),
                           static_cast<TResampleFilter>(knob % 14), knob);
  fromMemory.IsGrayscale();
  return 0;
}

// fuzz-link: qrcl_imaging_io
// GIF reading of arbitrary bytes at frame index 0 and at a later frame:
// failures set the abort byte, a mask matches the frame, no sub-block walk
// runs past the data or forever, damage is noted only for a picture that
// was made, and decoding row by row into the bitmap gives what decoding
// into an index buffer first gives. Composed up to its fourth frame, an
// animation gives a picture no smaller than its screen and within the
// pixel budget, and stepping through its first four frames with a cache
// (the file open as a file) gives each frame's picture as a read afresh
// does, decoding each frame once.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/gifcompose.h"
#include "imaging/io/gif/giflzw.h"

namespace {

// The library's decoder behind another address: the reader then takes
// its index-buffer way.
void BufferDecoder(TStream& stream, int32_t height, int32_t width, bool interlaced, uint8_t* buffer) {
  GifLzwDecode(stream, height, width, interlaced, buffer);
}

struct TOutcome {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  std::unique_ptr<TIMMask> Mask;
  bool Failed = false;
  bool Damaged = false;  // a damage note was left
  int32_t Count = 0;
};

void Read(const uint8_t* data, size_t size, int32_t index, TGifLzwDecodeProc decoder, TOutcome& out) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  out.Params.GifImageIndex = index;
  out.Params.GifLzwDecompress = decoder;
  out.Params.IsNativePixelFormat = size > 0 && (data[size - 1] & 1);
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  GifReadStream(stream, out.Bitmap, out.Count, out.Params, progress, false, out.Mask, false);
  CheckDecoded(progress, out.Bitmap, out.Params);
  out.Failed = abort.load() != 0;
  out.Damaged = !LastIODamage().empty();
}

bool SameRows(TIMBitmap& a, TIMBitmap& b) {
  if (a.GetPixelFormat() != b.GetPixelFormat() || a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int64_t bits = int64_t{a.Width()} * a.GetBitsPerPixel();
  const auto bytes = static_cast<size_t>((bits + 7) / 8);
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.RowPointer(y), b.RowPointer(y), bytes) != 0) return false;
  return true;
}

bool SameMasks(const TIMMask* a, const TIMMask* b) {
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  if (a->Width != b->Width || a->Height != b->Height || a->AllSet != b->AllSet) return false;
  for (int32_t y = 0; y < a->Height; ++y)
    if (std::memcmp(a->RowPointer(y), b->RowPointer(y), static_cast<size_t>(a->Width)) != 0) return false;
  return true;
}

// The file composed up to frame `index` as the I/O component loads it,
// from `stream` (with `cache` when given).
struct TComposed {
  TIMBitmap Bitmap;
  int32_t Count = 0;
  bool Failed = false;
};
void ComposeFrame(TStream& stream, const uint8_t* data, size_t size, int32_t index, TGifComposeCache* cache,
                  TComposed& out) {
  TIOParamsVals params;
  params.GifImageIndex = index;
  params.GifLzwDecompress = GifLzwDecode;
  params.IsNativePixelFormat = size > 0 && (data[size - 1] & 1);
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  stream.SetPosition(0);
  out.Count = ReadGifComposed(stream, out.Bitmap, params, progress, false, cache);
  out.Failed = abort.load() != 0;
  if (out.Count < 0 || params.GifImageIndex != index) __builtin_trap();
  if (out.Failed || out.Count < 2) return;
  CheckPictureGiven(progress, out.Bitmap);
  if (out.Bitmap.Width() < params.GifWinWidth || out.Bitmap.Height() < params.GifWinHeight) __builtin_trap();
  if (params.GifXPos != 0 || params.GifYPos != 0 || params.GifAction != 2) __builtin_trap();
  // The canvas (24-bit colour and 8-bit alpha) within the pixel budget.
  if (int64_t{out.Bitmap.Width()} * out.Bitmap.Height() > codec_detail::CodecPixelBudget) __builtin_trap();
}

bool SameAlpha(TIMBitmap& a, TIMBitmap& b) {
  if (a.HasAlphaBitmap() != b.HasAlphaBitmap()) return false;
  return !a.HasAlphaBitmap() || SameRows(*a.GetAlphaBitmap(), *b.GetAlphaBitmap());
}

void Compose(const uint8_t* data, size_t size) {
  TMemoryStream memory;
  InputToStream(memory, data, size);
  TComposed fresh[4];
  for (int32_t index = 0; index < 4; ++index) ComposeFrame(memory, data, size, index, nullptr, fresh[index]);
  // The same frames in turn from the file open as a file, with a cache.
  const int fd = memfd_create("gif", 0);
  if (fd < 0) return;
  THandleStream file(fd, true);
  if (size > 0) file.WriteBuffer(data, static_cast<int64_t>(size));
  TGifComposeCache cache;
  for (int32_t index = 0; index < 4; ++index) {
    TComposed stepped;
    ComposeFrame(file, data, size, index, &cache, stepped);
    const TComposed& f = fresh[index];
    if (stepped.Count != f.Count || stepped.Failed != f.Failed) __builtin_trap();
    if (!stepped.Failed && (!SameRows(stepped.Bitmap, fresh[index].Bitmap) ||
                            !SameAlpha(stepped.Bitmap, fresh[index].Bitmap)))
      __builtin_trap();
  }
  // Each frame decoded once (a file of fewer frames reads its last one
  // afresh when asked for frames past it).
  if (fresh[0].Count >= 4 && !fresh[3].Failed && cache.FramesDecoded > 4) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (int32_t index : {0, 2}) {
    TOutcome rows, buffer;
    Read(data, size, index, GifLzwDecode, rows);
    // Damage is noted only for a picture that was made.
    if (rows.Damaged && (rows.Failed || rows.Bitmap.IsEmpty())) __builtin_trap();
    Read(data, size, index, BufferDecoder, buffer);
    if (rows.Mask && !rows.Bitmap.IsEmpty() &&
        (rows.Mask->Width != rows.Bitmap.Width() || rows.Mask->Height != rows.Bitmap.Height()))
      __builtin_trap();
    if (rows.Count < 0 || rows.Params.GifImageCount != rows.Count) __builtin_trap();
    if (rows.Failed != buffer.Failed || rows.Count != buffer.Count) __builtin_trap();
    if (rows.Failed) continue;
    if (!SameRows(rows.Bitmap, buffer.Bitmap) || !SameMasks(rows.Mask.get(), buffer.Mask.get())) __builtin_trap();
    if (rows.Params.Palette != buffer.Params.Palette) __builtin_trap();
  }
  Compose(data, size);
  return 0;
}

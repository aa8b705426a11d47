#include "platform/codecs/pnglib.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/classes.h"

namespace pnglib {

namespace {

// Keeps the message and leaves the failing call through its jump target.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* io = static_cast<TPngIO*>(png_get_error_ptr(png));
  if (io != nullptr && message != nullptr) {
    std::strncpy(io->Message, message, sizeof(io->Message) - 1);
    io->Message[sizeof(io->Message) - 1] = 0;
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

int64_t StreamRead(TStream* stream, int64_t limit, void* data, int64_t count) noexcept {
  try {
    if (limit >= 0 && stream->GetPosition() + count > limit) return -1;
    return stream->Read(data, count);
  } catch (...) {
    return -1;
  }
}

int64_t StreamWrite(TStream* stream, const void* data, int64_t count) noexcept {
  try {
    return stream->Write(data, count);
  } catch (...) {
    return -1;
  }
}

void OnRead(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<TPngIO*>(png_get_io_ptr(png));
  const auto want = static_cast<int64_t>(length);
  if (StreamRead(io->Stream, io->Limit, data, want) != want) {
    io->ShortRead = 1;
    png_error(png, "stream ended");
  }
}

// A short write is noted and the writer stops after the row; libpng is not
// told, so the call itself goes on.
void OnWrite(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<TPngIO*>(png_get_io_ptr(png));
  if (io->ShortWrite) return;
  const auto want = static_cast<int64_t>(length);
  if (StreamWrite(io->Stream, data, want) != want) io->ShortWrite = 1;
}

void OnFlush(png_structp) {}

}  // namespace

bool CreateReader(TPngIO& io, png_structp& png, png_infop& info) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info == nullptr) return false;
  png_set_read_fn(png, &io, OnRead);
  return true;
}

bool CreateWriter(TPngIO& io, png_structp& png, png_infop& info) {
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info == nullptr) return false;
  png_set_write_fn(png, &io, OnWrite, OnFlush);
  return true;
}

void DestroyReader(png_structp& png, png_infop& info) {
  if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  png = nullptr;
  info = nullptr;
}

void DestroyWriter(png_structp& png, png_infop& info) {
  if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  png = nullptr;
  info = nullptr;
}

bool ReadInfo(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

bool ApplyReadTransforms(png_structp png, png_infop info, const TReadTransforms& t, int& passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (t.Swap16) png_set_swap(png);
  if (t.Expand) png_set_expand(png);
  if (t.Strip16) png_set_strip_16(png);
  if (t.Packing) png_set_packing(png);
  if (t.GrayToRgb) png_set_gray_to_rgb(png);
  if (t.Bgr) png_set_bgr(png);
  if (t.IdatReadBytes > 0) png_set_compression_buffer_size(png, t.IdatReadBytes);
  passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, info);
  return true;
}

bool WriteHeader(png_structp png, png_infop info, const TWriteHeader& h, int& passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, h.Width, h.Height, h.BitDepth, h.ColorType,
               h.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, h.PpmX, h.PpmY, PNG_RESOLUTION_METER);
  if (h.Filter >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, h.Filter);
  if (h.Palette != nullptr) png_set_PLTE(png, info, h.Palette, h.PaletteCount);
  if (h.Trans != nullptr) png_set_tRNS(png, info, h.Trans, h.TransCount, nullptr);
  if (h.Background != nullptr) png_set_bKGD(png, info, h.Background);
  png_set_compression_level(png, h.Compression);
  if (h.Bgr) png_set_bgr(png);
  if (h.TextCount > 0) png_set_text(png, info, h.Texts, h.TextCount);
  png_write_info(png, info);
  passes = png_set_interlace_handling(png);
  return true;
}

bool WriteRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool WriteEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

TPngMemoryImage::TPngMemoryImage() {
  std::memset(&image_, 0, sizeof image_);
  image_.version = PNG_IMAGE_VERSION;
}

void WalkPngChunks(int64_t begin, int64_t end, const std::function<bool(int64_t, uint8_t (&)[8])>& readHead,
                   const std::function<bool(const TPngChunk&)>& visit) {
  int64_t pos = begin;
  uint8_t head[8];
  while (pos >= 0 && end - pos >= 8 && readHead(pos, head)) {
    TPngChunk chunk;
    chunk.Position = pos;
    chunk.Length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
    std::memcpy(chunk.Type, head + 4, 4);
    const int64_t left = end - pos - 8;  // bytes after the head
    chunk.Present = std::min<int64_t>(chunk.Length, left);
    // Data and the 4-byte CRC, in 64 bits: a length never wraps.
    chunk.Complete = int64_t{chunk.Length} + 4 <= left;
    if (!visit(chunk) || !chunk.Complete || chunk.Is("IEND")) return;
    pos += 12 + int64_t{chunk.Length};
  }
}

TPngMemoryImage::~TPngMemoryImage() { png_image_free(&image_); }

bool TPngMemoryImage::Begin(const uint8_t* data, size_t size) {
  return png_image_begin_read_from_memory(&image_, data, size) != 0;
}

bool TPngMemoryImage::FinishBgr(uint8_t red, uint8_t green, uint8_t blue, void* memory, int32_t stride) {
  image_.format = PNG_FORMAT_BGR;
  const png_color background = {red, green, blue};
  return png_image_finish_read(&image_, &background, memory, stride, nullptr) != 0;
}

bool TPngMemoryImage::FinishBgra(void* memory, int32_t stride) {
  image_.format = PNG_FORMAT_BGRA;
  return png_image_finish_read(&image_, nullptr, memory, stride, nullptr) != 0;
}

}  // namespace pnglib

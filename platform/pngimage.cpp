#include "platform/pngimage.h"

#include <cstring>
#include <string>

#include <png.h>

namespace {

// The simplified interface catches libpng's errors itself (its setjmp lives
// inside libpng) and reports them as a zero result with a message, so no
// jump ever crosses our frames. This owner frees what a failed or abandoned
// read left behind.
class PngReader {
 public:
  PngReader() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_image& image() { return image_; }
  [[noreturn]] void Fail(const char* what) const {
    std::string reason = image_.message[0] ? std::string(image_.message) : std::string("unknown error");
    throw EInvalidGraphic(std::string(what) + ": " + reason);
  }

 private:
  png_image image_;
};

void OpenChecked(PngReader& reader, const std::vector<uint8_t>& data, int64_t budget) {
  if (data.empty()) throw EInvalidGraphic("PNG image is not valid: the file is empty");
  if (!png_image_begin_read_from_memory(&reader.image(), data.data(), data.size()))
    reader.Fail("PNG image is not valid");
  const png_image& img = reader.image();
  if (img.width == 0 || img.height == 0) throw EInvalidGraphic("PNG image has no pixels");
  if (img.width > INT32_MAX / 4 || img.height > INT32_MAX ||
      int64_t{img.width} * int64_t{img.height} > budget)
    throw EInvalidGraphic("PNG image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                          " pixels exceeds the pixel budget");
}

}  // namespace

void TPngImage::LoadFromStream(TStream& stream) {
  int64_t size = stream.GetSize() - stream.GetPosition();
  if (size < 0) size = 0;
  if (size > kMaxFileBytes) throw EInvalidGraphic("PNG file is too large");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0) stream.ReadBuffer(data.data(), size);
  PngReader reader;
  OpenChecked(reader, data, PixelBudget);
  width_ = static_cast<int32_t>(reader.image().width);
  height_ = static_cast<int32_t>(reader.image().height);
  data_ = std::move(data);
}

void TPngImage::SaveToStream(TStream& stream) const {
  if (data_.empty()) throw EInvalidGraphic("Cannot save an empty PNG image");
  stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TPngImage::DecodeTo(TBitmap& dest) const {
  dest.FreeImage();
  dest.SetPixelFormat(pf24bit);
  if (data_.empty()) return;
  PngReader reader;
  OpenChecked(reader, data_, PixelBudget);
  png_image& img = reader.image();
  img.format = PNG_FORMAT_BGR;
  try {
    dest.SetSize(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height));
  } catch (...) {
    dest.FreeImage();
    throw;
  }
  // TBitmap keeps its rows bottom-up in one block: the block starts with the
  // bottom row, which a negative stride tells libpng.
  const png_color white = {255, 255, 255};
  if (dest.RowBytes() > INT32_MAX ||
      !png_image_finish_read(&img, &white, dest.ScanLine(dest.Height() - 1),
                             -static_cast<png_int_32>(dest.RowBytes()), nullptr)) {
    dest.FreeImage();
    reader.Fail("PNG image is not valid");
  }
}

bool TPngImage::AssignTo(TBitmap& dest) const {
  DecodeTo(dest);
  return true;
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) const {
  TBitmap decoded;
  DecodeTo(decoded);
  decoded.Draw(canvas, rect);
}

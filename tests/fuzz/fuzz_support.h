// Pieces the fuzz targets share: the input as a stream or a file, a scratch
// folder that goes at exit, and the decode-and-check body of the image codecs.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"

namespace fuzz_detail {
inline std::string& ScratchPath() {
  static std::string path;
  return path;
}
inline void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchPath(), ec);
}
}  // namespace fuzz_detail

// The input in `stream`, positioned at its start.
inline void InputToStream(TMemoryStream& stream, const uint8_t* data, size_t size) {
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
}

// Writes the input to `path`; false when the file cannot be made.
inline bool InputToFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

// A private folder in the temporary folder, made on the first call (its name
// starts with `stem`) and removed at exit; empty when it cannot be made.
inline const std::string& ScratchFolder(const char* stem) {
  std::string& path = fuzz_detail::ScratchPath();
  if (path.empty()) {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    if (mkdtemp(t.data()) != nullptr) {
      path = t;
      std::atexit(fuzz_detail::RemoveScratch);
    }
  }
  return path;
}

// Loads the input as an Image within a four-megapixel budget (plenty for
// finding faults, and each run stays small), hands it to prepare(image), and
// decodes it to a bitmap of the image's size, which goes to decoded(image,
// bitmap); Error is the codec's refusal, which is the expected end of most
// inputs.
template <class Image, class Error, class Decoded, class Prepare>
void DecodeInput(const uint8_t* data, size_t size, Decoded decoded, Prepare prepare) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  Image image;
  image.PixelBudget = int64_t{1} << 22;
  try {
    image.LoadFromStream(stream);
    prepare(image);
    TBitmap bitmap;
    image.DecodeTo(bitmap);
    if (bitmap.Width() != image.Width() || bitmap.Height() != image.Height()) __builtin_trap();
    decoded(image, bitmap);
  } catch (const Error&) {
  }
}

template <class Image, class Error, class Decoded>
void DecodeInput(const uint8_t* data, size_t size, Decoded decoded) {
  DecodeInput<Image, Error>(data, size, decoded, [](Image&) {});
}

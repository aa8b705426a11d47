// fuzz-link: qrcl_gallery
// Picture metadata from arbitrary file bytes: loading never raises and every
// attribute it makes can be printed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "gallery/ImageInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader works on files, so each input goes through one of our own.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qrcl-image-info-fuzz-" + std::to_string(::getpid()) + ".jpg"))
          .string();
  if (!InputToFile(path, data, size)) return 0;
  TImageInfo info;
  info.LoadMetadata(path);
  for (int32_t i = 0; i < info.AttributeCount(); ++i) {
    const TImageAttribute& attribute = info.AttributeAt(i);
    (void)attribute.FormatValue("", -1);
    (void)attribute.FormatValue("0:a,1:b", 0);
  }
  std::remove(path.c_str());
  return 0;
}

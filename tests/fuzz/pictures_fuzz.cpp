// fuzz-link: qrcl_platform
// Number and date pictures come from user templates: any text must format
// without crashing, recursing without end or growing without bound.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/formatting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(double)) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  std::string picture(reinterpret_cast<const char*>(data + sizeof value), size - sizeof value);
  TFormatSettings fs = DefaultFormatSettings();
  std::string a = FormatFloat(picture, value, fs);
  fs.ShortDateFormat = picture;  // pictures that name pictures
  fs.LongTimeFormat = picture;
  std::string b = FormatDateTime(picture, value, fs);
  // Output is bounded by the picture times a small factor plus the digits.
  if (a.size() > 8 * picture.size() + 400 || b.size() > 64 * picture.size() * picture.size() + 400) __builtin_trap();
  return 0;
}

// JPEG files of a few hundred bytes that claim a huge picture, made at test
// time by cjpeg (libjpeg-turbo's): a 16 x 16 picture coded in each of its
// codings, the frame header then declaring side x side. The interop tests
// of the readers that take JPEG data (the JPEG reader, DICOM, the gallery)
// refuse them before the picture's memory is taken.
#pragma once

#include <string>
#include <vector>

#include "tests/support/libjpeg_writer.h"
#include "tests/support/outside_tools.h"

struct TTinyJpeg {
  std::string Coding;  // cjpeg's options; "" for baseline
  std::vector<uint8_t> Bytes;
};

// The codings: baseline, progressive, arithmetic, progressive arithmetic.
inline const std::vector<std::string>& TinyJpegCodings() {
  static const std::vector<std::string> codings = {"", "-progressive", "-arithmetic", "-progressive -arithmetic"};
  return codings;
}

// One file per coding, its scratch files in `folder`; empty when cjpeg
// fails.
inline std::vector<TTinyJpeg> TinyJpegsDeclaring(int side, const std::string& folder) {
  std::string ppm = "P6\n16 16\n255\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ppm += {static_cast<char>(x * 16), static_cast<char>(y * 16), static_cast<char>(x * y)};
  const std::string source = folder + "/tiny.ppm", coded = folder + "/tiny.jpg";
  WriteFileBytes(source, std::vector<uint8_t>(ppm.begin(), ppm.end()));
  std::vector<TTinyJpeg> files;
  for (const std::string& coding : TinyJpegCodings()) {
    if (!RunShell("cjpeg " + coding + " -outfile " + coded + " " + source)) return {};
    files.push_back({coding, JpegDeclaringSize(ReadFileBytes(coded), side, side)});
  }
  return files;
}

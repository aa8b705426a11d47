// Shared pieces of the tests that check the TIFF codec against libtiff's and
// netpbm's tools: running a tool (and reading what it complains about), a
// file's bytes, portable anymap files in and out, and
// source images with patterns that exercise every run length.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"

// A portable anymap: samples row by row, channel by channel; PBM becomes
// gray 0 (black) / 255 (white).
struct Pnm {
  int32_t width = 0;
  int32_t height = 0;
  int32_t maxval = 255;
  int32_t channels = 1;
  std::vector<uint16_t> samples;
  uint16_t At(int32_t x, int32_t y, int32_t c) const {
    return samples[(static_cast<size_t>(y) * width + x) * channels + c];
  }
};

inline bool ToolExists(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; fails the test (with its text) when it does not succeed.
inline bool RunTool(const std::string& command) {
  const int rc = std::system((command + " 2> /dev/null").c_str());
  EXPECT_EQ(rc, 0) << command;
  return rc == 0;
}

#define REQUIRE_TOOLS(...)                                                                        \
  for (const char* tool : {__VA_ARGS__})                                                          \
    if (!ToolExists(tool)) {                                                                      \
      FAIL() << tool << " is missing: run scripts/install-deps.sh (libtiff-tools, netpbm, exiftool)"; \
    }

// Standard error of a command (its output thrown away).
inline std::string ErrorText(const std::string& command) {
  std::string text;
  FILE* p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  if (p == nullptr) return text;
  char buf[512];
  while (fgets(buf, sizeof buf, p) != nullptr) text += buf;
  pclose(p);
  return text;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool ReadPnm(const std::string& path, Pnm& p) {
  std::ifstream f(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  auto token = [&]() {
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(data[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    std::string t;
    while (pos < data.size() && !isspace(static_cast<unsigned char>(data[pos]))) t += data[pos++];
    return t;
  };
  const std::string magic = token();
  if (magic != "P4" && magic != "P5" && magic != "P6") return false;
  p.width = std::stoi(token());
  p.height = std::stoi(token());
  p.maxval = magic == "P4" ? 255 : std::stoi(token());
  p.channels = magic == "P6" ? 3 : 1;
  ++pos;
  const size_t n = static_cast<size_t>(p.width) * p.height * p.channels;
  p.samples.assign(n, 0);
  const auto* b = reinterpret_cast<const uint8_t*>(data.data()) + pos;
  const size_t avail = data.size() - pos;
  if (magic == "P4") {
    const size_t rowBytes = static_cast<size_t>((p.width + 7) / 8);
    if (avail < rowBytes * p.height) return false;
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x)
        p.samples[static_cast<size_t>(y) * p.width + x] = ((b[y * rowBytes + x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    return true;
  }
  const size_t bytes = p.maxval > 255 ? 2 : 1;
  if (avail < n * bytes) return false;
  for (size_t i = 0; i < n; ++i) p.samples[i] = bytes == 2 ? static_cast<uint16_t>((b[2 * i] << 8) | b[2 * i + 1]) : b[i];
  return true;
}

inline void WritePnm(const std::string& path, const Pnm& p, bool bitmap = false) {
  std::ofstream f(path, std::ios::binary);
  if (bitmap) {
    f << "P4\n" << p.width << " " << p.height << "\n";
    const size_t rowBytes = static_cast<size_t>((p.width + 7) / 8);
    for (int32_t y = 0; y < p.height; ++y) {
      std::vector<uint8_t> row(rowBytes, 0);
      for (int32_t x = 0; x < p.width; ++x)
        if (p.At(x, y, 0) < 128) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      f.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    return;
  }
  f << (p.channels == 3 ? "P6\n" : "P5\n") << p.width << " " << p.height << "\n" << p.maxval << "\n";
  for (uint16_t s : p.samples) {
    if (p.maxval > 255) f.put(static_cast<char>(s >> 8));
    f.put(static_cast<char>(s));
  }
}

// Colour or gray pattern: gradients, stripes of growing width and noise, so
// that every compression meets runs, repeats and literals.
inline Pnm PatternImage(int32_t width, int32_t height, int32_t channels, int32_t maxval, uint32_t seed) {
  Pnm p;
  p.width = width;
  p.height = height;
  p.channels = channels;
  p.maxval = maxval;
  p.samples.resize(static_cast<size_t>(width) * height * channels);
  uint32_t r = seed;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < channels; ++c) {
        r = r * 1103515245u + 12345u;
        uint32_t v;
        if (y < height / 3) {
          v = static_cast<uint32_t>((x * (c + 1) + y) * maxval / (width + height));
        } else if (y < 2 * height / 3) {
          v = ((x / (1 + y % 37)) % 2) ? static_cast<uint32_t>(maxval) : 0u;
        } else {
          v = (r >> 8) % static_cast<uint32_t>(maxval + 1);
        }
        p.samples[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint16_t>(std::min<uint32_t>(v, static_cast<uint32_t>(maxval)));
      }
  return p;
}

// Compares a decoded bitmap with an anymap: gray anymaps against every
// channel; 16-bit samples against im16gray words or their high bytes.
inline void ExpectSamePixels(TIMBitmap& b, const Pnm& ref, const std::string& what, int tolerance = 0) {
  ASSERT_EQ(b.Width(), ref.width) << what;
  ASSERT_EQ(b.Height(), ref.height) << what;
  int bad = 0;
  for (int32_t y = 0; y < ref.height && bad < 5; ++y)
    for (int32_t x = 0; x < ref.width && bad < 5; ++x) {
      if (b.CurrentPixelFormat() == im16gray) {
        const int d = std::abs(static_cast<int>(b.GetPixel16(x, y)) - ref.At(x, y, 0));
        if (d > tolerance) {
          ADD_FAILURE() << what << " at " << x << "," << y << ": " << b.GetPixel16(x, y) << " vs " << ref.At(x, y, 0);
          ++bad;
        }
        continue;
      }
      const TIMRGB c = b.GetPixelAsRGB(x, y);
      const int got[3] = {c.Red, c.Green, c.Blue};
      for (int k = 0; k < 3; ++k) {
        int want = ref.At(x, y, ref.channels == 3 ? k : 0);
        if (ref.maxval > 255) want >>= 8;
        if (ref.maxval < 255) want = want * 255 / ref.maxval;
        if (std::abs(got[k] - want) > tolerance) {
          ADD_FAILURE() << what << " at " << x << "," << y << " channel " << k << ": " << got[k] << " vs " << want;
          ++bad;
          break;
        }
      }
    }
}

// Helpers of the PNG, GIF, PCX and Targa codec tests: test images, a
// progress record with its abort byte, running outside tools in a scratch
// folder, and netpbm images read back for pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/mask/immask.h"
#include "platform/classes.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/support/outside_tools.h"

namespace codec_test {

// A progress record with its own abort byte.
struct TProgress {
  std::atomic<uint8_t> Abort{0};
  ProgressRecord Record;
  TProgress() { Record.Aborting = &Abort; }
  bool Failed() const { return Abort.load() != 0; }
  void Reset() { Abort = 0; }
};

// What one read of a codec leaves: the picture, its parameters, the
// progress record and, for formats with transparency, the alpha mask.
struct TCodecRead {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  std::unique_ptr<TIMMask> Mask;
};

// A few distinct colours in a pattern that has runs and changes.
inline TIMRGB Pattern(int32_t x, int32_t y) {
  static const TIMRGB kColors[6] = {{0, 0, 0}, {255, 255, 255}, {10, 20, 200}, {200, 30, 40}, {5, 180, 90}, {77, 77, 77}};
  return kColors[((x / 3) + y * 2 + (x * y) % 5) % 6];
}

inline TIMRGB PixelOf(TIMBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.RowPointer(y) + 3 * x;
  return TIMRGB{p[0], p[1], p[2]};
}

// The im24RGB pixel (x, y) as red, green, blue.
inline std::array<uint8_t, 3> RgbAt(TIMBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.RowPointer(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// Every pixel of two im24RGB images equal (sizes too).
inline ::testing::AssertionResult SameRgb(TIMBitmap& a, TIMBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x"
                                         << b.Height();
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(PixelOf(a, x, y) == PixelOf(b, x, y))) return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

inline void LoadBytes(TMemoryStream& s, const std::vector<uint8_t>& data) {
  s.Clear();
  if (!data.empty()) s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  s.SetPosition(0);
}

// One row of a bad-input table: the file, whether reading it must set the
// abort byte, and the error tag it must leave then.
struct TBadInput {
  const char* Name;
  std::vector<uint8_t> Data;
  bool Fails;
  const char* Tag;
};

// Runs `read` (which returns whether the abort byte was set) on each row.
inline void ExpectOutcomes(const std::vector<TBadInput>& rows,
                           const std::function<bool(const std::vector<uint8_t>&)>& read) {
  for (const TBadInput& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(read(row.Data), row.Fails);
    if (row.Fails) {
      EXPECT_EQ(LastIOErrorTag(), row.Tag);
    }
  }
}

// A scratch folder removed at the end of the test.
class TScratch {
 public:
  TScratch() {
    std::string t = (std::filesystem::temp_directory_path() / "qrcl-codecs-XXXXXX").string();
    if (mkdtemp(t.data()) != nullptr) path_ = t;
  }
  ~TScratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline bool HasTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output, and whether it exited 0.
inline bool RunTool(const std::string& command, std::string* output = nullptr) { return RunShell(command, output); }
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& data) { WriteFileBytes(path, data); }
inline std::vector<uint8_t> ReadFile(const std::string& path) { return ReadFileBytes(path); }

// A binary PGM (P5), PPM (P6) or PAM (P7) image of at most 8 bits per
// sample: size, channels and samples as stored.
struct TNetpbm {
  int32_t Width = 0, Height = 0, Depth = 0;
  std::vector<uint8_t> Samples;
};

inline bool ReadNetpbm(const std::string& path, TNetpbm& img) {
  const std::vector<uint8_t> data = ReadFile(path);
  std::string text(data.begin(), data.end());
  size_t pos = 0;
  auto token = [&]() {
    while (pos < text.size()) {
      if (text[pos] == '#') {
        while (pos < text.size() && text[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    const size_t start = pos;
    while (pos < text.size() && !isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    return text.substr(start, pos - start);
  };
  const std::string magic = token();
  int32_t maxval = 255;
  if (magic == "P6" || magic == "P5") {
    img.Width = std::stoi(token());
    img.Height = std::stoi(token());
    maxval = std::stoi(token());
    img.Depth = magic == "P6" ? 3 : 1;
  } else if (magic == "P7") {
    for (std::string t = token(); t != "ENDHDR" && !t.empty(); t = token()) {
      if (t == "WIDTH") img.Width = std::stoi(token());
      else if (t == "HEIGHT") img.Height = std::stoi(token());
      else if (t == "DEPTH") img.Depth = std::stoi(token());
      else if (t == "MAXVAL") maxval = std::stoi(token());
    }
  } else {
    return false;
  }
  if (maxval < 1 || maxval > 255) return false;  // one byte per sample
  ++pos;  // the one white-space character after the header
  const size_t n = static_cast<size_t>(img.Width) * img.Height * img.Depth;
  if (data.size() < pos + n) return false;
  img.Samples.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(pos + n));
  return true;
}

// The P6 file of an im24RGB image.
inline std::vector<uint8_t> ToPpm(TIMBitmap& b) {
  std::ostringstream head;
  head << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
  const std::string h = head.str();
  std::vector<uint8_t> out(h.begin(), h.end());
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TIMRGB c = PixelOf(b, x, y);
      out.insert(out.end(), {c.Red, c.Green, c.Blue});
    }
  return out;
}

// Colour channels of a netpbm image equal to an im24RGB image.
inline ::testing::AssertionResult SameAsNetpbm(TIMBitmap& b, const TNetpbm& img) {
  if (img.Width != b.Width() || img.Height != b.Height() || img.Depth < 3)
    return ::testing::AssertionFailure() << "netpbm " << img.Width << "x" << img.Height << "x" << img.Depth;
  for (int32_t y = 0; y < img.Height; ++y)
    for (int32_t x = 0; x < img.Width; ++x) {
      const uint8_t* s = img.Samples.data() + (static_cast<size_t>(y) * img.Width + x) * img.Depth;
      const TIMRGB c = PixelOf(b, x, y);
      if (s[0] != c.Red || s[1] != c.Green || s[2] != c.Blue)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace codec_test

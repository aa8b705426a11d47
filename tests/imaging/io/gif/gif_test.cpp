#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/gifcompose.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/wrappers/ioformats.h"
#include "imaging/iocomponent/imagingio.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/support/temp_folder.h"

namespace gif_test {

using namespace codec_test;

namespace {

// A GIF file put together by hand: logical screen with an optional global
// table, then frames, each with an optional graphic control extension and
// local table, coded by GifLzwEncode (or given as raw image data).
struct TFrame {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Indexes;
  int32_t Bits = 2;
  bool Interlaced = false;
  int32_t Transparent = -1;  // -1: no transparent index
  uint16_t Delay = 0;
  uint8_t Disposal = 0;  // with a transparent index or a disposal: a graphic control extension
  int32_t Left = 0, Top = 0;
  std::vector<TIMRGB> LocalTable;  // file order red, green, blue kept in the fields
  std::vector<uint8_t> RawData;    // image data as is instead of coding Indexes
};

void Put16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTable(std::vector<uint8_t>& out, const std::vector<TIMRGB>& table) {
  for (const TIMRGB& c : table) out.insert(out.end(), {c.Red, c.Green, c.Blue});
}

int32_t TableBits(size_t n) {
  int32_t s = 0;
  while ((2u << s) < n) ++s;
  return s;
}

std::vector<uint8_t> BuildGif(const std::vector<TIMRGB>& global, const std::vector<TFrame>& frames,
                              int32_t screenW = 4, int32_t screenH = 4) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, screenW);
  Put16(out, screenH);
  out.push_back(global.empty() ? 0 : static_cast<uint8_t>(0x80 | TableBits(global.size())));
  out.push_back(1);  // background index
  out.push_back(0);
  PutTable(out, global);
  for (const TFrame& f : frames) {
    if (f.Transparent >= 0 || f.Disposal != 0) {
      out.insert(out.end(), {0x21, 0xF9, 4, static_cast<uint8_t>((f.Disposal << 2) | (f.Transparent >= 0 ? 1 : 0))});
      Put16(out, f.Delay);
      out.push_back(static_cast<uint8_t>(std::max(f.Transparent, 0)));
      out.push_back(0);
    }
    out.push_back(0x2C);
    Put16(out, f.Left);
    Put16(out, f.Top);
    Put16(out, f.Width);
    Put16(out, f.Height);
    uint8_t flags = f.Interlaced ? 0x40 : 0;
    if (!f.LocalTable.empty()) flags |= static_cast<uint8_t>(0x80 | TableBits(f.LocalTable.size()));
    out.push_back(flags);
    PutTable(out, f.LocalTable);
    if (!f.RawData.empty()) {
      out.insert(out.end(), f.RawData.begin(), f.RawData.end());
    } else {
      TMemoryStream s;
      GifLzwEncode(s, f.Height, f.Width, f.Interlaced, f.Indexes.data(), f.Bits);
      const std::vector<uint8_t> d = BytesOf(s);
      out.insert(out.end(), d.begin(), d.end());
    }
  }
  out.push_back(0x3B);
  return out;
}

const std::vector<TIMRGB> kFour = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {9, 9, 9}};  // blue, green, red fields

struct TRead {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  std::unique_ptr<TIMMask> Mask;
  TProgress Progress;
  int32_t Count = 0;
};

void ReadGif(const std::vector<uint8_t>& data, TRead& r, int32_t index = 0, bool paramsOnly = false,
             TGifLzwDecodeProc decoder = GifLzwDecode) {
  TMemoryStream s;
  LoadBytes(s, data);
  r.Params.GifImageIndex = index;
  r.Params.GifLzwDecompress = decoder;
  GifReadStream(s, r.Bitmap, r.Count, r.Params, r.Progress.Record, paramsOnly, r.Mask, false);
}

// The library's decoder behind another address: the reader then decodes
// into an index buffer first instead of row by row into the bitmap.
void BufferDecoder(TStream& stream, int32_t height, int32_t width, bool interlaced, uint8_t* buffer) {
  GifLzwDecode(stream, height, width, interlaced, buffer);
}

// Image data: the code size, `data` in sub-blocks of up to 255 bytes and
// the terminator.
std::vector<uint8_t> ImageData(uint8_t codeSize, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {codeSize};
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  return out;
}

// Image data (code size, sub-blocks, terminator) of `indexes` with only
// the first `keep` data bytes left.
std::vector<uint8_t> CutImageData(int32_t w, int32_t h, bool interlaced, const std::vector<uint8_t>& indexes,
                                  int32_t bits, size_t keep) {
  TMemoryStream s;
  GifLzwEncode(s, h, w, interlaced, indexes.data(), bits);
  const std::vector<uint8_t> coded = BytesOf(s);
  std::vector<uint8_t> data;
  for (size_t at = 1; coded[at] != 0; at += coded[at] + 1)
    data.insert(data.end(), coded.begin() + static_cast<std::ptrdiff_t>(at + 1),
                coded.begin() + static_cast<std::ptrdiff_t>(at + 1 + coded[at]));
  if (data.size() > keep) data.resize(keep);
  return ImageData(coded[0], data);
}

// Bytes of row y that hold pixels.
size_t PixelBytes(TIMBitmap& b) {
  const int64_t w = b.Width();
  switch (b.GetPixelFormat()) {
    case im1g: return static_cast<size_t>((w + 7) / 8);
    case im8p: return static_cast<size_t>(w);
    default: return static_cast<size_t>(w * 3);
  }
}

std::vector<uint8_t> Random(size_t n, int32_t bits, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen() & ((1u << bits) - 1));
  return v;
}

}  // namespace

// Coding then decoding any index buffer gives it back, with and without
// interlacing, for sizes that fill the code table several times.
TEST(GifLzw, RoundTripsEveryLayout) {
  struct Case {
    int32_t w, h, bits;
    bool interlaced;
    bool runs;
  };
  for (const Case& c : {Case{1, 1, 1, false, false}, Case{1, 4, 2, true, false}, Case{3, 2, 1, true, false},
                        Case{7, 3, 4, false, false}, Case{300, 200, 8, false, false}, Case{300, 200, 8, true, false},
                        Case{640, 480, 2, false, true}, Case{257, 129, 5, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bits " << c.bits << " interlaced " << c.interlaced);
    std::vector<uint8_t> in = Random(static_cast<size_t>(c.w) * c.h, c.bits, 7);
    if (c.runs)
      for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>((i / 97) & ((1 << c.bits) - 1));
    TMemoryStream s;
    GifLzwEncode(s, c.h, c.w, c.interlaced, in.data(), c.bits);
    const std::vector<uint8_t> coded = BytesOf(s);
    EXPECT_EQ(coded[0], c.bits < 2 ? 2 : c.bits);
    // Sub-blocks of 254 bytes but the last.
    size_t at = 1;
    while (coded[at] != 0) {
      const size_t len = coded[at];
      at += len + 1;
      if (coded[at] != 0) {
        EXPECT_EQ(len, 254u);
      }
    }
    EXPECT_EQ(at + 1, coded.size());
    std::vector<uint8_t> out(in.size(), 0xEE);
    s.SetPosition(0);
    GifLzwDecode(s, c.h, c.w, c.interlaced, out.data());
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    EXPECT_EQ(in, out);
  }
}

// Failures put the stream back; running out of data keeps what was decoded.
TEST(GifLzw, FailuresAndShortData) {
  std::vector<uint8_t> out(16, 0xEE);
  TMemoryStream s;
  LoadBytes(s, {12, 1, 0, 0});  // code size 12
  GifLzwDecode(s, 4, 4, false, out.data());
  EXPECT_EQ(s.GetPosition(), 0);
  // Clear (4), literal 0, then 7 while the next free code is 6.
  LoadBytes(s, {2, 2, 0xC4, 0x01, 0});
  GifLzwDecode(s, 4, 4, false, out.data());
  EXPECT_EQ(s.GetPosition(), 0);
  // A size of 0 is refused before decoding.
  LoadBytes(s, {2, 1, 0x44, 0});
  GifLzwDecode(s, 0, 4, true, out.data());
  EXPECT_EQ(s.GetPosition(), 0);
  // Data that end in the middle of the image: the rest stays as it was.
  const std::vector<uint8_t> in = Random(16, 2, 3);
  TMemoryStream full;
  GifLzwEncode(full, 4, 4, false, in.data(), 2);
  std::vector<uint8_t> coded = BytesOf(full);
  ASSERT_GT(coded[1], 3);
  coded.resize(2 + 3);
  coded[1] = 3;
  coded.push_back(0);
  LoadBytes(s, coded);
  std::fill(out.begin(), out.end(), 0xEE);
  GifLzwDecode(s, 4, 4, false, out.data());
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[15], 0xEE);
}

// Rows are asked for and done in the order of the code stream, each once;
// with FillRest the rows the data did not reach are zero and done as well.
TEST(GifLzw, RowsComeInStreamOrder) {
  struct TRecorder final : TGifRowSink {
    std::vector<uint8_t> Pixels;
    int32_t Width = 0;
    std::vector<int32_t> Asked, Finished;
    uint8_t* Row(int32_t y) override {
      Asked.push_back(y);
      return Pixels.data() + static_cast<size_t>(y) * Width;
    }
    void Done(int32_t y) override { Finished.push_back(y); }
  };
  const std::vector<int32_t> order = {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9};
  const std::vector<uint8_t> in = Random(5 * 11, 3, 4);
  for (size_t keep : {size_t{1000}, size_t{9}}) {
    SCOPED_TRACE(keep);
    TMemoryStream s;
    LoadBytes(s, CutImageData(5, 11, true, in, 3, keep));
    TGifLzwData data;
    ASSERT_TRUE(GifLzwCollect(s, 55, data));
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    TRecorder rec;
    rec.Width = 5;
    rec.Pixels.assign(55, 0xEE);
    ASSERT_TRUE(GifLzwDecodeRows(data, 11, 5, true, rec, true));
    EXPECT_EQ(rec.Asked, order);
    EXPECT_EQ(rec.Finished, order);
    if (keep == 1000) {
      EXPECT_EQ(rec.Pixels, in);
    } else {
      EXPECT_EQ(rec.Pixels[0], in[0]);
      EXPECT_EQ(rec.Pixels[54], 0);  // row 10, in the third pass
    }
  }
}

// Collecting stops right after the terminator however far the stream goes
// on, and a bad code size puts the stream back.
TEST(GifLzw, CollectStopsAtTheTerminator) {
  const std::vector<uint8_t> in = Random(400 * 300, 8, 5);
  TMemoryStream coded;
  GifLzwEncode(coded, 300, 400, false, in.data(), 8);
  std::vector<uint8_t> bytes = BytesOf(coded);
  const int64_t end = static_cast<int64_t>(bytes.size());
  bytes.resize(bytes.size() + 3'000'000, 0x2C);
  TMemoryStream s;
  LoadBytes(s, bytes);
  TGifLzwData data;
  ASSERT_TRUE(GifLzwCollect(s, 100, data));
  EXPECT_EQ(s.GetPosition(), end);
  LoadBytes(s, {10, 1, 0, 0});
  EXPECT_FALSE(GifLzwCollect(s, 1, data));
  EXPECT_EQ(s.GetPosition(), 0);
}

// A full table need not be followed by Clear ("deferred clear"): the codes
// go on at 12 bits with the table as it is, until a Clear comes.
TEST(GifLzw, CodesAfterAFullTableGoOnWithIt) {
  // Codes at code size 2 written with the widths the decoder expects: a
  // Clear, then literal 0s, each of which after the first adds an entry,
  // until the table holds 4,096 codes (4,091 pixels of 0); then `last`, and
  // End.
  auto build = [](int32_t last) {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int32_t bits = 0;
    auto put = [&](int32_t code, int32_t width) {
      acc |= static_cast<uint32_t>(code) << bits;
      bits += width;
      while (bits >= 8) {
        bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    };
    int32_t width = 3, next = 6, limit = 8;
    put(4, width);
    put(0, width);
    while (next < 4096) {
      put(0, width);
      ++next;
      if (next >= limit && width < 12) {
        ++width;
        limit *= 2;
      }
    }
    put(last, 12);
    put(last == 4 ? 0 : 5, last == 4 ? 3 : 12);
    if (last == 4) put(5, 3);
    if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
    return ImageData(2, bytes);
  };
  struct Case {
    int32_t last;
    std::vector<uint8_t> pixels;  // from pixel 4,091 on
  } cases[] = {
      {1, {1, 0xEE}},        // a root
      {4095, {0, 0, 0xEE}},  // the last entry: "00"
      {4, {0, 0xEE}},        // Clear, then 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    std::vector<uint8_t> out(100 * 100, 0xEE);
    TMemoryStream s;
    LoadBytes(s, build(c.last));
    GifLzwDecode(s, 100, 100, false, out.data());
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    EXPECT_EQ(out[4090], 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4091, out.begin() + 4091 + int64_t(c.pixels.size())), c.pixels);
  }
}

// Decoding rows straight into the bitmap gives what decoding into an index
// buffer first gives: pixels, palette, mask, counts and failures, also for
// data that end early (the pixels not reached are index 0) or fail.
TEST(Gif, RowByRowDecodingMatchesTheIndexBuffer) {
  const std::vector<TIMRGB> colours256 = [] {
    std::vector<TIMRGB> t(256);
    for (int32_t i = 0; i < 256; ++i)
      t[i] = TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    return t;
  }();
  auto frame = [](int32_t w, int32_t h, int32_t bits, bool interlaced, uint32_t seed) {
    TFrame f;
    f.Width = w;
    f.Height = h;
    f.Bits = bits;
    f.Interlaced = interlaced;
    f.Indexes = Random(static_cast<size_t>(w) * h, bits, seed);
    return f;
  };
  auto cut = [](TFrame f, size_t keep) {
    f.RawData = CutImageData(f.Width, f.Height, f.Interlaced, f.Indexes, f.Bits, keep);
    return f;
  };
  TFrame transparentUsed = frame(40, 30, 2, false, 5);
  transparentUsed.Transparent = 3;
  TFrame transparentInterlaced = transparentUsed;
  transparentInterlaced.Interlaced = true;
  TFrame transparentUnused = transparentUsed;
  for (uint8_t& v : transparentUnused.Indexes) v &= 1;
  TFrame shortTransparentZero = cut(frame(37, 29, 8, false, 6), 300);
  shortTransparentZero.Transparent = 0;
  TFrame empty = frame(5, 4, 2, false, 7);
  empty.RawData = {2, 0};
  TFrame badCode = frame(4, 4, 2, false, 8);
  badCode.RawData = {2, 2, 0xC4, 0x01, 0};  // 7 while the next free code is 6
  TFrame endOfFile = frame(30, 20, 8, true, 9);
  endOfFile.RawData = {8, 200, 1, 2, 3, 4};  // the file ends inside a sub-block
  struct Case {
    const char* name;
    std::vector<TIMRGB> table;
    std::vector<TFrame> frames;
    bool native;
    bool tempFile = false;  // bitmap rows in a temporary file, mapped one at a time
  };
  const std::vector<Case> cases = {
      {"rgb", colours256, {frame(300, 200, 8, false, 1)}, false},
      {"indexed interlaced", colours256, {frame(300, 200, 8, true, 2)}, true},
      {"rgb, temporary file", colours256, {frame(120, 90, 8, false, 13)}, false, true},
      {"indexed interlaced, temporary file", kFour, {transparentInterlaced}, true, true},
      {"transparent index used", kFour, {transparentUsed}, false},
      {"transparent index used, indexed", kFour, {transparentUsed}, true},
      {"transparent index unused", kFour, {transparentUnused}, false},
      {"short, transparent index 0", colours256, {shortTransparentZero}, false},
      {"short interlaced", colours256, {cut(frame(33, 21, 8, true, 3), 200)}, false},
      {"short interlaced, indexed", colours256, {cut(frame(33, 21, 8, true, 3), 200)}, true},
      {"short two-level", {{0, 0, 0}, {255, 255, 255}}, {cut(frame(19, 40, 1, false, 4), 20)}, false},
      {"no data", kFour, {empty}, false},
      {"bad code", kFour, {badCode}, false},
      {"file ends in the data", colours256, {endOfFile}, false},
      {"first of three", kFour, {frame(9, 7, 2, false, 10), frame(3, 3, 2, true, 11), frame(4, 4, 2, false, 12)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = BuildGif(c.table, c.frames);
    TRead rows, buffer;
    rows.Params.IsNativePixelFormat = c.native;
    buffer.Params.IsNativePixelFormat = c.native;
    if (c.tempFile) rows.Bitmap.FileStorageThreshold = buffer.Bitmap.FileStorageThreshold = 1;
    ReadGif(file, rows);
    ReadGif(file, buffer, 0, false, BufferDecoder);
    ASSERT_EQ(rows.Progress.Failed(), buffer.Progress.Failed());
    EXPECT_EQ(rows.Count, buffer.Count);
    if (buffer.Progress.Failed()) continue;
    EXPECT_EQ(rows.Count, static_cast<int32_t>(c.frames.size()));
    if (c.tempFile) {
      EXPECT_EQ(rows.Bitmap.Location(), imTempFile);
    }
    ASSERT_EQ(rows.Bitmap.GetPixelFormat(), buffer.Bitmap.GetPixelFormat());
    ASSERT_EQ(rows.Bitmap.Width(), buffer.Bitmap.Width());
    ASSERT_EQ(rows.Bitmap.Height(), buffer.Bitmap.Height());
    const size_t bytes = PixelBytes(rows.Bitmap);
    for (int32_t y = 0; y < rows.Bitmap.Height(); ++y) {
      const std::vector<uint8_t> a(rows.Bitmap.RowPointer(y), rows.Bitmap.RowPointer(y) + bytes);
      const std::vector<uint8_t> b(buffer.Bitmap.RowPointer(y), buffer.Bitmap.RowPointer(y) + bytes);
      ASSERT_EQ(a, b) << "row " << y;
    }
    EXPECT_EQ(rows.Bitmap.QuantizeColors, buffer.Bitmap.QuantizeColors);
    for (int32_t i = 0; i < rows.Bitmap.GetPaletteCount(); ++i) {
      TIMRGB x, y;
      rows.Bitmap.GetPaletteEntry(i, x);
      buffer.Bitmap.GetPaletteEntry(i, y);
      EXPECT_EQ(x, y) << "palette " << i;
    }
    EXPECT_EQ(rows.Params.BitsPerSample, buffer.Params.BitsPerSample);
    EXPECT_EQ(rows.Params.Palette, buffer.Params.Palette);
    ASSERT_EQ(rows.Mask == nullptr, buffer.Mask == nullptr);
    if (!rows.Mask) continue;
    EXPECT_EQ(rows.Mask->AllSet, buffer.Mask->AllSet);
    for (int32_t y = 0; y < rows.Mask->Height; ++y)
      for (int32_t x = 0; x < rows.Mask->Width; ++x)
        ASSERT_EQ(rows.Mask->GetPixel(x, y), buffer.Mask->GetPixel(x, y)) << x << "," << y;
  }
}

// Pixels a short frame does not reach are index 0, in the image and the
// mask alike: here the last rows of an interlaced frame's last pass.
TEST(Gif, PixelsNotReachedAreIndexZero) {
  TFrame f;
  f.Width = 16;
  f.Height = 16;
  f.Interlaced = true;
  f.Indexes = std::vector<uint8_t>(256, 2);
  f.Transparent = 0;
  f.RawData = CutImageData(16, 16, true, f.Indexes, 2, 6);
  TRead r;
  ReadGif(BuildGif(kFour, {f}), r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), kFour[2]);
  EXPECT_EQ(PixelOf(r.Bitmap, 15, 15), kFour[0]);
  ASSERT_NE(r.Mask, nullptr);
  EXPECT_EQ(r.Mask->GetPixel(0, 0), 255);
  EXPECT_EQ(r.Mask->GetPixel(15, 15), 0);
}

// Image data that end before the frame's last pixel (a file cut inside
// them, or sub-blocks that stop short) give the frame with the rest at
// index 0, and the read says where the data end: the rows whole before it,
// and for an interlaced frame the pass. Data that only lack what follows
// them, and data that fail, say nothing of damage.
TEST(Gif, DataThatEndInTheFrameAreNotedAsDamage) {
  const std::vector<TIMRGB> colours256 = [] {
    std::vector<TIMRGB> t(256);
    for (int32_t i = 0; i < 256; ++i)
      t[i] = TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x5A), static_cast<uint8_t>(255 - i)};
    return t;
  }();
  auto frame = [](bool interlaced) {
    TFrame f;
    f.Width = 20;
    f.Height = 11;
    f.Bits = 8;
    f.Interlaced = interlaced;
    f.Indexes = Random(220, 8, 21);
    return f;
  };
  auto cutData = [](TFrame f, size_t keep) {
    f.RawData = CutImageData(f.Width, f.Height, f.Interlaced, f.Indexes, f.Bits, keep);
    return f;
  };
  const std::vector<uint8_t> sound = BuildGif(colours256, {frame(false)});
  const std::vector<uint8_t> soundInterlaced = BuildGif(colours256, {frame(true)});
  // The file cut inside the image data, as `head -c` leaves it.
  const std::vector<uint8_t> headCut(sound.begin(), sound.end() - 120);
  // The file without its trailer: every pixel is there.
  const std::vector<uint8_t> noTrailer(sound.begin(), sound.end() - 1);
  TFrame badCode = frame(false);
  badCode.RawData = {2, 2, 0xC4, 0x01, 0};  // 7 while the next free code is 6
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool interlaced;
    const char* tag;  // "" for no note
    bool fails = false;
  } cases[] = {
      {"sound", sound, false, ""},
      {"sound interlaced", soundInterlaced, true, ""},
      {"without its trailer", noTrailer, false, ""},
      {"cut inside the image data", headCut, false, "data-end-row"},
      {"sub-blocks that stop short", BuildGif(colours256, {cutData(frame(false), 90)}), false, "data-end-row"},
      {"interlaced, in the first pass", BuildGif(colours256, {cutData(frame(true), 30)}), true, "data-end-pass"},
      {"interlaced, in the last pass", BuildGif(colours256, {cutData(frame(true), 150)}), true, "data-end-pass"},
      {"bad code", BuildGif(colours256, {badCode}), false, "", true},
  };
  // The rows of an interlaced frame of 11 in the code stream, and the pass
  // each belongs to.
  const std::vector<int32_t> order = {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9};
  const std::vector<int32_t> passOf = {1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRead whole, r;
    ReadGif(c.interlaced ? soundInterlaced : sound, whole);
    ASSERT_FALSE(whole.Progress.Failed());
    ReadGif(c.file, r);
    ASSERT_EQ(r.Progress.Failed(), c.fails) << LastIOErrorTag();
    EXPECT_EQ(LastIODamageTag(), c.tag) << LastIODamage();
    if (*c.tag == 0) {
      EXPECT_EQ(LastIODamage(), "");
      continue;
    }
    ASSERT_EQ(LastIODamageNumbers().size(), 2u);
    // The rows whole: the note's row in the wording.
    const std::string note = LastIODamage();
    const std::string lead = "the data end after row ";
    ASSERT_EQ(note.rfind(lead, 0), 0u) << note;
    const int32_t rowsWhole = std::stoi(note.substr(lead.size()));
    ASSERT_GE(rowsWhole, 0);
    ASSERT_LT(rowsWhole, 11);
    if (c.interlaced) {
      const int32_t pass = passOf[static_cast<size_t>(rowsWhole)];
      EXPECT_EQ(note, lead + std::to_string(rowsWhole) + " of 11 in pass " + std::to_string(pass) + " of 4");
      EXPECT_EQ(LastIODamageNumbers(), (std::vector<int64_t>{pass, 4}));
    } else {
      EXPECT_EQ(note, lead + std::to_string(rowsWhole) + " of 11");
      EXPECT_EQ(LastIODamageNumbers(), (std::vector<int64_t>{rowsWhole, 11}));
    }
    // Those rows are the sound file's; the next one is not whole, and the
    // last row of the code stream is index 0 throughout.
    for (int32_t k = 0; k <= rowsWhole; ++k) {
      const int32_t y = c.interlaced ? order[static_cast<size_t>(k)] : k;
      bool same = true;
      for (int32_t x = 0; x < 20; ++x) same = same && PixelOf(r.Bitmap, x, y) == PixelOf(whole.Bitmap, x, y);
      EXPECT_EQ(same, k < rowsWhole) << "row " << y;
    }
    const int32_t last = c.interlaced ? 9 : 10;
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(PixelOf(r.Bitmap, x, last), colours256[0]) << x;
  }
}

// Loaded through the I/O component, an animation whose first frame's data
// stop short is damaged whichever frame is shown: the frames drawn over the
// first do not mend it.
TEST(Gif, AnAnimationKeepsTheNoteOfItsDamagedFrame) {
  std::vector<TFrame> frames(3);
  for (int32_t i = 0; i < 3; ++i) {
    frames[i].Width = 4;
    frames[i].Height = 4;
    frames[i].Indexes = Random(16, 2, static_cast<uint32_t>(30 + i));
  }
  std::vector<TFrame> damaged = frames;
  damaged[0].RawData = CutImageData(4, 4, false, frames[0].Indexes, 2, 2);
  for (const bool cut : {false, true}) {
    for (const int32_t index : {0, 2}) {
      SCOPED_TRACE(testing::Message() << (cut ? "first frame cut" : "sound") << ", frame " << index);
      TMemoryStream s;
      LoadBytes(s, BuildGif(kFour, cut ? damaged : frames));
      TImagingIO io;
      io.Parameters().GifLzwDecompress = GifLzwDecode;
      io.Parameters().GifImageIndex = index;
      EXPECT_EQ(io.LoadGifFromStream(s), 3);
      ASSERT_EQ(io.AbortFlag.load(), 0) << LastIOErrorTag();
      EXPECT_EQ(LastIODamageTag(), cut ? "data-end-row" : "");
      if (cut) {
        EXPECT_EQ(LastIODamage().rfind("the data end after row ", 0), 0u) << LastIODamage();
      }
    }
  }
}

namespace {

// Three frames on a 6 x 5 screen: frame 0 (3 x 2 at 1,1), frame 1 (2 x 2 at
// 3,2, one pixel transparent) restored to the background after it, then
// frame 2 (1 x 1 at 0,0).
std::vector<uint8_t> ScreenAnimation() {
  std::vector<TFrame> frames(3);
  frames[0].Width = 3;
  frames[0].Height = 2;
  frames[0].Left = 1;
  frames[0].Top = 1;
  frames[0].Indexes = std::vector<uint8_t>(6, 0);
  frames[1].Width = 2;
  frames[1].Height = 2;
  frames[1].Left = 3;
  frames[1].Top = 2;
  frames[1].Indexes = {2, 2, 3, 2};
  frames[1].Transparent = 3;
  frames[1].Disposal = 2;
  frames[2].Width = 1;
  frames[2].Height = 1;
  frames[2].Indexes = {3};
  return BuildGif(kFour, frames, 6, 5);
}

// Pixels and alpha values alike.
::testing::AssertionResult SamePictureAndAlpha(TIMBitmap& a, TIMBitmap& b) {
  if (::testing::AssertionResult same = SameRgb(a, b); !same) return same;
  if (a.HasAlphaBitmap() != b.HasAlphaBitmap()) return ::testing::AssertionFailure() << "alpha channel on one only";
  if (!a.HasAlphaBitmap()) return ::testing::AssertionSuccess();
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetAlphaAt(x, y) != b.GetAlphaAt(x, y))
        return ::testing::AssertionFailure() << "alpha differs at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

}  // namespace

// Whoever reads a GIF through the format table's row (the I/O component,
// the gallery, a probe) gets the picture the component loads: an animation
// composed on its logical screen up to the wanted frame, and the component
// is told the frame count.
TEST(GifCompose, TheRowReadsAnAnimationAsTheComponentLoadsIt) {
  const std::vector<uint8_t> data = ScreenAnimation();
  const TIOFormatRow* row = FindFormatRow(ioGIF);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Loader, nullptr);
  for (const int32_t index : {0, 1, 2, -1}) {
    SCOPED_TRACE(testing::Message() << "frame " << index);
    TMemoryStream s;
    LoadBytes(s, data);
    TImagingIO io;
    io.Parameters().GifLzwDecompress = GifLzwDecode;
    io.Parameters().GifImageIndex = index;
    EXPECT_EQ(io.LoadGifFromStream(s), 3);
    ASSERT_EQ(io.AbortFlag.load(), 0) << LastIOErrorTag();
    TIMBitmap& loaded = *io.WorkBitmap();
    EXPECT_EQ(loaded.Width(), 6);
    EXPECT_EQ(loaded.Height(), 5);
    TRead r;
    LoadBytes(s, data);
    r.Params.GifLzwDecompress = GifLzwDecode;
    r.Params.GifImageIndex = index;
    row->Reader(s, r.Bitmap, r.Params, r.Progress.Record, r.Mask, false);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_TRUE(SamePictureAndAlpha(loaded, r.Bitmap));
    EXPECT_EQ(r.Mask, nullptr) << "the transparency is the bitmap's alpha channel";
    EXPECT_EQ(r.Params.GifImageIndex, index);
    TRead l;
    LoadBytes(s, data);
    l.Params.GifLzwDecompress = GifLzwDecode;
    l.Params.GifImageIndex = index;
    TIOLoadCall call;
    row->Loader(s, l.Bitmap, l.Params, l.Progress.Record, l.Mask, call);
    EXPECT_EQ(call.ImageCount, 3);
    EXPECT_TRUE(SamePictureAndAlpha(loaded, l.Bitmap));
  }
}

// After a GIF load the component's background colour is the file's: the
// transparent colour of the frame shown when it has one, else the logical
// screen's background.
TEST(GifCompose, TheComponentTakesTheFilesBackground) {
  TFrame plain;
  plain.Width = 2;
  plain.Height = 2;
  plain.Indexes = {0, 1, 2, 0};
  TFrame transparent = plain;
  transparent.Transparent = 3;
  struct Case {
    const char* Name;
    std::vector<TFrame> Frames;
    int32_t Index;
    TColor Background;
  } cases[] = {
      {"one frame", {plain}, 0, 0x00FF00},
      {"one transparent frame", {transparent}, 0, 0x090909},
      {"animation shown at its transparent frame", {plain, transparent}, 1, 0x090909},
      {"animation shown at its opaque frame", {transparent, plain}, 1, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s;
    LoadBytes(s, BuildGif(kFour, c.Frames));
    TImagingIO io;
    io.SetBackground(0x123456);
    io.Parameters().GifLzwDecompress = GifLzwDecode;
    io.Parameters().GifImageIndex = c.Index;
    io.LoadGifFromStream(s);
    ASSERT_EQ(io.AbortFlag.load(), 0) << LastIOErrorTag();
    EXPECT_EQ(io.GetBackground(), c.Background);
  }
}

// An animation is composed on its logical screen one screen at a time, so
// the screen is held to the pixel budget only: a sticker of a few small
// frames on a large screen reads whole, while a screen beyond the budget is
// refused before its canvas is made. What the file's data must answer for
// are the frames: their decoded pixels together at most 2,731 for each
// byte of the file, so that frames of a few bytes that each declare a
// large picture are refused, not decoded one after another.
TEST(GifCompose, TheScreenIsHeldToTheBudgetAndTheFramesToTheData) {
  auto tiny = [](int32_t left, int32_t top, int32_t side = 4) {
    TFrame f;
    f.Width = side;
    f.Height = side;
    f.Left = left;
    f.Top = top;
    f.Indexes = std::vector<uint8_t>(size_t(side) * size_t(side), 2);
    return f;
  };
  TFrame covering;
  covering.Width = 2048;
  covering.Height = 2048;
  covering.Indexes.resize(size_t{2048} * 2048);
  for (size_t i = 0; i < covering.Indexes.size(); ++i) covering.Indexes[i] = static_cast<uint8_t>((i / 7) % 4);
  // A frame of 1000 x 1000 whose data hold only a Clear code and the end:
  // the rest of the frame is index 0.
  TFrame empty;
  empty.Width = 1000;
  empty.Height = 1000;
  empty.RawData = {2, 1, 0x2C, 0};
  struct Case {
    const char* Name;
    int32_t ScreenWidth, ScreenHeight;
    std::vector<TFrame> Frames;
    int64_t Budget;   // 0: the library's
    const char* Tag;  // "" when composed on the whole screen
  } cases[] = {
      {"2000 x 2000 screen, four 10 x 10 frames (a sticker)", 2000, 2000,
       {tiny(0, 0, 10), tiny(10, 0, 10), tiny(0, 10, 10), tiny(10, 10, 10)}, 0, ""},
      {"600 x 600 screen, two 4 x 4 frames", 600, 600, {tiny(0, 0), tiny(8, 8)}, 0, ""},
      {"1000 x 1000 screen, two 4 x 4 frames", 1000, 1000, {tiny(0, 0), tiny(8, 8)}, 0, ""},
      {"2048 x 2048 screen, the frames far apart on it", 2048, 2048, {tiny(0, 0), tiny(2040, 2040)}, 0, ""},
      {"512 x 512 screen, two 4 x 4 frames", 512, 512, {tiny(0, 0), tiny(8, 8)}, 0, ""},
      {"2048 x 2048 screen its first frame covers", 2048, 2048, {covering, tiny(8, 8)}, 0, ""},
      {"65535 x 65535 screen", 65535, 65535, {tiny(0, 0), tiny(8, 8)}, 0, "budget"},
      {"16000 x 16000 screen beyond a budget of 2^24 pixels", 16000, 16000, {tiny(0, 0), tiny(8, 8)},
       int64_t{1} << 24, "budget"},
      {"16000 x 16000 screen of a file of a hundred bytes", 16000, 16000, {tiny(0, 0), tiny(8, 8)}, 0, "ratio"},
      {"frames of 4 bytes, each 1000 x 1000", 1000, 1000, std::vector<TFrame>(40, empty), 0, "ratio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    codec_detail::CodecPixelBudget = c.Budget;
    const std::vector<uint8_t> data = BuildGif(kFour, c.Frames, c.ScreenWidth, c.ScreenHeight);
    const bool refused = *c.Tag != '\0';
    const auto count = static_cast<int32_t>(c.Frames.size());
    for (const int32_t index : {0, count - 1}) {
      SCOPED_TRACE(testing::Message() << "frame " << index);
      TRead r;
      TMemoryStream s;
      LoadBytes(s, data);
      r.Params.GifLzwDecompress = GifLzwDecode;
      r.Params.GifImageIndex = index;
      EXPECT_EQ(ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false), count);
      // The frames' data test answers only once enough frames are decoded;
      // a screen the file cannot pay for is refused at the first.
      const bool screenRefused = int64_t{c.ScreenWidth} * c.ScreenHeight > kGifFreeScreenPixels;
      const bool fails = refused && (std::string(c.Tag) != "ratio" || index > 0 || screenRefused);
      EXPECT_EQ(r.Progress.Failed(), fails);
      EXPECT_EQ(LastIOErrorTag(), fails ? c.Tag : "");
      if (!fails) {
        EXPECT_EQ(r.Bitmap.Width(), c.ScreenWidth);
        EXPECT_EQ(r.Bitmap.Height(), c.ScreenHeight);
      }
      // Through the I/O component: a refused load leaves no picture.
      LoadBytes(s, data);
      TImagingIO io;
      io.Parameters().GifLzwDecompress = GifLzwDecode;
      io.Parameters().GifImageIndex = index;
      EXPECT_EQ(io.LoadGifFromStream(s), count);
      EXPECT_EQ(io.AbortFlag.load(), fails ? 1 : 0);
      EXPECT_EQ(LastIOErrorTag(), fails ? c.Tag : "");
      EXPECT_EQ(io.WorkBitmap()->Width(), fails ? 0 : c.ScreenWidth);
    }
  }
  codec_detail::CodecPixelBudget = 0;
}

namespace {

TFrame Block(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t index, uint8_t disposal) {
  TFrame f;
  f.Width = width;
  f.Height = height;
  f.Left = left;
  f.Top = top;
  f.Indexes = std::vector<uint8_t>(size_t(width) * size_t(height), index);
  f.Disposal = disposal;
  return f;
}

// The indexes of kFour's colours (1, green, is the background).
constexpr uint8_t kR = 0, kB = 2, kY = 3;

}  // namespace

// A frame whose disposal is 3 ("restore to previous") leaves its area, once
// the next frame comes, as it was before the frame was drawn: colour and
// alpha, also for the first frame (the screen's background, transparent)
// and for a frame that lies partly outside the screen. The pictures are
// written out by hand, one letter a pixel: b blue, g green, r red, y gray,
// and . for the background where nothing is drawn (transparent).
TEST(GifCompose, DisposalThreeRestoresWhatWasUnderTheFrame) {
  struct Case {
    const char* Name;
    std::vector<TFrame> Frames;
    const char* Picture;  // the screen after the last frame, 4 x 4, rows joined
  } cases[] = {
      {"a frame between two others",
       {Block(0, 0, 4, 4, kB, 0), Block(1, 1, 2, 2, kR, 3), Block(0, 0, 1, 1, kY, 0)},
       "ybbb"
       "bbbb"
       "bbbb"
       "bbbb"},
      {"the first frame",
       {Block(0, 0, 2, 2, kR, 3), Block(3, 3, 1, 1, kY, 0)},
       "...."
       "...."
       "...."
       "...y"},
      {"a frame partly outside the screen",
       {Block(0, 0, 4, 4, kB, 0), Block(2, 2, 3, 3, kR, 3), Block(0, 0, 1, 1, kY, 0)},
       "ybbb"
       "bbbb"
       "bbbb"
       "bbbb"},
      {"two in a row, the second over the first",
       {Block(0, 0, 4, 4, kB, 0), Block(0, 0, 2, 2, kR, 3), Block(1, 1, 2, 2, kY, 3), Block(3, 3, 1, 1, kR, 0)},
       "bbbb"
       "bbbb"
       "bbbb"
       "bbbr"},
      {"after a frame left in place",
       {Block(0, 0, 4, 4, kB, 0), Block(0, 0, 2, 4, kR, 1), Block(1, 0, 2, 2, kY, 3), Block(3, 3, 1, 1, kY, 0)},
       "rrbb"
       "rrbb"
       "rrbb"
       "rrby"},
      {"after a frame cleared to the background",
       {Block(0, 0, 4, 4, kB, 0), Block(0, 0, 2, 2, kR, 2), Block(1, 1, 2, 2, kY, 3), Block(3, 0, 1, 1, kR, 0)},
       "..br"
       "..bb"
       "bbbb"
       "bbbb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> data = BuildGif(kFour, c.Frames, 4, 4);
    TRead r;
    TMemoryStream s;
    LoadBytes(s, data);
    r.Params.GifLzwDecompress = GifLzwDecode;
    r.Params.GifImageIndex = static_cast<int32_t>(c.Frames.size()) - 1;
    ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.Width(), 4);
    ASSERT_EQ(r.Bitmap.Height(), 4);
    ASSERT_TRUE(r.Bitmap.HasAlphaBitmap());
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        const char p = c.Picture[y * 4 + x];
        const TIMRGB want = kFour[p == 'b' ? kB : p == 'r' ? kR : p == 'y' ? kY : 1];
        EXPECT_EQ(r.Bitmap.GetPixelAsRGB(x, y), want);
        EXPECT_EQ(r.Bitmap.GetAlphaAt(x, y), p == '.' ? 0 : 255);
      }
  }
}

namespace {

// A file stream that counts the reads made of it and the bytes they bring.
class TCountingFileStream final : public TFileStream {
 public:
  explicit TCountingFileStream(const std::string& name) : TFileStream(name, fmOpenRead) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t got = TFileStream::Read(buffer, count);
    ++Reads;
    if (got > 0) BytesRead += got;
    return got;
  }
  int64_t Reads = 0;
  int64_t BytesRead = 0;
};

// What reading a file costs: one walk over its blocks (the reads and bytes
// of a description, which walks the whole file and decodes nothing), and
// for each frame decoded at most 16 reads and, besides its data, what the
// LZW collector reads ahead (at most 1.5 bytes a pixel and 4 KiB and its
// sub-blocks' length bytes).
struct TReadCost {
  int64_t WalkReads = 0, WalkBytes = 0;
  int64_t Reads(int64_t walks, int64_t frames) const { return walks * WalkReads + 16 * frames; }
  int64_t Bytes(int64_t walks, int64_t frames, int64_t size) const {
    return walks * WalkBytes + frames * (64 * 3 / 2 + 4096 + 64) + size;
  }
};

// An animation of `count` 8 x 8 frames moving over a 16 x 16 screen, with
// every disposal in turn.
std::vector<uint8_t> MovingAnimation(int32_t count, uint32_t seed) {
  std::vector<TFrame> frames;
  for (int32_t i = 0; i < count; ++i) {
    TFrame f = Block((i * 3) % 9, (i * 5) % 9, 8, 8, kR, static_cast<uint8_t>(i % 4));
    f.Indexes = Random(64, 2, seed + static_cast<uint32_t>(i));
    if (i % 3 == 1) f.Transparent = 3;
    frames.push_back(f);
  }
  return BuildGif(kFour, frames, 16, 16);
}

// Frame `index` of the file read afresh, without anything kept.
void ReadFresh(const std::string& file, int32_t index, TRead& r) {
  TFileStream s(file, fmOpenRead);
  r.Params.GifLzwDecompress = GifLzwDecode;
  r.Params.GifImageIndex = index;
  ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false);
}

}  // namespace

// Reading frame k of an animation walks the file once and decodes frames 0
// to k once each; stepping through every frame with a cache, as a viewer
// does, decodes each frame once and reads about the file once in all. The
// pictures are those of reads afresh. Another file, the same file written
// anew, or a stream that is no open file starts afresh.
TEST(GifCompose, FrameKCostsOnePassAndSteppingThroughAllCostsOne) {
  TempFolder dir;
  constexpr int32_t kFrames = 60;
  const std::string a = dir / "a.gif", b = dir / "b.gif";
  WriteFile(a, MovingAnimation(kFrames, 100));
  WriteFile(b, MovingAnimation(kFrames, 500));
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(a));
  TReadCost cost;
  {
    TCountingFileStream s(a);
    TRead r;
    r.Params.GifImageIndex = kFrames - 1;
    int32_t count = 0;
    GifReadStream(s, r.Bitmap, count, r.Params, r.Progress.Record, true, r.Mask, false);
    ASSERT_EQ(count, kFrames);
    cost.WalkReads = s.Reads;
    cost.WalkBytes = s.BytesRead;
  }
  // One frame read without a cache: one walk and the frames up to it.
  for (const int32_t index : {0, 1, kFrames / 2, kFrames - 1}) {
    SCOPED_TRACE(testing::Message() << "frame " << index << " alone");
    TGifComposeCache fresh;
    TCountingFileStream s(a);
    TRead r;
    r.Params.GifLzwDecompress = GifLzwDecode;
    r.Params.GifImageIndex = index;
    EXPECT_EQ(ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false, &fresh), kFrames);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_EQ(fresh.FramesDecoded, index + 1);
    EXPECT_LE(s.Reads, cost.Reads(1, index + 1));
    EXPECT_LE(s.BytesRead, cost.Bytes(1, index + 1, size));
  }
  // Stepping through all frames, twice over, with one cache.
  TGifComposeCache cache;
  int64_t reads = 0, bytes = 0;
  for (const int32_t index : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 59}) {
    SCOPED_TRACE(testing::Message() << "frame " << index << " after the one before");
    TCountingFileStream s(a);
    TRead r;
    r.Params.GifLzwDecompress = GifLzwDecode;
    r.Params.GifImageIndex = index;
    EXPECT_EQ(ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false, &cache), kFrames);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    reads += s.Reads;
    bytes += s.BytesRead;
    TRead f;
    ReadFresh(a, index, f);
    EXPECT_TRUE(SamePictureAndAlpha(r.Bitmap, f.Bitmap));
    EXPECT_EQ(r.Params.GifAction, 2);
    EXPECT_EQ(r.Params.GifImageIndex, index);
  }
  EXPECT_EQ(cache.FramesDecoded, kFrames);
  EXPECT_LE(reads, cost.Reads(1, kFrames));
  EXPECT_LE(bytes, cost.Bytes(1, kFrames, size));
  for (int32_t index = 0; index < kFrames; ++index) {
    TFileStream s(a, fmOpenRead);
    TRead r;
    r.Params.GifLzwDecompress = GifLzwDecode;
    r.Params.GifImageIndex = index;
    ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false, &cache);
  }
  EXPECT_EQ(cache.FramesDecoded, 2 * kFrames);
  // Another file after the cache has stepped to frame 10 of the first, and
  // the first written anew: each read afresh.
  struct Step {
    const char* Name;
    std::string File;
    int32_t Index;
    bool Rewrite;  // a.gif rewritten with other frames first
  } steps[] = {{"a.gif", a, 10, false}, {"b.gif", b, 11, false}, {"a.gif again", a, 12, false},
               {"a.gif rewritten", a, 13, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    if (step.Rewrite) WriteFile(a, MovingAnimation(kFrames, 900));
    TRead r;
    {
      TFileStream s(step.File, fmOpenRead);
      r.Params.GifLzwDecompress = GifLzwDecode;
      r.Params.GifImageIndex = step.Index;
      ReadGifComposed(s, r.Bitmap, r.Params, r.Progress.Record, false, &cache);
    }
    TRead f;
    ReadFresh(step.File, step.Index, f);
    ASSERT_FALSE(f.Progress.Failed());
    EXPECT_TRUE(SamePictureAndAlpha(r.Bitmap, f.Bitmap));
  }
  // A memory stream keeps nothing.
  TMemoryStream m;
  LoadBytes(m, MovingAnimation(kFrames, 100));
  const int64_t before = cache.FramesDecoded;
  TRead r;
  r.Params.GifLzwDecompress = GifLzwDecode;
  r.Params.GifImageIndex = 5;
  ReadGifComposed(m, r.Bitmap, r.Params, r.Progress.Record, false, &cache);
  EXPECT_EQ(cache.FramesDecoded - before, 6);
  EXPECT_EQ(cache.State, nullptr);
}

// The I/O component keeps what it composed: stepping through an animation
// frame by frame gives the pictures of loads afresh.
TEST(GifCompose, TheComponentStepsThroughAnAnimation) {
  TempFolder dir;
  const std::string a = dir / "a.gif";
  WriteFile(a, MovingAnimation(12, 300));
  TImagingIO stepping;
  stepping.Parameters().GifLzwDecompress = GifLzwDecode;
  for (const int32_t index : {0, 1, 2, 3, 4, 7, 11, 2, 5}) {
    SCOPED_TRACE(testing::Message() << "frame " << index);
    stepping.Parameters().GifImageIndex = index;
    EXPECT_EQ(stepping.LoadGifFromFile(a), 12);
    ASSERT_EQ(stepping.AbortFlag.load(), 0);
    TImagingIO fresh;
    fresh.Parameters().GifLzwDecompress = GifLzwDecode;
    fresh.Parameters().GifImageIndex = index;
    EXPECT_EQ(fresh.LoadGifFromFile(a), 12);
    EXPECT_TRUE(SamePictureAndAlpha(*stepping.WorkBitmap(), *fresh.WorkBitmap()));
    EXPECT_EQ(stepping.Parameters().GifImageIndex, index);
  }
}

// The LZW code size is the bits of the roots, 2 to 9 (a 9-bit size's roots
// above 255 give their low 8 bits); 10 and 11, whose codes would still fit
// in 12 bits, are refused as damaged data like any other size outside that
// range, and so is 12.
TEST(Gif, CodeSizesPastNineAreRefused) {
  // Clear, the roots 300 and 5, End: codes of size + 1 bits, least
  // significant bit first.
  auto data = [](int32_t size) {
    const int32_t clear = 1 << size;
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int32_t bits = 0;
    for (int32_t code : {clear, 300, 5, clear + 1}) {
      acc |= static_cast<uint64_t>(code) << bits;
      bits += size + 1;
    }
    for (; bits > 0; bits -= 8, acc >>= 8) bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
    return ImageData(static_cast<uint8_t>(size), bytes);
  };
  std::vector<TIMRGB> table(256);
  for (int32_t i = 0; i < 256; ++i) table[i] = TIMRGB{static_cast<uint8_t>(i), 0, 0};
  for (int32_t size : {9, 10, 11, 12}) {
    SCOPED_TRACE(size);
    TFrame f;
    f.Width = 2;
    f.Height = 1;
    f.RawData = data(size);
    TRead r;
    ReadGif(BuildGif(table, {f}), r);
    if (size == 9) {
      ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
      EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), table[300 & 0xFF]);
      EXPECT_EQ(PixelOf(r.Bitmap, 1, 0), table[5]);
      EXPECT_EQ(LastIODamage(), "");
    } else {
      EXPECT_TRUE(r.Progress.Failed());
      EXPECT_EQ(LastIOErrorTag(), "bad-lzw");
      EXPECT_TRUE(r.Bitmap.IsEmpty());
    }
  }
}

TEST(Gif, ReadsChosenFrameOfThree) {
  std::vector<TFrame> frames(3);
  for (int32_t i = 0; i < 3; ++i) {
    frames[i].Width = 3;
    frames[i].Height = 2;
    frames[i].Indexes = std::vector<uint8_t>(6, static_cast<uint8_t>(i));
    frames[i].Transparent = i == 1 ? 3 : -1;
    frames[i].Delay = static_cast<uint16_t>(10 * (i + 1));
  }
  frames[1].Indexes[4] = 3;
  TRead r;
  ReadGif(BuildGif(kFour, frames), r, 1);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(r.Count, 3);
  EXPECT_EQ(r.Params.GifImageCount, 3);
  EXPECT_EQ(r.Params.GifDelayTime, 20);
  EXPECT_EQ(r.Params.GifTransparent, 1);
  EXPECT_EQ(r.Bitmap.GetPixelFormat(), im24RGB);
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), kFour[1]);
  ASSERT_NE(r.Mask, nullptr);
  EXPECT_EQ(r.Mask->GetPixel(1, 1), 0);
  EXPECT_EQ(r.Mask->GetPixel(0, 0), 255);
  EXPECT_EQ(r.Params.GifVersion, std::string("GIF89a", 7));
  EXPECT_EQ(r.Params.ColorMapCount, 4);
  // Past the last frame: nothing decoded, every frame counted.
  TRead past;
  ReadGif(BuildGif(kFour, frames), past, 5);
  EXPECT_EQ(past.Count, 3);
  EXPECT_TRUE(past.Bitmap.IsEmpty());
}

TEST(Gif, TwoLevelFrameIsMonoOnlyForBlackAndWhite) {
  TFrame f;
  f.Width = 9;
  f.Height = 2;
  f.Indexes = {0, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  f.Bits = 1;
  TRead bw;
  ReadGif(BuildGif({{0, 0, 0}, {255, 255, 255}}, {f}), bw);
  ASSERT_FALSE(bw.Progress.Failed());
  EXPECT_EQ(bw.Bitmap.GetPixelFormat(), im1g);
  EXPECT_EQ(bw.Bitmap.RowPointer(0)[0], 0x5C);
  EXPECT_EQ(bw.Bitmap.RowPointer(0)[1] & 0x80, 0x80);
  EXPECT_EQ(bw.Mask, nullptr);  // no transparent index
  TRead colour;
  ReadGif(BuildGif({{0, 0, 0}, {255, 0, 0}}, {f}), colour);
  EXPECT_EQ(colour.Bitmap.GetPixelFormat(), im24RGB);
  TRead native;
  native.Params.IsNativePixelFormat = 1;
  ReadGif(BuildGif({{0, 0, 0}, {255, 0, 0}}, {f}), native);
  EXPECT_EQ(native.Bitmap.GetPixelFormat(), im8p);
  EXPECT_EQ(native.Bitmap.RowPointer(0)[1], 1);
}

// Bad input: each row is one fault that must end with the abort byte (or,
// for the index look-ups, with black pixels) and never a crash or a hang.
TEST(Gif, BadInputTable) {
  TFrame zeroWidth;
  zeroWidth.Width = 0;
  zeroWidth.Height = 3;
  zeroWidth.RawData = {2, 2, 0x4C, 0x01, 0};
  TFrame zeroHeightInterlaced = zeroWidth;
  zeroHeightInterlaced.Width = 3;
  zeroHeightInterlaced.Height = 0;
  zeroHeightInterlaced.Interlaced = true;
  TFrame huge;
  huge.Width = 20000;
  huge.Height = 3000;
  huge.RawData = {2, 2, 0x4C, 0x01, 0};
  std::vector<uint8_t> truncatedBlocks = BuildGif(kFour, {});
  truncatedBlocks.pop_back();
  truncatedBlocks.insert(truncatedBlocks.end(), {0x21, 0x01, 200, 1, 2, 3});  // a sub-block past the end
  const std::vector<TBadInput> cases = {
      {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}, true, "bad-magic"},
      {"short header", {'G', 'I', 'F'}, true, "truncated"},
      {"width 0", BuildGif(kFour, {zeroWidth}), true, "bad-size"},
      {"height 0 interlaced", BuildGif(kFour, {zeroHeightInterlaced}), true, "bad-size"},
      {"huge frame from a tiny file", BuildGif(kFour, {huge}), true, "ratio"},
      {"sub-block past the end", truncatedBlocks, false, ""},
  };
  ExpectOutcomes(cases, [](const std::vector<uint8_t>& data) {
    TRead r;
    ReadGif(data, r);
    return r.Progress.Failed();
  });
}

// Indexes past the table (a frame without any table, a transparent index
// past a short table) look up zero-filled entries.
TEST(Gif, IndexesPastTheTableGiveBlack) {
  TFrame f;
  f.Width = 4;
  f.Height = 1;
  f.Indexes = {0, 1, 2, 3};
  f.Transparent = 200;
  TRead none;
  ReadGif(BuildGif({}, {f}), none);
  ASSERT_FALSE(none.Progress.Failed()) << LastIOErrorTag();
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelOf(none.Bitmap, x, 0), TIMRGB{});
  EXPECT_EQ(none.Params.GifTranspColor, TIMRGB{});
  TRead shortTable;
  ReadGif(BuildGif({{1, 2, 3}, {4, 5, 6}}, {f}), shortTable);
  ASSERT_FALSE(shortTable.Progress.Failed());
  EXPECT_EQ(PixelOf(shortTable.Bitmap, 1, 0), (TIMRGB{4, 5, 6}));
  EXPECT_EQ(PixelOf(shortTable.Bitmap, 3, 0), TIMRGB{});
}

TEST(Gif, CommentsSkipEmptyAndNulBlocks) {
  std::vector<uint8_t> data = BuildGif(kFour, {});
  data.pop_back();
  data.insert(data.end(), {0x21, 0xFE, 2, 'h', 'i', 1, 0, 3, 0, 'x', 'y', 0, 0x3B});
  TRead r;
  ReadGif(data, r, 0, true);
  ASSERT_EQ(r.Params.GifComments.Count(), 1);
  EXPECT_EQ(r.Params.GifComments[0], "hi");
}

TEST(Gif, WriterRoundTripsWithTransparency) {
  auto image = MakeRgb(21, 13, Pattern);
  TIMBitmap* alpha = image->GetAlphaBitmap();
  alpha->RowPointer(2)[5] = 0;
  alpha->RowPointer(7)[20] = 100;
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    TIOParamsVals wp;
    wp.BitsPerSample = 8;
    wp.GifInterlaced = interlaced;
    wp.GifLzwCompress = GifLzwEncode;
    wp.GifComments.Add("made here");
    TMemoryStream s;
    TProgress p;
    GifWriteStream(s, *image, wp, p.Record);
    ASSERT_FALSE(p.Failed());
    const std::vector<uint8_t> data = BytesOf(s);
    EXPECT_EQ(data[10], 0xF7);  // global table of 256 entries
    TRead r;
    ReadGif(data, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    ASSERT_NE(r.Mask, nullptr);
    EXPECT_EQ(r.Mask->GetPixel(5, 2), 0);
    EXPECT_EQ(r.Mask->GetPixel(20, 7), 0);
    EXPECT_EQ(r.Mask->GetPixel(0, 0), 255);
    for (int32_t y = 0; y < 13; ++y)
      for (int32_t x = 0; x < 21; ++x)
        if (r.Mask->GetPixel(x, y) == 255) {
          ASSERT_EQ(PixelOf(r.Bitmap, x, y), PixelOf(*image, x, y)) << x << "," << y;
        }
    ASSERT_EQ(r.Params.GifComments.Count(), 1);
    EXPECT_EQ(r.Params.GifComments[0], "made here");
  }
}

TEST(Gif, WriterOneBitAndRefusals) {
  auto image = MakeRgb(10, 3, [](int32_t x, int32_t) { return x % 3 ? TIMRGB{200, 0, 0} : TIMRGB{0, 0, 20}; });
  TIOParamsVals wp;
  wp.BitsPerSample = 1;
  wp.GifLzwCompress = GifLzwEncode;
  TMemoryStream s;
  TProgress p;
  GifWriteStream(s, *image, wp, p.Record);
  ASSERT_FALSE(p.Failed());
  EXPECT_EQ(BytesOf(s)[10], 0x80);
  TRead r;
  ReadGif(BytesOf(s), r);
  ASSERT_EQ(r.Bitmap.GetPixelFormat(), im1g);  // the two colours become black and white
  EXPECT_EQ(r.Bitmap.RowPointer(0)[0], 0x6D);  // darker colour (x % 3 == 0) is 0
  // An empty bitmap, or no coder at all, is refused.
  TIMBitmap empty;
  TProgress p2;
  TMemoryStream s2;
  GifWriteStream(s2, empty, wp, p2.Record);
  EXPECT_TRUE(p2.Failed());
  EXPECT_EQ(s2.GetSize(), 0);
}

}  // namespace gif_test

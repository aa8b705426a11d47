// Files whose headers promise more than their bytes can hold: a tiny TIFF or
// EPS file declaring a huge picture is refused before the picture's memory
// is taken, a small Paint Shop Pro picture followed by gigabytes of padding
// is refused before the file is read into memory (a PSD file is read without
// its padding), and a picture whose strips end early is still made but
// reported as damaged. The tests run under a memory cap far below what the
// promises would cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gallery/GalleryPictureMaker.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "library_files.h"
#include "picture_making_fixture.h"
#include "tests/support/memory_cap.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"
#include "tests/support/psp_writer.h"

namespace declared_sizes_test {

namespace {

constexpr uint64_t kCap = uint64_t{256} << 20;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// A little-endian TIFF of a few hundred bytes: `dataBytes` of image data at
// offset 8 in one strip (or one tile of 256 x 256) for a gray picture of
// `side` x `side` at `bits` a sample.
std::vector<uint8_t> TinyTiff(uint32_t side, uint16_t bits, uint16_t compression, bool tiled, uint32_t dataBytes) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0};
  Put32(b, 8 + dataBytes);
  b.resize(8 + dataBytes, 0);
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Value;
  };
  std::vector<TEntry> entries = {{256, 4, side}, {257, 4, side}, {258, 3, bits}, {259, 3, compression}, {262, 3, 1}};
  if (tiled) {
    entries.insert(entries.end(), {{322, 4, 256}, {323, 4, 256}, {324, 4, 8}, {325, 4, dataBytes}});
  } else {
    entries.insert(entries.end(), {{273, 4, 8}, {277, 3, 1}, {278, 4, side}, {279, 4, dataBytes}});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& x, const TEntry& y) { return x.Tag < y.Tag; });
  Put16(b, static_cast<uint32_t>(entries.size()));
  for (const TEntry& e : entries) {
    Put16(b, e.Tag), Put16(b, e.Type), Put32(b, 1);
    if (e.Type == 3) Put16(b, e.Value), Put16(b, 0);
    else Put32(b, e.Value);
  }
  Put32(b, 0);
  return b;
}

// A 4 x 4 run-length (RLE8) bitmap whose data hold `rows` rows and then
// stop, without the end-of-bitmap mark when fewer than 4.
std::vector<uint8_t> RunLengthBitmap(int rows) {
  std::vector<uint8_t> data;
  for (int i = 0; i < rows; ++i) data.insert(data.end(), {4, 1, 0, 0});
  if (rows == 4) data.insert(data.end(), {0, 1});
  std::vector<uint8_t> b = {'B', 'M'};
  const uint32_t offBits = 14 + 40 + 8;
  Put32(b, offBits + static_cast<uint32_t>(data.size())), Put32(b, 0), Put32(b, offBits);
  Put32(b, 40), Put32(b, 4), Put32(b, 4), Put16(b, 1), Put16(b, 8), Put32(b, 1);
  Put32(b, static_cast<uint32_t>(data.size())), Put32(b, 0), Put32(b, 0), Put32(b, 2), Put32(b, 0);
  b.insert(b.end(), {0, 0, 0, 0, 200, 100, 50, 0});
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Loading the picture under the memory cap raises, for `reason`.
void ExpectRefused(TImageNode& picture, const std::string& reason) {
  test_support::ScopedMemoryCap cap(kCap);
  try {
    LoadAsBuilt(picture);
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
}

}  // namespace

class DeclaredSizes : public PictureMaking {};

TEST_F(DeclaredSizes, TinyFilesDeclaringHugePicturesAreRefusedBeforeTheirMemory) {
  struct TCase {
    const char* File;
    std::vector<uint8_t> Bytes;
  } const cases[] = {
      {"plain16.tif", TinyTiff(16384, 16, 1, false, 16)},
      {"plain8.tif", TinyTiff(16384, 8, 1, false, 16)},
      {"packbits.tif", TinyTiff(16384, 8, 32773, false, 64)},
      {"deflate.tif", TinyTiff(16384, 8, 8, false, 64)},
      {"lzw.tif", TinyTiff(16384, 8, 5, false, 64)},
      {"group4.tif", TinyTiff(16384, 1, 4, false, 64)},
      {"tiled.tif", TinyTiff(16384, 16, 1, true, 16)},
      {"preview.eps", BinaryEpsBytes(TinyTiff(16384, 16, 1, false, 16))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    WriteFileBytes(dir / c.File, c.Bytes);
    // Refused for its data, not for the memory the cap withholds.
    ExpectRefused(*Add(c.File), "bytes of image data for");
  }
}

TEST_F(DeclaredSizes, MetafilesAreDrawnAtAQuarterOfThePixelBudgetAtMost) {
  // 16,000 squared is within the budget (768 MB at 24 bits) but past what a
  // drawing of a few dozen bytes may ask for; 8,192 squared is the limit.
  WriteFileBytes(dir / "huge.wmf", HalfRedWmf(16000, 16000));
  ExpectRefused(*Add("huge.wmf"), "exceeds the 67108864 pixels it may be drawn at");
  WriteFileBytes(dir / "small.wmf", HalfRedWmf(64, 32));
  const auto bitmap = LoadAsBuilt(*Add("small.wmf"));
  EXPECT_EQ(bitmap->Width(), 64);
}

TEST_F(DeclaredSizes, PaddingBeyondTheMemoryLimitIsRefusedWithoutReadingIt) {
  TIMBitmap image;
  ASSERT_TRUE(image.AllocateImage(8, 6, im24RGB));
  image.FillWithValue(90);
  TPspWriterOptions psp;
  const std::vector<uint8_t> rgb(8 * 6 * 3, 90);
  // The PSD reader takes the file section by section, so it reads the
  // picture and never the padding; the Paint Shop Pro reader holds its file
  // whole and refuses it.
  struct TCase {
    const char* File;
    std::vector<uint8_t> Bytes;
    bool Loads;
  } const cases[] = {
      {"padded.psd", PsdFileBytes(image), true},
      {"padded.psp", WritePspFile(psp, 8, 6, rgb), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // The picture, then 3 GiB that take no disk (a sparse file).
    WriteFileBytes(dir / c.File, c.Bytes);
    std::filesystem::resize_file(dir / c.File, uint64_t{3} << 30);
    if (c.Loads) {
      test_support::ScopedMemoryCap cap(kCap);
      const auto bitmap = LoadAsBuilt(*Add(c.File));
      EXPECT_EQ(bitmap->Width(), 8);
      EXPECT_EQ(bitmap->Height(), 6);
    } else {
      ExpectRefused(*Add(c.File), "is larger than the 1 GiB it may take in memory");
    }
  }
}

TEST_F(DeclaredSizes, StripsCutShortAreMadeButReportedAsDamaged) {
  // 64 x 64 gray pixels, a strip of 1000 bytes: the first rows and blank.
  WriteFileBytes(dir / "short.tif", TinyTiff(64, 8, 1, false, 1000));
  WriteFileBytes(dir / "sound.tif", TinyTiff(64, 8, 1, false, 64 * 64));
  // Run-length data that stop after two of four rows.
  WriteFileBytes(dir / "short.rle", RunLengthBitmap(2));
  WriteFileBytes(dir / "sound.rle", RunLengthBitmap(4));
  for (const char* name : {"short.tif", "sound.tif", "short.rle", "sound.rle"}) Add(name);
  Build(bmFull);
  std::vector<std::string> expected = MadeLines(4);
  expected.insert(expected.begin() + 4, "Fehler|" + (dir / "short.rle") +
                                            ": Die lauflängenkodierten Daten enden vor dem Bild; der Rest des "
                                            "Bildes bleibt leer|2");
  expected.insert(expected.begin(), "Fehler|" + (dir / "short.tif") +
                                        ": Die Bilddaten sind kürzer als das Bild; der Rest des Bildes bleibt "
                                        "leer|0");
  EXPECT_EQ(lines, expected);
  // The pictures are still made, and recorded as made.
  ExpectLastSizes(*g->PictureAt(0), 64, 64, 64, 64);
  ExpectLastSizes(*g->PictureAt(2), 4, 4, 4, 4);
}

}  // namespace declared_sizes_test

// Builds one gallery of mixed pictures (sizes, formats, rotations, damaged
// and missing files) with the qrcl program on one thread and on eight, and
// requires the same console output, the same rewritten definition file and
// the same bytes in every written file, run after run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gallery_test_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "library_files.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/jpeg.h"
#include "process_support.h"
#include "tests/support/libjpeg_writer.h"

namespace parallel_pictures_test {

namespace {

namespace fs = std::filesystem;

// A picture with smooth colour fields and fine texture, so that scaling and
// sharpening have something to do in every row.
void Paint(TBitmap& b, int w, int h, int seed) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state & 31) - 16;
      p[0] = static_cast<uint8_t>(std::clamp((x * 255) / w + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp((y * 255) / h + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(((x + y + seed * 40) & 255) + noise, 0, 255));
    }
  }
}

std::string Jpeg(int w, int h, int seed, int quality = 90) {
  TBitmap b;
  Paint(b, w, h, seed);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, quality, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The painted picture as an LZW-compressed TIFF file or a PSD file, written
// by the imaging library's writers.
std::string LibraryFile(int w, int h, int seed, bool psd) {
  TBitmap b;
  Paint(b, w, h, seed);
  TIMBitmap image;
  image.AllocateImage(w, h, im24RGB);
  for (int y = 0; y < h; ++y) std::memcpy(image.RowPointer(y), b.ScanLine(y), static_cast<size_t>(3 * w));
  const std::vector<uint8_t> bytes = psd ? PsdFileBytes(image) : TiffFileBytes(image, ioTiffLZW);
  return std::string(bytes.begin(), bytes.end());
}

// What one run leaves: its console output and exit code, the definition file
// and every file under out/ by its path.
struct TRun {
  int Exit = 0;
  std::string Console;
  std::string Definition;
  std::map<std::string, std::string> Files;
};

class ParallelPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "tpl");
    WriteWholeFile(dir / "tpl/index.htm", "##THUMBS##");
    WriteWholeFile(dir / "tpl/page.htm", "##IMAGE## ##IMAGEWIDTH##x##IMAGEHEIGHT##");
    struct TSource {
      std::string Name;
      std::string Bytes;  // empty: the file does not exist
      std::string Extra;  // more elements of the picture
    };
    const std::string big = Jpeg(2400, 1600, 1);
    const std::string sideways = Jpeg(900, 600, 7);
    const std::vector<uint8_t> sidewaysBytes(sideways.begin(), sideways.end());
    const std::string onItsSide = [&] {
      const std::vector<uint8_t> b = JpegWithOrientation(sidewaysBytes, 6);
      return std::string(b.begin(), b.end());
    }();
    const std::vector<TSource> sources = {
        {"gross.jpg", big, ""},
        {"klein.jpg", Jpeg(400, 300, 2), ""},  // copied as it is
        {"hoch.jpeg", Jpeg(1200, 900, 3), "<rotate>90</rotate>"},
        {"schief.jpg", Jpeg(800, 700, 4), "<rotate>30</rotate>"},
        {"kamera.jpg", onItsSide, "<rotate>auto</rotate>"},
        {"halb.jpg", big.substr(0, big.size() / 2), ""},  // decoded with a warning
        {"kaputt.jpg", "not a JPEG file at all", ""},
        {"fehlt.jpg", "", ""},
        {"bild.bmp", "", ""},
        {"schmal.jpg", Jpeg(3000, 40, 5), ""},
        {"lang.jpg", Jpeg(30, 2000, 6), "<img-size type=\"specify\" maxwidth=\"500\" maxheight=\"500\"/>"},
        {"winzig.jpg", Jpeg(16, 12, 8), "<img-jpeg type=\"specify\" quality=\"60\"/>"},
        {"mittel.jpeg", Jpeg(1000, 750, 9, 70), ""},
        {"quer.jpg", Jpeg(1800, 1000, 10), "<rotate>270</rotate>"},
        // Read through the imaging library's readers.
        {"scan.tif", LibraryFile(1600, 1200, 12, false), "<rotate>90</rotate>"},
        {"ebene.psd", LibraryFile(900, 700, 13, true), ""},
    };
    std::string data;
    for (const TSource& s : sources) {
      if (!s.Bytes.empty()) WriteWholeFile(dir / ("pics/" + s.Name), s.Bytes);
      data += "    <image><filename>pics/" + s.Name + "</filename>" + s.Extra + "</image>\r\n";
    }
    TBitmap bmp;
    Paint(bmp, 640, 480, 11);
    bmp.SaveToFile(dir / "pics/bild.bmp");
    definition = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                 "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                 "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                 "    <dest-dir>out</dest-dir>\r\n"
                 "    <thumbs-dest-dir>out/thumbs</thumbs-dest-dir>\r\n"
                 "    <thumbs-url-prefix>thumbs</thumbs-url-prefix>\r\n"
                 "    <img-dest-dir>out/images</img-dest-dir>\r\n"
                 "    <img-url-prefix>images</img-url-prefix>\r\n"
                 "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
                 "    <thumbs-per-page>5</thumbs-per-page>\r\n"
                 "    <thumb-width>150</thumb-width>\r\n    <thumb-height>150</thumb-height>\r\n"
                 "    <sharpen-thumbnails>1</sharpen-thumbnails>\r\n"
                 "    <img-max-width>700</img-max-width>\r\n    <img-max-height>550</img-max-height>\r\n"
                 "    <jpeg-quality>80</jpeg-quality>\r\n"
                 "  </head>\r\n  <data>\r\n" +
                 data + "  </data>\r\n</quillory>\r\n";
  }

  TRun Run(const std::string& threads, const std::vector<std::string>& args) {
    setenv("QRCL_THREADS", threads.c_str(), 1);
    const RunResult r = RunQrclProcess(dir, args, "qrcl.ini", "C.UTF-8");
    unsetenv("QRCL_THREADS");
    TRun run;
    run.Exit = r.exitCode;
    run.Console = r.out + r.err;
    run.Definition = ReadWholeFile(dir / "g.gdf");
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
      if (e.is_regular_file()) run.Files[fs::relative(e.path(), fs::path(dir.Path())).string()] = ReadWholeFile(e.path());
    return run;
  }

  // A full build from the original definition file into an empty out/.
  TRun FullBuild(const std::string& threads) {
    fs::remove_all(dir / "out");
    WriteWholeFile(dir / "g.gdf", definition);
    return Run(threads, {"g.gdf"});
  }

  static void ExpectSame(const TRun& a, const TRun& b, const std::string& what) {
    EXPECT_EQ(a.Exit, b.Exit) << what;
    EXPECT_EQ(a.Console, b.Console) << what;
    EXPECT_EQ(a.Definition, b.Definition) << what;
    ASSERT_EQ(a.Files.size(), b.Files.size()) << what;
    for (const auto& [name, bytes] : a.Files) {
      const auto other = b.Files.find(name);
      ASSERT_NE(other, b.Files.end()) << what << ": " << name;
      EXPECT_TRUE(other->second == bytes) << what << ": " << name << " differs";
    }
  }

  TempDir dir;
  std::string definition;
};

TEST_F(ParallelPictures, EightThreadsGiveWhatOneGives) {
  const TRun one = FullBuild("1");
  // The gallery does what it is meant to test: damaged and missing files are
  // reported, the others are made.
  EXPECT_NE(one.Console.find("Fehler beim Lesen von  [6/16] pics/kaputt.jpg"), std::string::npos) << one.Console;
  EXPECT_NE(one.Console.find("Fehler beim Lesen von  [7/16] pics/fehlt.jpg"), std::string::npos) << one.Console;
  EXPECT_NE(one.Console.find("Fehler  [5/16] pics/halb.jpg: "), std::string::npos) << one.Console;
  EXPECT_EQ(one.Files.count("out/thumbs/thumbnail-0009.jpg"), 1u);  // the BMP
  EXPECT_EQ(one.Files.count("out/images/picture-0014.jpg"), 1u);
  EXPECT_EQ(one.Files.count("out/thumbs/thumbnail-0015.jpg"), 1u);  // the TIFF
  EXPECT_EQ(one.Files.count("out/images/picture-0016.jpg"), 1u);    // the PSD
  for (int round = 0; round < 3; ++round) ExpectSame(one, FullBuild("8"), "full build, round " + std::to_string(round));
  ExpectSame(one, FullBuild("3"), "full build on three threads");

  // "/M" after some outputs went missing or changed: the same again.
  auto damage = [&] {
    fs::remove(dir / "out/thumbs/thumbnail-0001.jpg");
    fs::remove(dir / "out/images/picture-0004.jpg");
    fs::remove(dir / "out/thumbs/thumbnail-0015.jpg");
    WriteWholeFile(dir / "out/images/picture-0013.jpg", "changed");
  };
  const TRun built = FullBuild("1");
  damage();
  const TRun changedOne = Run("1", {"g.gdf", "/M"});
  EXPECT_NE(changedOne.Console.find("thumbnail-0001.jpg"), std::string::npos) << changedOne.Console;
  for (int round = 0; round < 2; ++round) {
    FullBuild("1");
    damage();
    ExpectSame(changedOne, Run("8", {"g.gdf", "/M"}), "changed-only build, round " + std::to_string(round));
  }
  (void)built;
}

}  // namespace

}  // namespace parallel_pictures_test

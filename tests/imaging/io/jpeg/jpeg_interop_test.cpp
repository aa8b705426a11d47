// The codec against libjpeg-turbo's own tools and exiftool: fixtures made at
// test time with cjpeg, pixels compared with djpeg -pnm (same library, so
// integer-DCT decodes match byte for byte), metadata with exiftool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/imxmp.h"
#include "imaging/iocomponent/imagingio.h"
#include "tests/support/cmyk_formula.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"
#include "tests/support/memory_cap.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_jpegs.h"

namespace jpeg_interop_test {

using namespace jpeg_test;

namespace {

// A binary PNM (P5 or P6) as width, height, channels and samples.
struct Pnm {
  int32_t Width = 0, Height = 0, Channels = 0;
  std::vector<uint8_t> Samples;
};

Pnm ParsePnm(const std::vector<uint8_t>& b) {
  Pnm p;
  std::string head(b.begin(), b.begin() + static_cast<long>(std::min<size_t>(b.size(), 64)));
  std::istringstream in(head);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.Width >> p.Height >> maxval;
  p.Channels = magic == "P5" ? 1 : 3;
  size_t offset = static_cast<size_t>(in.tellg()) + 1;
  p.Samples.assign(b.begin() + static_cast<long>(offset), b.end());
  return p;
}

// A photo-like test picture as PPM: gradients, edges and a little texture.
std::vector<uint8_t> SourcePpm(int32_t w, int32_t h) {
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      out.push_back(static_cast<uint8_t>(x * 255 / (w - 1)));
      out.push_back(static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 200 : 40));
      out.push_back(static_cast<uint8_t>((x * y + 7 * x) % 251));
    }
  return out;
}

// Our decode of `file` as PNM-ordered samples (RGB, or gray when the bitmap is im8g).
Pnm OurDecode(const std::string& file, uint8_t dct, uint8_t scale, bool native, TIOParamsVals& p) {
  p.JpegDCTMethod = dct;
  p.JpegScale = scale;
  ReadOptions o;
  o.Native = native;
  Decoded d = Decode(ReadFile(file), p, o);
  EXPECT_FALSE(d.Aborted) << file;
  Pnm out;
  out.Width = d.Bitmap->Width();
  out.Height = d.Bitmap->Height();
  out.Channels = d.Bitmap->CurrentPixelFormat() == im8g ? 1 : 3;
  for (int32_t y = 0; y < out.Height; ++y) {
    const uint8_t* row = d.Bitmap->RowPointer(y);
    for (int32_t x = 0; x < out.Width; ++x) {
      if (out.Channels == 1) {
        out.Samples.push_back(row[x]);
      } else {
        out.Samples.push_back(row[3 * x + 2]);
        out.Samples.push_back(row[3 * x + 1]);
        out.Samples.push_back(row[3 * x]);
      }
    }
  }
  return out;
}

int MaxSampleDifference(const Pnm& a, const Pnm& b) {
  if (a.Samples.size() != b.Samples.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.Samples.size(); ++i) worst = std::max(worst, std::abs(a.Samples[i] - b.Samples[i]));
  return worst;
}

class InteropJpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Shell("command -v cjpeg djpeg exiftool >/dev/null"), 0)
        << "scripts/install-deps.sh installs libjpeg-turbo-progs and libimage-exiftool-perl";
    WriteFile(dir / "src.ppm", SourcePpm(97, 61));
  }
  TempFolder dir;
};

TEST_F(InteropJpeg, CjpegFixturesDecodeLikeDjpeg) {
  struct Row {
    const char* options;
    bool native;
  } rows[] = {
      {"", false},           {"-grayscale", true},  {"-grayscale", false}, {"-rgb", false},
      {"-progressive", false}, {"-arithmetic", false}, {"-optimize -restart 1", false},
      {"-sample 1x1 -quality 50", false}, {"-sample 2x1 -progressive -arithmetic", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.options);
    const std::string jpg = dir / "f.jpg";
    ASSERT_EQ(Shell("cjpeg " + std::string(r.options) + " -outfile " + jpg + " " + (dir / "src.ppm")), 0);
    for (uint8_t scale : {1, 2, 3, 4}) {
      const char* scaleText[] = {"", "1/1", "1/2", "1/4", "1/8"};
      std::string ref = dir / "ref.pnm";
      ASSERT_EQ(Shell("djpeg -pnm -dct int -scale " + std::string(scaleText[scale]) + " -outfile " + ref + " " + jpg), 0);
      Pnm expected = ParsePnm(ReadFile(ref));
      if (expected.Channels == 1 && !r.native) {
        // Our 24-bit decode of gray repeats the gray in all three samples.
        std::vector<uint8_t> rgb;
        for (uint8_t g : expected.Samples) rgb.insert(rgb.end(), {g, g, g});
        expected.Samples = rgb;
        expected.Channels = 3;
      }
      TIOParamsVals p;
      Pnm ours = OurDecode(jpg, 0, scale, r.native, p);
      EXPECT_EQ(ours.Width, expected.Width);
      EXPECT_EQ(ours.Height, expected.Height);
      EXPECT_EQ(ours.Channels, expected.Channels);
      EXPECT_TRUE(ours.Samples == expected.Samples) << "scale " << int(scale);
    }
  }
}

TEST_F(InteropJpeg, OurFilesReadBackInDjpegWithOurPixels) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  auto picture = Gradient(83, 45);
  struct Row {
    uint8_t space;
    bool progressive;
    int tolerance;  // djpeg's CMYK-to-RGB formula differs from ours by rounding
  } rows[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {2, true, 0}, {3, false, 2}, {4, false, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.space));
    TIOParamsVals wp;
    wp.JpegColorSpace = r.space;
    wp.JpegProgressive = r.progressive;
    wp.JpegDCTMethod = 0;
    wp.JpegQuality = 90;
    const std::string jpg = dir / "ours.jpg";
    WriteFile(jpg, Encode(*picture, wp));
    ASSERT_EQ(Shell("djpeg -pnm -dct int -outfile " + (dir / "ours.pnm") + " " + jpg), 0);
    Pnm expected = ParsePnm(ReadFile(dir / "ours.pnm"));
    TIOParamsVals p;
    Pnm ours = OurDecode(jpg, 0, 1, r.space == 1, p);
    EXPECT_EQ(ours.Width, expected.Width);
    EXPECT_EQ(ours.Height, expected.Height);
    EXPECT_LE(MaxSampleDifference(ours, expected), r.tolerance);
    EXPECT_EQ(p.JpegProgressive, r.progressive ? 1 : 0);
    const std::string tags = Capture("exiftool -a -G1 -n -s " + jpg);
    const int components = r.space >= 3 ? 4 : (r.space == 1 ? 1 : 3);
    EXPECT_NE(tags.find("ColorComponents                 : " + std::to_string(components)), std::string::npos) << tags;
    EXPECT_NE(tags.find(std::string("EncodingProcess                 : ") + (r.progressive ? "2" : "0")),
              std::string::npos);
  }
}

TEST_F(InteropJpeg, OurMarkersReadInExiftool) {
  auto picture = Gradient(16, 16);
  TIOParamsVals wp;
  wp.DpiX = 72;
  wp.DpiY = 150;
  wp.XmpPacket =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/jpeg'/></rdf:RDF></x:xmpmeta>";
  const std::vector<uint8_t> xmp = BuildXmpMarker(wp);
  wp.JpegMarkers.AddMarker(0xE1, xmp.data(), static_cast<int64_t>(xmp.size()));
  const std::string comment = "made by the codec test";
  wp.JpegMarkers.AddMarker(0xFE, comment.data(), static_cast<int64_t>(comment.size()));
  const std::string jpg = dir / "m.jpg";
  WriteFile(jpg, Encode(*picture, wp));
  const std::string tags = Capture("exiftool -a -G1 -n -s " + jpg);
  EXPECT_NE(tags.find("[File]          Comment                         : " + comment), std::string::npos) << tags;
  EXPECT_NE(tags.find("[XMP-dc]        Format                          : image/jpeg"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[JFIF]          XResolution                     : 72"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[JFIF]          YResolution                     : 150"), std::string::npos) << tags;
}

TEST_F(InteropJpeg, ExiftoolMetadataReachesOurFields) {
  const std::string jpg = dir / "e.jpg";
  ASSERT_EQ(Shell("cjpeg -outfile " + jpg + " " + (dir / "src.ppm")), 0);
  // A 70,000-byte profile (a valid header, no tags) makes exiftool split it
  // into two chunks.
  std::vector<uint8_t> icc(70000);
  for (size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<uint8_t>(i * 7);
  const uint8_t header[] = {0, 1, 0x11, 0x70, 'l', 'c', 'm', 's', 2, 0x10, 0, 0, 'm', 'n', 't', 'r',
                            'R', 'G', 'B', ' ', 'X', 'Y', 'Z', ' '};
  std::copy(std::begin(header), std::end(header), icc.begin());
  std::copy_n("acsp", 4, icc.begin() + 36);
  std::fill_n(icc.begin() + 128, 4, 0);
  WriteFile(dir / "p.icc", icc);
  ASSERT_EQ(Shell("exiftool -q -overwrite_original '-ICC_Profile<=" + (dir / "p.icc") +
                  "' -XMP-dc:Title=Hello -Comment=Kommentar " + jpg),
            0);
  TIOParamsVals p;
  Decoded d = Decode(ReadFile(jpg), p);
  EXPECT_FALSE(d.Aborted);
  ASSERT_NE(p.InputICCProfile, nullptr);
  const std::vector<uint8_t> joined(p.InputICCProfile->RawData(),
                                    p.InputICCProfile->RawData() + p.InputICCProfile->RawLength());
  EXPECT_TRUE(joined == ReadFile(dir / "p.icc"));
  const std::string xmp = Capture("exiftool -b -XMP " + jpg);
  EXPECT_EQ(p.XmpPacket, xmp);
  int32_t com = p.JpegMarkers.IndexOfMarker(0xFE);
  ASSERT_GE(com, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.JpegMarkers.MarkerData(com)), p.JpegMarkers.MarkerLength(com)),
            "Kommentar");
}

TEST_F(InteropJpeg, OurEncoderMatchesCjpegPixelForPixel) {
  // The same picture through cjpeg and through our writer with the same
  // settings: djpeg must see identical pixels (same tables, sampling and
  // DCT), whatever the headers say.
  const Pnm source = ParsePnm(ReadFile(dir / "src.ppm"));
  auto picture = TIMBitmap::CreateSized(source.Width, source.Height, im24RGB);
  for (int32_t y = 0; y < source.Height; ++y)
    for (int32_t x = 0; x < source.Width; ++x) {
      const uint8_t* s = &source.Samples[(static_cast<size_t>(y) * source.Width + x) * 3];
      uint8_t* d = picture->RowPointer(y) + 3 * x;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  struct Row {
    const char* cjpeg;
    uint8_t space;
    int32_t quality;
    bool progressive, optimize;
  } rows[] = {
      {"-quality 75", 2, 75, false, false},
      {"-quality 30 -optimize", 2, 30, false, true},
      {"-quality 90 -progressive", 2, 90, true, false},
      {"-quality 80 -grayscale", 1, 80, false, false},
      {"-quality 85 -rgb", 0, 85, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cjpeg);
    ASSERT_EQ(Shell("cjpeg -dct int " + std::string(r.cjpeg) + " -outfile " + (dir / "c.jpg") + " " +
                    (dir / "src.ppm")),
              0);
    TIOParamsVals wp;
    wp.JpegColorSpace = r.space;
    wp.JpegQuality = r.quality;
    wp.JpegDCTMethod = 0;
    wp.JpegProgressive = r.progressive;
    wp.JpegOptimalHuffman = r.optimize;
    WriteFile(dir / "o.jpg", Encode(*picture, wp));
    ASSERT_EQ(Shell("djpeg -pnm -dct int -outfile " + (dir / "c.pnm") + " " + (dir / "c.jpg")), 0);
    ASSERT_EQ(Shell("djpeg -pnm -dct int -outfile " + (dir / "o.pnm") + " " + (dir / "o.jpg")), 0);
    EXPECT_TRUE(ReadFile(dir / "c.pnm") == ReadFile(dir / "o.pnm"));
  }
}

// Files of a few hundred bytes (cjpeg's, in each coding) whose frame header
// declares 16000 x 16000 are refused from their header, before the
// library's buffers or the picture take memory: read whole, at a reduction
// that covers a small window (as the viewer reads), or through the I/O
// component from the file. The reason names the bytes and what they would
// decode to.
TEST_F(InteropJpeg, TinyFilesDeclaringHugePicturesAreRefused) {
  const std::vector<TTinyJpeg> files = TinyJpegsDeclaring(16000, dir.Path());
  ASSERT_EQ(files.size(), TinyJpegCodings().size());
  enum class Way { Whole, Reduced, Component };
  for (const TTinyJpeg& f : files) {
    const std::vector<int64_t> reason = {static_cast<int64_t>(f.Bytes.size()), int64_t{16000} * 16000 * 3};
    for (const Way way : {Way::Whole, Way::Reduced, Way::Component}) {
      SCOPED_TRACE("cjpeg [" + f.Coding + "], way " + std::to_string(static_cast<int>(way)));
      // Far less than the picture's 768 MB, or the library's 768 MB of
      // coefficients for the progressive ones.
      test_support::ScopedMemoryCap cap(uint64_t{64} << 20);
      if (way == Way::Component) {
        WriteFile(dir / "huge.jpg", f.Bytes);
        TImagingIO io;
        io.LoadFileDetected(dir / "huge.jpg");
        EXPECT_EQ(io.AbortFlag.load(), 1);
        EXPECT_TRUE(io.WorkBitmap()->IsEmpty());
      } else {
        TIOParamsVals p;
        if (way == Way::Reduced) {
          p.JpegScale = 0;
          p.Width = p.Height = 800;
        }
        const Decoded d = Decode(f.Bytes, p);
        EXPECT_TRUE(d.Aborted);
        EXPECT_TRUE(d.Bitmap->IsEmpty());
      }
      EXPECT_EQ(LastIOErrorTag(), "ratio");
      EXPECT_EQ(LastIOErrorNumbers(), reason);
    }
  }
}

// An arithmetic-coded file (sequential or progressive) cut at half its data
// loads, as its Huffman-coded twin does, with the rows the data reached and
// a damage note naming where they end; djpeg complains of it too. The same
// file whole, or lacking only its end marker, is sound. Read from the file
// through the I/O component (the viewer's road), the note is the same.
TEST_F(InteropJpeg, CutArithmeticCodedFilesAreNotedAsDamaged) {
  WriteFile(dir / "photo.ppm", SourcePpm(320, 640));
  struct Row {
    const char* options;
    const char* note;  // the start of the note on the cut file
  } rows[] = {
      {"-arithmetic", "the data end after row "},
      {"-arithmetic -progressive", "the data end in scan "},
      {"-arithmetic -restart 4", "the data end after row "},
      {"", "the data end after row "},
      {"-progressive", "the data end in scan "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("cjpeg ") + r.options);
    const std::string jpg = dir / "photo.jpg";
    ASSERT_EQ(Shell("cjpeg " + std::string(r.options) + " -outfile " + jpg + " " + (dir / "photo.ppm")), 0);
    const std::vector<uint8_t> whole = ReadFile(jpg);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    const std::vector<uint8_t> noEnd(whole.begin(), whole.end() - 2);
    WriteFile(dir / "cut.jpg", cut);
    EXPECT_NE(Capture("djpeg -pnm -outfile /dev/null " + (dir / "cut.jpg") + " 2>&1").find("Premature end of JPEG file"),
              std::string::npos);
    for (const std::vector<uint8_t>* sound : {&whole, &noEnd}) {
      TIOParamsVals p;
      const Decoded d = Decode(*sound, p, {.NoteDamage = true});
      EXPECT_FALSE(d.Aborted);
      EXPECT_EQ(LastIODamage(), "") << (sound == &whole ? "whole" : "without its end marker");
    }
    TIOParamsVals p;
    const Decoded d = Decode(cut, p, {.NoteDamage = true});
    EXPECT_FALSE(d.Aborted);
    EXPECT_EQ(d.Rows, 640);
    const std::string note = LastIODamage();
    ASSERT_EQ(note.rfind(r.note, 0), 0u) << note;
    if (std::string(r.note) == "the data end after row ") {
      // The row named is one the data reached, and about half way down.
      const int32_t row = std::stoi(note.substr(note.find("row ") + 4));
      EXPECT_NE(note.find(" of 640"), std::string::npos) << note;
      EXPECT_GT(row, 160);
      EXPECT_LT(row, 560);
      TIOParamsVals q;
      const Decoded sound = Decode(whole, q);
      for (int32_t y = 0; y < row; ++y)
        ASSERT_EQ(std::memcmp(d.Bitmap->RowPointer(y), sound.Bitmap->RowPointer(y), 320 * 3), 0) << "row " << y;
    }
    TImagingIO io;
    io.LoadFileByExtension(dir / "cut.jpg");
    EXPECT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(LastIODamage(), note);
  }
}

}  // namespace

}  // namespace jpeg_interop_test

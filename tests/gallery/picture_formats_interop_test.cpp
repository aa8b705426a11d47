// A gallery of one small picture of every extension the format list holds,
// each file written by a tool nobody here wrote (ImageMagick, tiffcp,
// cjpeg-compatible encoders) or, for metafiles, by hand. Every thumbnail
// must be what the reference decoder's pixels give when our own resampler
// scales them and our encoder writes them: byte for byte where the file is
// decoded without loss, within a stated tolerance where the two decoders
// may round differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gallery/GalleryPictureMaker.h"
#include "gallery/PictureFormats.h"
#include "picture_making_fixture.h"
#include "platform/gdi/canvas/jpeg.h"
#include "library_files.h"
#include "tests/support/cmyk_formula.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/outside_tools.h"
#include "tests/support/psp_writer.h"

namespace picture_formats_interop_test {

namespace {

constexpr int32_t kW = 64, kH = 48;
const char* const kIm = "convert-im6.q16";
const char* const kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const kRgbProfile = "/usr/share/color/icc/ghostscript/default_rgb.icc";
const char* const kSrgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// The source picture: colour gradients, a few flat blocks and a diagonal,
// so that scaling has edges and ramps to work on.
uint32_t SourceColour(int32_t x, int32_t y) {
  int r = x * 255 / (kW - 1), g = y * 255 / (kH - 1), b = 255 - (x + y) * 2;
  if (x >= 8 && x < 20 && y >= 6 && y < 18) r = 230, g = 30, b = 40;
  if (x >= 36 && x < 56 && y >= 26 && y < 40) r = 20, g = 40, b = 200;
  if (std::abs(x - y) < 2) r = g = b = 0;
  return static_cast<uint32_t>(std::clamp(r, 0, 255) | (std::clamp(g, 0, 255) << 8) | (std::clamp(b, 0, 255) << 16));
}

std::string Ppm() {
  std::string s = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t c = SourceColour(x, y);
      s += static_cast<char>(c & 255), s += static_cast<char>((c >> 8) & 255), s += static_cast<char>(c >> 16);
    }
  return s;
}

// A netpbm image of one or three samples a pixel as a pf24bit bitmap.
std::unique_ptr<TBitmap> ToBitmap(const codec_test::TNetpbm& image) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  if (image.Depth != 1 && image.Depth != 3) return b;
  b->SetSize(image.Width, image.Height);
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint8_t* p = image.Samples.data() + (static_cast<size_t>(y) * image.Width + x) * image.Depth;
      uint8_t* q = b->ScanLine(y) + 3 * x;
      q[0] = p[image.Depth - 1], q[1] = p[image.Depth / 2], q[2] = p[0];
    }
  return b;
}

// A hand-made metafile whose picture is known without any decoder: flat
// rectangles in the frame, no pen, so no edge is left to a drawing rule.
struct THandMetafile {
  std::vector<uint8_t> Bytes;
  std::unique_ptr<TBitmap> Picture;
};

THandMetafile Metafile(bool enhanced) {
  struct TBlock {
    int32_t l, t, r, b;
    uint32_t colour;  // 0x00BBGGRR
  } blocks[] = {{0, 0, 96, 48, 0xF0E0D0}, {8, 6, 40, 30, 0x2020E0}, {50, 10, 90, 44, 0xC04010}, {30, 20, 70, 26, 0x10A010}};
  THandMetafile m;
  m.Picture = std::make_unique<TBitmap>();
  m.Picture->SetPixelFormat(pf24bit);
  m.Picture->SetSize(96, 48);
  for (const TBlock& k : blocks)
    for (int32_t y = k.t; y < k.b; ++y)
      for (int32_t x = k.l; x < k.r; ++x) m.Picture->SetPixelColor(x, y, static_cast<TColor>(k.colour));
  if (enhanced) {
    EmfBuilder e(96, 48);
    e.Rec(37, {0x80000008});  // the stock null pen
    uint32_t handle = 1;
    for (const TBlock& k : blocks) {
      e.Rec(39, {handle, 0, k.colour, 0});  // solid brush
      e.Rec(37, {handle});
      e.Rec(43, {k.l, k.t, k.r, k.b});
      ++handle;
    }
    m.Bytes = e.Build();
  } else {
    WmfBuilder w(96, 48);
    w.Objects = 16;
    w.Rec(0x0103, {8});              // anisotropic mapping
    w.Rec(0x020B, {0, 0});           // window origin y, x
    w.Rec(0x020C, {48, 96});         // window extent y, x
    w.Rec(0x02FA, {5, 0, 0, 0, 0});  // null pen, object 0
    w.Rec(0x012D, {0});
    int object = 1;
    for (const TBlock& k : blocks) {
      w.Rec(0x02FC, {0, WmfBuilder::Lo(k.colour), WmfBuilder::Hi(k.colour), 0});
      w.Rec(0x012D, {object});
      w.Rec(0x041B, {k.b, k.r, k.t, k.l});
      w.Rec(0x01F0, {object});  // deleted again, so the next brush takes its slot
    }
    m.Bytes = w.Build();
  }
  return m;
}

void DecodeJpegBytes(const std::vector<uint8_t>& bytes, TBitmap& into) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TJPEGImage j;
  j.LoadFromStream(s);
  j.DecodeTo(into);
}

// The mean difference of the samples of two bitmaps of one size.
double MeanDifference(const TBitmap& a, const TBitmap& b) {
  int64_t sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return static_cast<double>(sum) / (3.0 * a.Width() * a.Height());
}

// One picture of the gallery: how the test makes it, and how its pixels are
// decoded by the reference tool.
struct TRow {
  std::string File;
  // Shell command that writes File from src.ppm (or src.pbm) in the folder.
  std::string Make;
  // Shell command that prints File's pixels as PNM; empty for metafiles.
  std::string Reference;
  // -1: the decode and the thumbnail must equal ours byte for byte; else
  // the largest sample difference allowed between the decoded pictures.
  int Tolerance = -1;
  // The reference gives Photo-CD luma and chroma planes, not RGB.
  bool PhotoYcc = false;
};

// PhotoYCC to RGB as published, for the reference planes (as blue, green,
// red bytes).
void PhotoYccToRgb(TBitmap& b) {
  auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
  for (int32_t y = 0; y < b.Height(); ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x, p += 3) {
      const double l = 1.3584 * p[2], c1 = 2.2179 * (p[1] - 156), c2 = 1.8215 * (p[0] - 137);
      p[2] = clamp(l + c2), p[1] = clamp(l - 0.194 * c1 - 0.509 * c2), p[0] = clamp(l + c1);
    }
  }
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

}  // namespace

class InteropPictureFormats : public PictureMaking {};

TEST_F(InteropPictureFormats, EveryListedExtensionMatchesTheReferenceDecoder) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  const std::string d = dir.Path() + "/";
  WriteWholeFile(d + "src.ppm", Ppm());
  const std::string im = std::string(kIm) + " " + Q(d + "src.ppm") + " ";
  const std::string pbm = std::string(kIm) + " " + Q(d + "src.ppm") + " -threshold 50% -monochrome ";
  auto ref = [](const std::string& file) { return std::string(kIm) + " " + Q(file) + " -depth 8 ppm:-"; };
  std::vector<TRow> rows = {
      {"lzw.tiff", im + "-compress LZW " + Q(d + "lzw.tiff"), ref(d + "lzw.tiff")},
      {"zip.tif", im + "-compress Zip " + Q(d + "zip.tif"), ref(d + "zip.tif")},
      // 16-bit colour-map entries and gray samples: the library keeps the
      // high byte, ImageMagick rounds.
      {"palette.tif", im + "-colors 40 -type Palette " + Q(d + "palette.tif"), ref(d + "palette.tif"), 1},
      {"gray.tif", im + "-colorspace Gray -depth 16 " + Q(d + "gray.tif"), ref(d + "gray.tif"), 1},
      {"group4.tif", pbm + "-compress Group4 " + Q("tiff:" + d + "group4.tif"), ref(d + "group4.tif")},
      {"group3.fax", pbm + "-compress Fax " + Q("tiff:" + d + "group3.fax"), ref("tiff:" + d + "group3.fax")},
      // The preview that tiffcp writes; the test puts the EPS file around it.
      {"preview.eps",
       im + "-compress None " + Q(d + "plain.tif") + " && tiffcp -c lzw " + Q(d + "plain.tif") + " " +
           Q(d + "preview.tif"),
       ref(d + "preview.tif")},
      {"rgb.psd", im + Q(d + "rgb.psd"), ref(d + "rgb.psd[0]")},
      // CMYK without a profile goes through the library's formula and
      // ImageMagick's; they may round one step apart.
      {"cmyk.pdd", im + "-colorspace CMYK " + Q("psd:" + d + "cmyk.pdd"), ref("psd:" + d + "cmyk.pdd[0]"), 2},
      // CMYK with a press profile goes through LittleCMS on both sides (black
      // point compensated), to Ghostscript's sRGB profile there and to
      // LittleCMS's built-in one here: the deep cyans outside sRGB clip up
      // to 16 steps apart, the rest within a step or two.
      {"profiled.tif",
       im + "-profile " + Q(kRgbProfile) + " -profile " + Q(kCmykProfile) + " " + Q(d + "profiled.tif"),
       std::string(kIm) + " " + Q(d + "profiled.tif") + " -black-point-compensation -profile " + Q(kSrgbProfile) +
           " -depth 8 ppm:-",
       16},
      // The base image of a Photo-CD pack. ImageMagick lays a tone curve of
      // its own over the highlights when it makes RGB, so its luma and
      // chroma planes, put through the published PhotoYCC conversion,
      // are the reference; only the rounding may differ.
      {"photo.pcd", im + Q(d + "photo.pcd"),
       std::string(kIm) + " " + Q(d + "photo.pcd[3]") + " -set colorspace sRGB -depth 8 ppm:-", 1, true},
      {"plain.bmp", im + Q("bmp3:" + d + "plain.bmp"), ref("bmp:" + d + "plain.bmp")},
      {"plain.dib", im + Q("bmp3:" + d + "plain.dib"), ref("bmp:" + d + "plain.dib")},
      {"runs.rle", im + "-colors 60 -type Palette -compress RLE " + Q("bmp3:" + d + "runs.rle"),
       ref("bmp:" + d + "runs.rle")},
      {"icon.ico", im + Q(d + "icon.ico"), ref(d + "icon.ico")},
      {"plain.png", im + Q(d + "plain.png"), ref(d + "plain.png")},
      // JPEG files are decoded by libjpeg-turbo's own djpeg.
      {"photo.jpg", im + "-quality 92 " + Q(d + "photo.jpg"), "djpeg " + Q(d + "photo.jpg")},
      {"photo.jpe", im + "-quality 85 -sampling-factor 1x1 " + Q("jpeg:" + d + "photo.jpe"),
       "djpeg " + Q(d + "photo.jpe")},
      {"photo.jpeg", im + "-quality 75 " + Q("jpeg:" + d + "photo.jpeg"), "djpeg " + Q(d + "photo.jpeg")},
      {"photo.jfif", im + "-quality 60 " + Q("jpeg:" + d + "photo.jfif"), "djpeg " + Q(d + "photo.jfif")},
      // Written by hand: metafiles, and a Paint Shop Pro file from the
      // format's published layout; their pixels are known without decoding.
      {"drawing.wmf", "", ""},
      {"drawing.emf", "", ""},
      {"layers.psp", "", ""},
  };

  g->ThumbWidth = 40;
  g->ThumbHeight = 40;
  g->ThumbsJpegQuality = 90;
  g->SharpenThumbnails = true;
  std::vector<std::unique_ptr<TBitmap>> references;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.File);
    if (PictureExtension(row.File) == "psp") {
      TPspWriterOptions options;
      options.MajorVersion = 5;
      options.Compression = 2;  // zlib
      std::vector<uint8_t> rgb;
      auto source = std::make_unique<TBitmap>();
      source->SetPixelFormat(pf24bit);
      source->SetSize(kW, kH);
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const uint32_t c = SourceColour(x, y);
          rgb.insert(rgb.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
          source->SetPixelColor(x, y, static_cast<TColor>(c));
        }
      WriteFileBytes(d + row.File, WritePspFile(options, kW, kH, rgb));
      references.push_back(std::move(source));
    } else if (row.Make.empty()) {
      THandMetafile m = Metafile(row.File.find(".emf") != std::string::npos);
      WriteFileBytes(d + row.File, m.Bytes);
      references.push_back(std::move(m.Picture));
    } else {
      ASSERT_TRUE(RunShell(row.Make)) << row.Make << " (imagemagick, libtiff-tools are needed)";
      if (row.File == "preview.eps") WriteFileBytes(d + row.File, BinaryEpsBytes(ReadFileBytes(d + "preview.tif")));
      const std::string pnm = d + row.File + ".pnm";
      ASSERT_TRUE(RunShell(row.Reference + " > " + Q(pnm))) << row.Reference;
      codec_test::TNetpbm decoded;
      ASSERT_TRUE(codec_test::ReadNetpbm(pnm, decoded)) << row.Reference;
      references.push_back(ToBitmap(decoded));
      if (row.PhotoYcc) PhotoYccToRgb(*references.back());
      ASSERT_FALSE(references.back()->Empty()) << row.Reference;
    }
    Add(row.File);
  }
  // Every listed extension has its row.
  for (const std::string& ext : TPictureFormatList::Default().Extensions())
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const TRow& r) { return PictureExtension(r.File) == ext; }))
        << ext;

  Build(bmFull);
  EXPECT_EQ(lines, MadeLines(rows.size()));

  for (size_t i = 0; i < rows.size(); ++i) {
    const TRow& row = rows[i];
    SCOPED_TRACE(row.File);
    TImageNode& p = *g->PictureAt(static_cast<int32_t>(i));
    const TBitmap& reference = *references[i];
    EXPECT_EQ(p.OriginalWidth, reference.Width());
    EXPECT_EQ(p.OriginalHeight, reference.Height());
    // The decode itself: the gallery's picture against the reference's.
    std::unique_ptr<TBitmap> decoded;
    try {
      decoded = LoadAsBuilt(p);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_EQ(decoded->Width(), reference.Width());
    ASSERT_EQ(decoded->Height(), reference.Height());
    EXPECT_LE(MaxDifference(*decoded, reference), std::max(row.Tolerance, 0));
    EXPECT_LE(MeanDifference(*decoded, reference), 1.0);
    // The thumbnail: the reference scaled by our resampler and encoded by
    // our encoder gives the same file. Where the decoders differ a little,
    // the thumbnail is what our decode gives, and JPEG coding of the
    // slightly different pixels keeps the two thumbnails close on average.
    const std::vector<uint8_t> thumbnail = ReadFileBytes(Out("thumbnail-" + std::to_string(i + 1) + ".jpg"));
    const TEncodedOutput fromReference = EncodeOutput(reference, 40, 40, true, 90);
    ASSERT_FALSE(fromReference.Error);
    if (row.Tolerance < 0) {
      EXPECT_TRUE(thumbnail == fromReference.Jpeg) << "thumbnail differs from the reference decode, scaled and encoded";
      continue;
    }
    EXPECT_TRUE(thumbnail == EncodeOutput(*decoded, 40, 40, true, 90).Jpeg);
    TBitmap ours, theirs;
    DecodeJpegBytes(thumbnail, ours);
    DecodeJpegBytes(fromReference.Jpeg, theirs);
    ASSERT_EQ(ours.Width(), theirs.Width());
    ASSERT_EQ(ours.Height(), theirs.Height());
    EXPECT_LE(MeanDifference(ours, theirs), 3.0);
  }
}

}  // namespace picture_formats_interop_test

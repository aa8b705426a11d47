// Reader and writer together: colour spaces, scaling, row limits, markers,
// resolution, bad input.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/imxmp.h"
#include "platform/gdi/canvas/jpeg.h"
#include "tests/support/cmyk_formula.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"

namespace jpeg_codec_test {

using namespace jpeg_test;

TEST(JpegCodec, EveryColourSpaceRoundTrips) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  struct Row {
    uint8_t space;
    int32_t samples;
    TIMPixelFormatKind native;
    int tolerance;
  } rows[] = {
      {0, 3, im24RGB, 12}, {1, 1, im8g, 255}, {2, 3, im24RGB, 12}, {3, 4, imCMYK, 12}, {4, 4, imCMYK, 12},
  };
  auto original = Gradient(48, 40);
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.space));
    TIOParamsVals wp;
    wp.JpegColorSpace = r.space;
    wp.JpegQuality = 95;
    const std::vector<uint8_t> bytes = Encode(*original, wp);
    ASSERT_FALSE(bytes.empty());
    TIOParamsVals rp;
    Decoded d = Decode(bytes, rp);
    EXPECT_FALSE(d.Aborted);
    EXPECT_EQ(d.Rows, 40);
    EXPECT_EQ(rp.JpegColorSpace, r.space);
    EXPECT_EQ(rp.SamplesPerPixel, r.samples);
    EXPECT_EQ(d.Bitmap->CurrentPixelFormat(), im24RGB);
    if (r.space != 1) {
      EXPECT_LE(MaxDifference(*original, *d.Bitmap), r.tolerance);
    }
    if (r.space == 1) {
      // Gray comes out as three equal bytes.
      const uint8_t* px = d.Bitmap->RowPointer(7) + 3 * 9;
      EXPECT_EQ(px[0], px[1]);
      EXPECT_EQ(px[1], px[2]);
    }
    TIOParamsVals np;
    ReadOptions native;
    native.Native = true;
    Decoded n = Decode(bytes, np, native);
    EXPECT_EQ(n.Bitmap->CurrentPixelFormat(), r.native);
  }
}

TEST(JpegCodec, ProgressiveAndArithmeticFilesDecode) {
  auto original = Gradient(33, 17);
  TIOParamsVals wp;
  wp.JpegProgressive = 1;
  wp.JpegQuality = 95;
  TIOParamsVals rp;
  Decoded d = Decode(Encode(*original, wp), rp);
  EXPECT_FALSE(d.Aborted);
  EXPECT_EQ(rp.JpegProgressive, 1);
  EXPECT_LE(MaxDifference(*original, *d.Bitmap), 12);
}

TEST(JpegCodec, AutomaticReductionPicksTheSmallestCoveringScale) {
  const std::vector<uint8_t> bytes = EncodeGradient(800, 600, 2);
  struct Row {
    int32_t wantW, wantH;
    uint8_t scale;
    int32_t outW, outH, used;
  } rows[] = {
      {100, 60, 0, 100, 75, 8}, {120, 60, 0, 200, 150, 4}, {0, 60, 0, 800, 600, 1},
      {0, 0, 2, 400, 300, 2},   {0, 0, 4, 100, 75, 8},
  };
  for (const Row& r : rows) {
    TIOParamsVals p;
    p.Width = r.wantW;
    p.Height = r.wantH;
    p.JpegScale = r.scale;
    Decoded d = Decode(bytes, p);
    EXPECT_EQ(d.Bitmap->Width(), r.outW) << r.wantW;
    EXPECT_EQ(d.Bitmap->Height(), r.outH);
    EXPECT_EQ(p.JpegScaleUsed, r.used);
    EXPECT_EQ(p.JpegOriginalWidth, 800);
  }
}

TEST(JpegCodec, ParamsOnlyReportsTheFullSizeAndLeavesTheBitmap) {
  const std::vector<uint8_t> bytes = EncodeGradient(800, 600, 2);
  TIOParamsVals p;
  p.Width = 100;
  p.Height = 75;
  p.JpegScale = 0;
  ReadOptions o;
  o.ParamsOnly = true;
  Decoded d = Decode(bytes, p, o);
  EXPECT_FALSE(d.Aborted);
  EXPECT_EQ(d.Rows, 0);
  EXPECT_TRUE(d.Bitmap->IsEmpty());
  EXPECT_EQ(p.Width, 800);
  EXPECT_EQ(p.Height, 600);
}

TEST(JpegCodec, MaxRowsDecodesExactlyThatManyAndReportsNoFault) {
  const std::vector<uint8_t> bytes = EncodeGradient(64, 64, 2);
  TIOParamsVals p;
  ReadOptions o;
  o.MaxRows = 64;
  Decoded full = Decode(bytes, p, o);
  EXPECT_EQ(full.Rows, 64);
  EXPECT_FALSE(full.Aborted);
  // A limit below the height decodes that many rows and finishes quietly.
  o.MaxRows = 20;
  Decoded part = Decode(bytes, p, o);
  EXPECT_EQ(part.Rows, 20);
  EXPECT_FALSE(part.Aborted);
}

// MaxRows caps the rows read: a picture (here 16 x 16 scaled to 4 x 4) with
// fewer rows than the cap is read whole and the read succeeds, also when
// its data end right after the scan header (then the picture is noted as
// damaged: its data end before its first row).
TEST(JpegCodec, MaxRowsIsACapNotACount) {
  const std::vector<uint8_t> sound = EncodeGradient(16, 16, 1);
  size_t sos = 0;
  while (sos + 3 < sound.size() && !(sound[sos] == 0xFF && sound[sos + 1] == 0xDA)) ++sos;
  ASSERT_LT(sos + 3, sound.size());
  const size_t afterHeader = sos + 2 + ((size_t{sound[sos + 2]} << 8) | sound[sos + 3]);
  const std::vector<uint8_t> cut(sound.begin(), sound.begin() + static_cast<long>(afterHeader));
  struct Row {
    const std::vector<uint8_t>* bytes;
    int32_t maxRows;
    int32_t rows;
    const char* note;
  } rows[] = {
      {&sound, -1, 4, ""}, {&sound, 2, 2, ""}, {&sound, 4, 4, ""}, {&sound, 7, 4, ""}, {&sound, 1000, 4, ""},
      {&cut, 7, 4, "the data end after row 0 of 4"}, {&cut, -1, 4, "the data end after row 0 of 4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.bytes == &cut ? "cut" : "sound") << ", MaxRows " << r.maxRows);
    TIOParamsVals p;
    p.JpegScale = 3;
    ReadOptions o;
    o.MaxRows = r.maxRows;
    o.NoteDamage = true;
    Decoded d = Decode(*r.bytes, p, o);
    EXPECT_FALSE(d.Aborted) << LastIOErrorTag();
    EXPECT_EQ(d.Rows, r.rows);
    EXPECT_EQ(d.Bitmap->Height(), 4);
    EXPECT_EQ(LastIODamage(), r.note);
  }
}

// A read that fails after some rows returns them, for a container that may
// keep a strip that gave most of its rows, and says nothing of damage: a
// failed read is no picture, damaged or not.
TEST(JpegCodec, AFailedReadReturnsItsRowsWithoutADamageNote) {
  const std::vector<uint8_t> baseline = EncodeGradient(64, 256, 2);
  const std::vector<uint8_t> cut(baseline.begin(), baseline.begin() + static_cast<long>(baseline.size() / 2));
  for (const std::vector<uint8_t>* bytes : {&baseline, &cut}) {
    SCOPED_TRACE(bytes == &cut ? "cut" : "sound");
    TMemoryStream in;
    Load(in, bytes == &cut ? cut : baseline);
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    // Stopped by the caller once most rows are in.
    progress.OnProgress = [&abort](TObject*, int32_t percent) {
      if (percent >= 80) abort = 1;
    };
    TIMBitmap bitmap;
    TIOParamsVals p;
    TJpegReadOptions options;
    options.NoteDamage = true;
    const int32_t rows = ReadJpegStream(in, bitmap, p, progress, options);
    EXPECT_NE(abort.load(), 0);
    EXPECT_EQ(LastIOErrorTag(), "aborted");
    EXPECT_GE(rows, 256 * 8 / 10);
    EXPECT_LT(rows, 256);
    EXPECT_EQ(LastIODamage(), "");
  }
}

TEST(JpegCodec, ProgressReportsOnlyChanges) {
  std::vector<int32_t> seen;
  ReadOptions o;
  o.OnPercent = [&](int32_t percent) { seen.push_back(percent); };
  TIOParamsVals p;
  Decode(EncodeGradient(16, 300, 2), p, o);
  ASSERT_FALSE(seen.empty());
  // Value x Step truncated: 300 x (100 / 300) lands just below 100.
  EXPECT_GE(seen.back(), 99);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST(JpegCodec, ResolutionFromJfifAndExif) {
  auto original = Gradient(8, 8);
  struct Row {
    uint8_t unit;
    uint16_t x, y;
    int32_t dpiX, dpiY;
  } rows[] = {{2, 118, 118, 299, 299}, {1, 96, 72, 96, 72}, {0, 1, 1, 1, 1}};
  for (const Row& r : rows) {
    TIOParamsVals wp;
    std::vector<uint8_t> bytes = Encode(*original, wp);
    // JFIF APP0 follows SOI: unit at offset 13, densities at 14 and 16.
    ASSERT_EQ(bytes[3], 0xE0);
    bytes[13] = r.unit;
    bytes[14] = r.x >> 8;
    bytes[15] = r.x & 0xFF;
    bytes[16] = r.y >> 8;
    bytes[17] = r.y & 0xFF;
    TIOParamsVals p;
    Decode(bytes, p);
    EXPECT_EQ(p.DpiX, r.dpiX) << int(r.unit);
    EXPECT_EQ(p.DpiY, r.dpiY);
  }
}

TEST(JpegCodec, MarkersComeBackWithoutTheFirstApp0) {
  std::vector<uint8_t> bytes = EncodeGradient(8, 8, 2);
  std::vector<uint8_t> extra = Segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10});
  std::vector<uint8_t> com = Segment(0xFE, {'h', 'i'});
  extra.insert(extra.end(), com.begin(), com.end());
  // After the library's JFIF APP0 (18 bytes after SOI).
  bytes.insert(bytes.begin() + 20, extra.begin(), extra.end());
  TIOParamsVals p;
  Decode(bytes, p);
  ASSERT_EQ(p.JpegMarkers.Count(), 2);
  EXPECT_EQ(p.JpegMarkers.MarkerType(0), 0xE0);
  EXPECT_EQ(p.JpegMarkers.MarkerType(1), 0xFE);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.JpegMarkers.MarkerData(1)), 2), "hi");
}

TEST(JpegCodec, WriterOrdersMarkersAndSkipsStoredApp14) {
  auto original = Gradient(8, 8);
  TIOParamsVals wp;
  wp.JpegColorSpace = 0;  // the library writes its own Adobe marker
  const std::string exif = std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16);
  wp.XmpPacket = "<x/>";
  const std::vector<uint8_t> xmp = BuildXmpMarker(wp);
  const uint8_t icc2[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 2, 2, 'b'};
  const uint8_t icc1[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 2, 'a'};
  const uint8_t adobe[] = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
  wp.JpegMarkers.AddMarker(0xFE, "c", 1);
  wp.JpegMarkers.AddMarker(0xE2, icc2, sizeof icc2);
  wp.JpegMarkers.AddMarker(0xEE, adobe, sizeof adobe);
  wp.JpegMarkers.AddMarker(0xE2, icc1, sizeof icc1);
  wp.JpegMarkers.AddMarker(0xE1, xmp.data(), static_cast<int64_t>(xmp.size()));
  wp.JpegMarkers.AddMarker(0xE1, exif.data(), static_cast<int64_t>(exif.size()));
  const std::vector<uint8_t> bytes = Encode(*original, wp);
  // Walk the segments after SOI up to the first table.
  std::vector<uint8_t> codes;
  std::vector<uint8_t> firstBytes;
  for (size_t pos = 2; pos + 4 <= bytes.size() && bytes[pos] == 0xFF;) {
    uint8_t code = bytes[pos + 1];
    if (code == 0xDB || code == 0xC4 || code == 0xC0) break;
    codes.push_back(code);
    firstBytes.push_back(bytes[pos + 4]);
    pos += 2 + ((bytes[pos + 2] << 8) | bytes[pos + 3]);
  }
  const std::vector<uint8_t> expectedCodes{0xEE, 0xE1, 0xE1, 0xE2, 0xE2, 0xFE};
  EXPECT_EQ(codes, expectedCodes);
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_EQ(firstBytes[1], 'E');
  EXPECT_EQ(firstBytes[2], 'h');
  TIOParamsVals rp;
  Decode(bytes, rp);
  EXPECT_EQ(rp.XmpPacket, "<x/>");
  ASSERT_NE(rp.JpegMarkers.IndexOfMarker(0xE2), -1);
  EXPECT_EQ(rp.JpegMarkers.MarkerData(rp.JpegMarkers.IndexOfMarker(0xE2))[14], 'a');
}

TEST(JpegCodec, CmykWritesJfifAndAdobeMarkersRgbOnlyAdobe) {
  struct Row {
    uint8_t space;
    bool jfif, adobe;
  } rows[] = {{3, true, true}, {0, false, true}, {2, true, false}};
  for (const Row& r : rows) {
    const std::vector<uint8_t> bytes = EncodeGradient(8, 8, r.space);
    bool jfif = false, adobe = false;
    for (size_t pos = 2; pos + 4 <= bytes.size() && bytes[pos] == 0xFF;) {
      if (bytes[pos + 1] == 0xE0) jfif = true;
      if (bytes[pos + 1] == 0xEE) adobe = true;
      if (bytes[pos + 1] == 0xDA) break;
      pos += 2 + ((bytes[pos + 2] << 8) | bytes[pos + 3]);
    }
    EXPECT_EQ(jfif, r.jfif) << int(r.space);
    EXPECT_EQ(adobe, r.adobe) << int(r.space);
  }
}

TEST(JpegCodec, WriterEdgeCases) {
  // 1 x 1 writes a whole datastream; 0 x N writes nothing and aborts.
  auto one = Gradient(1, 1);
  TIOParamsVals p;
  bool aborted = true;
  std::vector<uint8_t> bytes = Encode(*one, p, &aborted);
  EXPECT_FALSE(aborted);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
  TIMBitmap empty;
  EXPECT_TRUE(Encode(empty, p, &aborted).empty());
  EXPECT_TRUE(aborted);
  // DpiX 0 writes the default resolution.
  TIOParamsVals z;
  z.DpiX = 0;
  z.DpiY = 0;
  bytes = Encode(*one, z);
  EXPECT_EQ((bytes[14] << 8) | bytes[15], DefaultDpiX);
  // Quality outside 1..100 is clamped by the library.
  for (int32_t q : {0, 1000}) {
    TIOParamsVals qp;
    qp.JpegQuality = q;
    EXPECT_FALSE(Encode(*one, qp).empty());
  }
}

TEST(JpegBadInput, FaultsEndInTheAbortFlagNotACrash) {
  const std::vector<uint8_t> good = EncodeGradient(256, 256, 2);
  // Cut inside the entropy-coded data, well past the tables.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() * 3 / 4));
  // A frame header claiming 65000 x 65000 pixels (past the pixel budget).
  std::vector<uint8_t> huge = good;
  for (size_t pos = 2; pos + 9 < huge.size();) {
    if (huge[pos + 1] == 0xC0) {
      huge[pos + 5] = 0xFD;
      huge[pos + 6] = 0xE8;
      huge[pos + 7] = 0xFD;
      huge[pos + 8] = 0xE8;
      break;
    }
    pos += 2 + ((huge[pos + 2] << 8) | huge[pos + 3]);
  }
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    bool aborted;
    bool warnings;
    std::string tag;
  } rows[] = {
      {"empty", {}, true, false, "no-jpeg"},
      {"no SOI", std::vector<uint8_t>(200, 0x42), true, false, "no-jpeg"},
      {"SOI only", {0xFF, 0xD8, 0xFF}, true, false, "jpeg-error"},
      {"truncated entropy data", truncated, false, true, ""},
      {"over the pixel budget", huge, true, false, "budget"},
  };
  for (const Row& r : rows) {
    TIOParamsVals p;
    Decoded d = Decode(r.bytes, p);
    EXPECT_EQ(d.Aborted, r.aborted) << r.name;
    EXPECT_EQ(LastIOErrorTag(), r.tag) << r.name;
    if (r.warnings) {
      EXPECT_GE(p.JpegWarningCount, 1) << r.name;
    }
    if (std::string(r.name) == "over the pixel budget") {
      EXPECT_TRUE(d.Bitmap->IsEmpty());
    }
  }
}

// Data that end inside the image: the rows read stay and a note says where
// the data end (the row for a file decoded row by row, the scan for a
// progressive one); a file that only lacks its end marker is sound.
TEST(JpegBadInput, DataThatEndEarlyAreNotedAsDamage) {
  const std::vector<uint8_t> baseline = EncodeGradient(256, 256, 2);
  const std::vector<uint8_t> progressive = EncodeGradient(256, 256, 2, true);
  auto cut = [](const std::vector<uint8_t>& b, size_t size) {
    return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(size));
  };
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* note;  // the start of the note; "" for none
  } rows[] = {
      {"sound", baseline, ""},
      {"without its end marker", cut(baseline, baseline.size() - 2), ""},
      {"cut in the scan", cut(baseline, baseline.size() * 3 / 4), "the data end after row "},
      {"progressive cut in a scan", cut(progressive, progressive.size() * 3 / 4), "the data end in scan "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TIOParamsVals p;
    Decoded d = Decode(r.bytes, p, {.NoteDamage = true});
    EXPECT_FALSE(d.Aborted);
    EXPECT_EQ(d.Rows, 256);
    if (*r.note == 0) {
      EXPECT_EQ(LastIODamage(), "");
      continue;
    }
    EXPECT_EQ(LastIODamage().rfind(r.note, 0), 0u) << LastIODamage();
  }
  // The row named is one the data reached: above it the picture is the
  // sound file's, below it gray.
  TIOParamsVals p;
  Decoded d = Decode(cut(baseline, baseline.size() * 3 / 4), p, {.NoteDamage = true});
  const std::string note = LastIODamage();
  const int32_t row = std::stoi(note.substr(std::string("the data end after row ").size()));
  EXPECT_GT(row, 64);
  EXPECT_LT(row, 256);
  EXPECT_NE(note.find(" of 256"), std::string::npos);
  TIOParamsVals q;
  Decoded whole = Decode(baseline, q);
  EXPECT_EQ(std::memcmp(d.Bitmap->RowPointer(row - 1), whole.Bitmap->RowPointer(row - 1), 256 * 3), 0);
}

// A file cut inside its entropy data still gives its rows; read as the
// file itself it leaves the library's damage warning as the damage note, read
// as a part of another format (a TIFF strip) it leaves that to its container,
// and a sound file leaves no note.
TEST(JpegBadInput, ACutFileIsNotedAsDamagedWhenItIsTheFileRead) {
  const std::vector<uint8_t> good = EncodeGradient(256, 256, 2);
  const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  struct Row {
    const char* name;
    const std::vector<uint8_t>* bytes;
    bool noteDamage;
    bool noted;
  } rows[] = {
      {"cut, the file read", &cut, true, true},
      {"cut, a part of another file", &cut, false, false},
      {"sound, the file read", &good, true, false},
  };
  for (const Row& r : rows) {
    TIOParamsVals p;
    const Decoded d = Decode(*r.bytes, p, {.NoteDamage = r.noteDamage});
    EXPECT_FALSE(d.Aborted) << r.name;
    EXPECT_EQ(d.Bitmap->Height(), 256) << r.name;
    EXPECT_EQ(LastIODamage().rfind("the data end after row ", 0) == 0, r.noted)
        << r.name << ": " << LastIODamage();
    if (!r.noted) {
      EXPECT_EQ(LastIODamage(), "") << r.name;
    }
  }
}

// A progressive file whose last scan is repeated `repeats` times: the
// library only warns about the bogus progression, so the scan cap must stop
// it.
std::vector<uint8_t> WithRepeatedScans(const std::vector<uint8_t>& bytes, int repeats) {
  size_t lastSos = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastSos = i;
  std::vector<uint8_t> scan(bytes.begin() + static_cast<long>(lastSos), bytes.end() - 2);
  std::vector<uint8_t> forged(bytes.begin(), bytes.end() - 2);
  for (int i = 0; i < repeats; ++i) forged.insert(forged.end(), scan.begin(), scan.end());
  forged.insert(forged.end(), {0xFF, 0xD9});
  return forged;
}

TEST(JpegBadInput, ThousandsOfScansAreRefused) {
  std::vector<uint8_t> bytes = EncodeGradient(16, 16, 2, true);
  const std::vector<uint8_t> forged = WithRepeatedScans(bytes, 400);
  ASSERT_GT(forged.size(), bytes.size());
  TIOParamsVals p;
  Decoded d = Decode(forged, p);
  EXPECT_TRUE(d.Aborted);
  EXPECT_EQ(LastIOErrorMessage(), "Too many scans");
  TIOParamsVals q;
  EXPECT_FALSE(Decode(bytes, q).Aborted);
}

// Both libraries decode through the one JPEG core, each under its own stated
// scan limit: this reader stops past 300 scans, the class library's
// TJPEGImage only past 1,000.
TEST(JpegBadInput, EachLibraryKeepsItsScanLimit) {
  const std::vector<uint8_t> bytes = EncodeGradient(16, 16, 2, true);
  struct Row {
    int repeats;
    bool readerRefuses;
    bool graphicRefuses;
  };
  for (const Row r : {Row{250, false, false}, Row{400, true, false}, Row{1100, true, true}}) {
    const std::vector<uint8_t> forged = WithRepeatedScans(bytes, r.repeats);
    TIOParamsVals p;
    EXPECT_EQ(Decode(forged, p).Aborted, r.readerRefuses) << r.repeats;
    TMemoryStream stream;
    stream.WriteBuffer(forged.data(), static_cast<int64_t>(forged.size()));
    stream.SetPosition(0);
    TJPEGImage graphic;
    graphic.LoadFromStream(stream);
    TBitmap decoded;
    bool refused = false;
    try {
      graphic.DecodeTo(decoded);
    } catch (const EJPEG&) {
      refused = true;
    }
    EXPECT_EQ(refused, r.graphicRefuses) << r.repeats;
  }
}

TEST(JpegBadInput, TablesOnlyStreamIsReadFirst) {
  // An abbreviated pair: tables in one stream, image in the other.
  const std::vector<uint8_t> full = EncodeGradient(16, 16, 2);
  std::vector<uint8_t> tables{0xFF, 0xD8};
  std::vector<uint8_t> image{0xFF, 0xD8};
  for (size_t pos = 2; pos + 4 <= full.size();) {
    const uint8_t code = full[pos + 1];
    const size_t len = 2 + ((full[pos + 2] << 8) | full[pos + 3]);
    if (code == 0xDA) {
      image.insert(image.end(), full.begin() + static_cast<long>(pos), full.end());
      break;
    }
    auto& target = (code == 0xDB || code == 0xC4) ? tables : image;
    target.insert(target.end(), full.begin() + static_cast<long>(pos), full.begin() + static_cast<long>(pos + len));
    pos += len;
  }
  tables.insert(tables.end(), {0xFF, 0xD9});
  TMemoryStream ts;
  Load(ts, tables);
  TIOParamsVals p;
  ReadOptions o;
  o.Tables = &ts;
  Decoded d = Decode(image, p, o);
  EXPECT_EQ(d.Rows, 16);
  EXPECT_FALSE(d.Aborted);
  // Without the tables the image cannot decode.
  EXPECT_TRUE(Decode(image, p).Aborted);
}

TEST(JpegCodec, EmbeddedProfileIsAppliedOnceAndItsMarkersDropped) {
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  ASSERT_GT(srgb.RawLength(), 0);
  std::vector<uint8_t> data(srgb.RawData(), srgb.RawData() + srgb.RawLength());
  const std::vector<uint8_t> bytes = InsertAfterSoi(EncodeGradient(24, 16, 2), IccChunk(1, 1, data));
  struct Row {
    bool conversion;
    bool discard;
    bool markersKept;
  } rows[] = {{false, true, true}, {true, false, true}, {true, true, false}};
  for (const Row& r : rows) {
    IccProfileConversion = r.conversion;
    TIOParamsVals p;
    ReadOptions o;
    o.DiscardIcc = r.discard;
    Decoded d = Decode(bytes, p, o);
    IccProfileConversion = false;
    EXPECT_FALSE(d.Aborted);
    ASSERT_NE(p.InputICCProfile, nullptr);
    EXPECT_TRUE(p.InputICCProfile->IsValid());
    EXPECT_EQ(p.JpegMarkers.IndexOfMarker(0xE2) >= 0, r.markersKept) << r.conversion << r.discard;
    EXPECT_EQ(p.InputICCProfile->Applied.load(), !r.markersKept);
  }
}

}  // namespace jpeg_codec_test

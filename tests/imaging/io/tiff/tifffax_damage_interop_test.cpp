// Damaged fax files against libtiff: pages of text that libtiff's tools
// (tiffcp, fax2tiff) and Pillow (Modified Huffman) code in every CCITT
// scheme, bit order and strip layout, with six bytes overwritten or a strip's
// byte count cut. For every such file libtiff complains about, the reader
// notes the damage, at the row where libtiff first complains or before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"
#include "tests/imaging/io/tiff/tiff_interop_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/support/temp_folder.h"

namespace tifffax_damage_interop_test {

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A Python with Pillow, which writes Modified Huffman (Compression 2)
// through libtiff; none of libtiff's own tools starts that scheme.
std::string PythonWithPillow() {
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import PIL.Image' > /dev/null 2>&1").c_str()) == 0) return python;
  return "";
}

// The strips of a file's first directory: where their offsets and byte
// counts lie, so that a count can be changed in place.
struct StripLayout {
  bool little = true;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowsPerStrip = 0;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> counts;
  size_t countsAt = 0;  // file position of the first byte count
  int countSize = 4;    // 2 (SHORT) or 4 (LONG)

  uint32_t Get(const std::vector<uint8_t>& b, size_t at, int n) const {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t{b[at + (little ? i : n - 1 - i)]} << (8 * i);
    return v;
  }
  void Set(std::vector<uint8_t>& b, size_t at, int n, uint32_t v) const {
    for (int i = 0; i < n; ++i) b[at + (little ? i : n - 1 - i)] = static_cast<uint8_t>(v >> (8 * i));
  }
  void SetCount(std::vector<uint8_t>& b, size_t strip, uint32_t v) const {
    Set(b, countsAt + strip * static_cast<size_t>(countSize), countSize, v);
  }
  uint64_t DataBytes() const {
    uint64_t n = 0;
    for (uint32_t c : counts) n += c;
    return n;
  }
};

bool ReadLayout(const std::vector<uint8_t>& b, StripLayout& l) {
  if (b.size() < 8) return false;
  l.little = b[0] == 'I';
  const uint32_t ifd = l.Get(b, 4, 4);
  if (ifd + 2 > b.size()) return false;
  const uint32_t n = l.Get(b, ifd, 2);
  for (uint32_t e = 0; e < n && ifd + 2 + 12 * (e + 1) <= b.size(); ++e) {
    const size_t at = ifd + 2 + 12 * e;
    const uint32_t tag = l.Get(b, at, 2);
    const uint32_t type = l.Get(b, at + 2, 2);
    const uint32_t count = l.Get(b, at + 4, 4);
    if (tag != 256 && tag != 257 && tag != 273 && tag != 278 && tag != 279) continue;
    const int size = type == 3 ? 2 : 4;  // SHORT or LONG
    const size_t values = uint64_t{count} * size <= 4 ? at + 8 : l.Get(b, at + 8, 4);
    if (values + uint64_t{count} * size > b.size()) return false;
    auto value = [&](uint32_t i) { return l.Get(b, values + i * static_cast<size_t>(size), size); };
    if (tag == 256) l.width = value(0);
    if (tag == 257) l.height = value(0);
    if (tag == 278) l.rowsPerStrip = value(0);
    if (tag == 273)
      for (uint32_t i = 0; i < count; ++i) l.offsets.push_back(value(i));
    if (tag == 279) {
      for (uint32_t i = 0; i < count; ++i) l.counts.push_back(value(i));
      l.countsAt = values;
      l.countSize = size;
    }
  }
  if (l.rowsPerStrip == 0 || l.rowsPerStrip > l.height) l.rowsPerStrip = l.height;
  return !l.offsets.empty() && l.offsets.size() == l.counts.size();
}

// How a file is damaged: six bytes set to 0xFF, to 0x00 or to seeded
// random values, or the byte count of a strip cut, at Percent of the
// strips' data taken as one run of bytes.
enum class Harm { Ones, Zeros, Random, Cut };
const char* HarmName(Harm h) {
  switch (h) {
    case Harm::Ones: return "FF";
    case Harm::Zeros: return "00";
    case Harm::Random: return "random";
    case Harm::Cut: return "cut";
  }
  return "";
}

bool Damage(std::vector<uint8_t>& b, const StripLayout& l, Harm harm, double percent, uint32_t seed) {
  uint64_t at = static_cast<uint64_t>(static_cast<double>(l.DataBytes()) * percent / 100.0);
  for (size_t s = 0; s < l.counts.size(); ++s) {
    if (at >= l.counts[s]) {
      at -= l.counts[s];
      continue;
    }
    if (harm == Harm::Cut) {
      l.SetCount(b, s, static_cast<uint32_t>(at));
      return true;
    }
    if (l.counts[s] < 6) return false;
    const uint64_t start = l.offsets[s] + std::min<uint64_t>(at, l.counts[s] - 6);
    uint32_t r = seed * 2654435761u + 12345u;
    for (uint64_t i = start; i < start + 6 && i < b.size(); ++i) {
      r = r * 1103515245u + 12345u;
      b[i] = harm == Harm::Ones ? 0xFF : harm == Harm::Zeros ? 0x00 : static_cast<uint8_t>(r >> 16);
    }
    return true;
  }
  return false;
}

// libtiff's first complaint about a file's data, as the row of the picture
// it names (libtiff counts lines from 0 within each strip).
struct Complaint {
  bool made = false;
  int64_t row = -1;
  std::string text;
};

Complaint LibtiffComplaint(const std::string& file, uint32_t rowsPerStrip) {
  Complaint c;
  c.text = ErrorText("tiffinfo -D " + file);
  static const std::regex line(R"([A-Z][A-Za-z ]+ at line ([0-9]+) of (strip|tile) ([0-9]+))");
  std::smatch m;
  if (std::regex_search(c.text, m, line)) {
    c.made = true;
    c.row = std::stoll(m[3]) * rowsPerStrip + std::stoll(m[1]);
    c.text = m[0];
  } else if (c.text.find("rror") != std::string::npos || c.text.find("arning") != std::string::npos) {
    c.made = true;  // a complaint without a line: the note may name any row
  }
  return c;
}

struct OurRead {
  bool ok = false;
  std::string damageTag;
  int64_t row = -1;  // the row the damage note names
  TIMBitmap bitmap;
};

void ReadOurs(const std::string& path, OurRead& r) {
  TMemoryStream s;
  s.LoadFromFile(path);
  s.SetPosition(0);
  TIOParamsVals params;
  params.IsNativePixelFormat = 0;
  TiffReadBack back = ReadTiffBack(s, params, &r.bitmap);
  r.ok = back.ok;
  r.damageTag = LastIODamageTag();
  const std::vector<int64_t>& numbers = LastIODamageNumbers();
  if (r.damageTag == "bad-fax-data" && !numbers.empty()) r.row = numbers[0];
}

// Pixels of the bitmap that differ from the page, and the first row with one.
struct Difference {
  int64_t pixels = 0;
  int64_t firstRow = -1;
};

Difference Compare(TIMBitmap& b, const Pnm& page) {
  Difference d;
  if (b.Width() != page.width || b.Height() != page.height) return {int64_t{page.width} * page.height, 0};
  for (int32_t y = 0; y < page.height; ++y)
    for (int32_t x = 0; x < page.width; ++x)
      if ((b.GetPixelAsRGB(x, y).Red < 128) != (page.At(x, y, 0) < 128)) {
        ++d.pixels;
        if (d.firstRow < 0) d.firstRow = y;
      }
  return d;
}

// One coded file: its name and the command that makes it from page.tif
// (or, for fax2tiff, from the raw stream page.g3) into the file named last.
struct Maker {
  std::string name;
  std::string command;
};

std::vector<Maker> Makers(const TempFolder& dir) {
  const std::string page = dir / "page.tif";
  const std::string mh = dir / "page-mh.tif";
  const std::string raw = "-M -X " + TempFolder::ReadText(dir / "width") + " " + (dir / "page.g3");
  return {
      {"g3", "tiffcp -r 100000 -c g3 " + page},
      {"g3 lsb", "tiffcp -r 100000 -f lsb2msb -c g3 " + page},
      {"g3 fill", "tiffcp -r 100000 -c g3:fill " + page},
      {"g3 strips of 50", "tiffcp -r 50 -c g3 " + page},
      {"g3 2d", "tiffcp -r 100000 -c g3:2d " + page},
      {"g3 2d lsb", "tiffcp -r 100000 -f lsb2msb -c g3:2d " + page},
      {"g3 2d fill", "tiffcp -r 100000 -c g3:2d:fill " + page},
      {"g3 2d strips of 50", "tiffcp -r 50 -c g3:2d " + page},
      {"g4", "tiffcp -r 100000 -c g4 " + page},
      {"g4 lsb", "tiffcp -r 100000 -f lsb2msb -c g4 " + page},
      {"g4 big-endian", "tiffcp -r 100000 -B -c g4 " + page},
      {"g4 strips of 50", "tiffcp -r 50 -c g4 " + page},
      {"g4 lsb strips of 50", "tiffcp -r 50 -f lsb2msb -c g4 " + page},
      {"fax2tiff g3 1d", "fax2tiff -5 " + raw + " -o"},
      {"fax2tiff g3 2d", "fax2tiff -6 " + raw + " -o"},
      {"fax2tiff g4", "fax2tiff -8 " + raw + " -o"},
      {"mh", "tiffcp -r 100000 " + mh},
      {"mh lsb strips of 50", "tiffcp -r 50 -f lsb2msb " + mh},
  };
}

// Writes the page as page.pbm, page.tif, page-mh.tif (through Pillow) and
// the raw one-dimensional G3 stream page.g3 that fax2tiff reads.
bool PreparePage(const TempFolder& dir, const std::string& pbm, const std::string& python) {
  Pnm page;
  if (!RunTool("pnmtotiff " + pbm + " > " + (dir / "page.tif"))) return false;
  if (!ReadPnm(pbm, page)) return false;
  TempFolder::WriteText(dir / "width", std::to_string(page.width));
  if (!RunTool(python + " -c \"import PIL.Image,sys; PIL.Image.open(sys.argv[1]).save(sys.argv[2], "
                        "compression='tiff_ccitt')\" " +
               pbm + " " + (dir / "page-mh.tif")))
    return false;
  if (!RunTool("tiffcp -r 100000 -c g3 " + (dir / "page.tif") + " " + (dir / "g3.tif"))) return false;
  const std::vector<uint8_t> g3 = FileBytes(dir / "g3.tif");
  StripLayout l;
  if (!ReadLayout(g3, l) || l.offsets.size() != 1) return false;
  WriteBytes(dir / "page.g3",
             std::vector<uint8_t>(g3.begin() + l.offsets[0], g3.begin() + l.offsets[0] + l.counts[0]));
  return true;
}

// Lines of text as pbmtext sets them, enlarged to `scale`, then cut or
// padded white to width x height (0: as set).
bool TextPage(const TempFolder& dir, const std::string& pbm, const std::string& text, int scale, bool rotate,
              int32_t width, int32_t height) {
  TempFolder::WriteText(dir / "text", text);
  std::string command = "pbmtext < " + (dir / "text");
  if (scale > 1) command += " | pnmenlarge " + std::to_string(scale);
  if (rotate) command += " | pamflip -r90";
  if (width > 0) command += " | pamcut -left 0 -top 0 -width " + std::to_string(width) + " -height " +
                            std::to_string(height) + " -pad";
  return RunTool(command + " > " + pbm);
}

const char* kText =
    "CCITT Group 3 and Group 4 pages of text, coded by libtiff.\n"
    "The quick brown fox jumps over the lazy dog 0123456789.\n"
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS!  (a) [b] {c} <d>\n"
    "Sphinx of black quartz, judge my vow; 12:34 56/78 90%\n"
    "How vexingly quick daft zebras jump: ~ ^ _ | @ # $ & *\n"
    "Five or six big jet planes zoomed quickly by the tower.\n"
    "The end of the page, with a row of dots ..............\n";

// One damaged file checked: libtiff's complaint and what the reader made.
struct Outcome {
  std::string what;
  Complaint libtiff;
  bool ok = false;
  bool noted = false;
  int64_t row = -1;
  Difference wrong;
};

// Makes each maker's file from the page, damages it in every way at every
// percentage, and checks each against libtiff. Returns the outcomes.
std::vector<Outcome> CheckDamagedFiles(const TempFolder& dir, const std::vector<Maker>& makers,
                                       const std::vector<double>& percents, uint32_t seeds) {
  std::vector<Outcome> outcomes;
  uint32_t makerIndex = 0;
  for (const Maker& m : makers) {
    ++makerIndex;
    SCOPED_TRACE(m.name);
    const std::string file = dir / "f.tif";
    std::remove(file.c_str());
    if (!RunTool(m.command + " " + file)) continue;
    const std::vector<uint8_t> sound = FileBytes(file);
    StripLayout layout;
    EXPECT_TRUE(ReadLayout(sound, layout));
    // The page as libtiff reads the sound file (fax2tiff's files say 0 is
    // white where the page said black).
    Pnm page;
    if (!RunTool("tifftopnm " + file + " > " + (dir / "sound.pbm")) || !ReadPnm(dir / "sound.pbm", page)) continue;
    {
      OurRead ours;
      ReadOurs(file, ours);
      EXPECT_TRUE(ours.ok);
      EXPECT_EQ(ours.damageTag, "") << "the sound file";
      EXPECT_EQ(Compare(ours.bitmap, page).pixels, 0) << "the sound file";
    }
    for (const Harm harm : {Harm::Ones, Harm::Zeros, Harm::Random, Harm::Cut})
      for (const double percent : percents)
        for (uint32_t seed = 0; seed < (harm == Harm::Random ? seeds : 1); ++seed) {
          std::vector<uint8_t> bytes = sound;
          if (!Damage(bytes, layout, harm, percent, makerIndex * 7919 + static_cast<uint32_t>(percent * 10) + seed))
            continue;
          const std::string bad = dir / "bad.tif";
          WriteBytes(bad, bytes);
          Outcome o;
          o.what = m.name + ", " + HarmName(harm) + " at " + std::to_string(percent).substr(0, 4) + " %" +
                   (seeds > 1 && harm == Harm::Random ? " seed " + std::to_string(seed) : "");
          o.libtiff = LibtiffComplaint(bad, layout.rowsPerStrip);
          OurRead ours;
          ReadOurs(bad, ours);
          o.ok = ours.ok;
          o.noted = !ours.ok || !ours.damageTag.empty();
          o.row = ours.row;
          if (ours.ok) o.wrong = Compare(ours.bitmap, page);
          outcomes.push_back(o);
        }
  }
  return outcomes;
}

// Whether an outcome keeps the rule: where libtiff complains, the picture is
// refused or its damage is noted, at libtiff's row or before it.
bool KeepsTheRule(const Outcome& o) {
  if (!o.libtiff.made) return true;
  if (!o.ok) return true;
  if (!o.noted) return false;
  return o.libtiff.row < 0 || (o.row >= 0 && o.row <= o.libtiff.row);
}

std::string Describe(const Outcome& o) {
  return o.what + ": libtiff \"" + o.libtiff.text + "\" (row " + std::to_string(o.libtiff.row) + "), ours " +
         (o.ok ? (o.noted ? "noted at row " + std::to_string(o.row) : std::string("not noted")) : "refused") +
         ", " + std::to_string(o.wrong.pixels) + " pixels wrong from row " + std::to_string(o.wrong.firstRow);
}

class InteropFaxDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartupImagingModel(); }
  void SetUp() override {
    python_ = PythonWithPillow();
    if (python_.empty()) FAIL() << "Python with Pillow is missing: run scripts/install-deps.sh (python3-pil)";
  }
  std::string python_;
};

// A page of text in every scheme, bit order and strip layout; six bytes set
// to FF, 00 or random values at 30, 55 and 80 % of the data, or the data cut
// there.
TEST_F(InteropFaxDamage, DamageLibtiffComplainsAboutIsNotedNoLaterThanLibtiffsRow) {
  REQUIRE_TOOLS("tiffcp", "tiffinfo", "tifftopnm", "fax2tiff", "pnmtotiff", "pbmtext", "pnmenlarge", "pamcut");
  TempFolder dir;
  ASSERT_TRUE(TextPage(dir, dir / "page.pbm", kText, 2, false, 0, 0));
  ASSERT_TRUE(PreparePage(dir, dir / "page.pbm", python_));
  const std::vector<Outcome> outcomes = CheckDamagedFiles(dir, Makers(dir), {30, 55, 80}, 1);
  int complained = 0, sameRow = 0;
  for (const Outcome& o : outcomes) {
    complained += o.libtiff.made;
    sameRow += o.libtiff.made && o.ok && o.row == o.libtiff.row;
    EXPECT_TRUE(KeepsTheRule(o)) << Describe(o);
  }
  // Most of the damage is of a kind libtiff meets.
  EXPECT_GT(complained, static_cast<int>(outcomes.size()) / 2);
  std::printf("%zu damaged files, %d that libtiff complains about, %d noted at libtiff's row, the others before it\n",
              outcomes.size(), complained, sameRow);
}

// A narrow, tall G4 picture (88 x 590, a column of text) damaged in every
// way at every half per cent of a stretch of its data where libtiff's first
// complaint is around line 341.
TEST_F(InteropFaxDamage, ANarrowG4PictureDamagedInItsLowerHalfIsNoted) {
  REQUIRE_TOOLS("tiffcp", "tiffinfo", "tifftopnm", "pnmtotiff", "pbmtext", "pamflip", "pamcut");
  TempFolder dir;
  ASSERT_TRUE(TextPage(dir, dir / "page.pbm", kText, 1, true, 88, 590));
  ASSERT_TRUE(PreparePage(dir, dir / "page.pbm", python_));
  std::vector<double> percents;
  for (double p = 76; p <= 86; p += 0.5) percents.push_back(p);
  const std::vector<Outcome> outcomes = CheckDamagedFiles(dir, {{"g4", "tiffcp -r 1000 -c g4 " + (dir / "page.tif")}},
                                                          percents, 1);
  int nearLine341 = 0;
  for (const Outcome& o : outcomes) {
    EXPECT_TRUE(KeepsTheRule(o)) << Describe(o);
    nearLine341 += o.libtiff.row >= 330 && o.libtiff.row <= 350;
  }
  EXPECT_GT(nearLine341, 5);
}

// The check over a larger set of damaged files, with a table of each file's
// note row against libtiff's first complaint; run by hand:
//   build/tests/test_imaging_io --gtest_also_run_disabled_tests --gtest_filter='*PeerStyle*'
// It prints a line for each file and a summary of the kinds of outcome.
TEST_F(InteropFaxDamage, DISABLED_PeerStyleCheckOverManyDamagedFiles) {
  REQUIRE_TOOLS("tiffcp", "tiffinfo", "tifftopnm", "fax2tiff", "pnmtotiff", "pbmtext", "pnmenlarge", "pamflip",
                "pamcut");
  std::vector<double> percents;
  for (double p = 3; p < 100; p += 4) percents.push_back(p);
  std::map<std::string, int> summary;
  int files = 0, failures = 0;
  for (int pageKind = 0; pageKind < 3; ++pageKind) {
    TempFolder dir;
    const bool narrow = pageKind == 2;
    ASSERT_TRUE(TextPage(dir, dir / "page.pbm", kText, pageKind == 0 ? 2 : 1, narrow, narrow ? 88 : 0, narrow ? 590 : 0));
    ASSERT_TRUE(PreparePage(dir, dir / "page.pbm", python_));
    for (const Outcome& o : CheckDamagedFiles(dir, Makers(dir), percents, 4)) {
      ++files;
      std::string kind;
      if (!o.libtiff.made) {
        if (!o.ok) {
          kind = "libtiff silent, ours refused";
        } else if (o.noted) {
          kind = "libtiff silent, ours noted";
        } else {
          kind = o.wrong.pixels > 0 ? "libtiff silent, ours silent, pixels wrong"
                                    : "libtiff silent, ours silent, pixels right";
        }
      } else if (!o.ok) {
        kind = "libtiff complains, ours refused";
      } else if (!o.noted) {
        kind = "libtiff complains, ours NOT NOTED";
      } else if (o.libtiff.row >= 0 && o.row == o.libtiff.row) {
        kind = "libtiff complains, ours at the same row";
      } else if (o.libtiff.row < 0 || o.row < o.libtiff.row) {
        kind = "libtiff complains, ours at an earlier row";
      } else {
        kind = "libtiff complains, ours LATER";
      }
      ++summary[kind];
      if (!KeepsTheRule(o)) {
        ++failures;
        ADD_FAILURE() << Describe(o);
      }
      std::printf("%-4d %s\n", files, Describe(o).c_str());
    }
  }
  std::printf("\n%d damaged files:\n", files);
  for (const auto& [kind, count] : summary) std::printf("  %5d  %s\n", count, kind.c_str());
  EXPECT_EQ(failures, 0);
}

}  // namespace

}  // namespace tifffax_damage_interop_test

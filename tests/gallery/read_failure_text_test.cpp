// The German wording of the decoders' failures: one table keyed by the
// reader's tag holds a row for every tag a reader can raise (found in the
// readers' sources), each wording names only the numbers it is given, and a
// failure reaches the user worded from its tag and numbers, never in the
// decoder's own words unless no tag covers it.
#include "gallery/ReadFailureText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "gallery/GermanMessages.h"
#include "gallery/PictureReaders.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/gdi/canvas/readfailure.h"

namespace read_failure_text_test {

namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(QRCL_TEST_DATA).parent_path().parent_path(); }

std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every tag the imaging library's readers raise, with a file that raises
// it: the string literals of the statements that fail a read or note
// damage (FailRead, EIOReadFailure, NoteDamagedData, and the JPEG reader's
// failTag), and the toolkit's own tag constants.
std::map<std::string, std::string> ReaderTags() {
  std::map<std::string, std::string> tags;
  const std::regex statement(R"re((FailRead\(|EIOReadFailure\(|NoteDamagedData\(|failTag\s*=)([^;]*);)re");
  const std::regex literal(R"re("([a-z0-9]+(?:-[a-z0-9]+)*)")re");
  const std::regex constant(R"re(kIOTag\w+\s*=\s*"([a-z0-9-]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / "imaging/io")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = ReadSource(entry.path());
    const std::string file = fs::relative(entry.path(), SourceRoot()).generic_string();
    for (std::sregex_iterator s(text.begin(), text.end(), statement), end; s != end; ++s) {
      const std::string body = (*s)[2];
      for (std::sregex_iterator l(body.begin(), body.end(), literal); l != end; ++l) tags.emplace((*l)[1], file);
    }
    for (std::sregex_iterator c(text.begin(), text.end(), constant), end; c != end; ++c) tags.emplace((*c)[1], file);
  }
  return tags;
}

TEST(ReadFailureText, EveryTagTheReadersRaiseHasARow) {
  std::set<std::string> rows;
  for (const TReadFailureRow& row : ReadFailureRows()) EXPECT_TRUE(rows.insert(row.Tag).second) << "twice: " << row.Tag;
  const std::map<std::string, std::string> tags = ReaderTags();
  // The scan finds the readers (a scan that finds nothing proves nothing).
  EXPECT_GT(tags.size(), 50u);
  EXPECT_EQ(tags.count("truncated"), 1u);
  EXPECT_EQ(tags.count("no-image"), 1u);
  for (const auto& [tag, file] : tags) EXPECT_EQ(rows.count(tag), 1u) << "no German row for \"" << tag << "\" (" << file << ")";
  for (const char* tag : kGraphicReadTags) EXPECT_EQ(rows.count(tag), 1u) << "no German row for \"" << tag << "\"";
}

// A wording for k numbers names only numbers 1 to k, and no placeholder
// other than the format and the decoder's words.
TEST(ReadFailureText, EachWordingNamesOnlyTheNumbersItHas) {
  const std::regex placeholder(R"re(\{([^}]*)\})re");
  for (const TReadFailureRow& row : ReadFailureRows()) {
    EXPECT_NE(row.Wording[0], nullptr) << row.Tag;
    for (int k = 0; k < 4; ++k) {
      if (row.Wording[k] == nullptr) continue;
      const std::string w = row.Wording[k];
      std::set<int> named;
      for (std::sregex_iterator p(w.begin(), w.end(), placeholder), end; p != end; ++p) {
        const std::string name = (*p)[1];
        if (name == "F-" || name == "q") continue;
        ASSERT_EQ(name.size(), 2u) << row.Tag << ": " << w;
        EXPECT_NE(std::string("ndx").find(name[0]), std::string::npos) << row.Tag << ": " << w;
        named.insert(name[1] - '0');
      }
      for (int n : named) EXPECT_TRUE(n >= 1 && n <= k) << row.Tag << ": " << w;
      EXPECT_EQ(static_cast<int>(named.size()), k) << row.Tag << ": " << w;
    }
  }
}

TEST(ReadFailureText, WordingsFillInTheNumbers) {
  struct Case {
    TGraphicReadFailure failure;
    bool damage;
    std::string german;
  };
  const Case cases[] = {
      {{"TIFF", "truncated", {3000, 240000}, ""}, false, "Die Datei endet nach 3.000 von 240.000 Bytes der Bilddaten"},
      {{"PSD", "truncated", {30}, ""}, false, "Die Datei endet vorzeitig: ab Byte 30 fehlen Daten"},
      {{"PSD", "truncated", {}, ""}, false, "Die Datei endet vorzeitig"},
      {{"TIFF", "no-image", {}, ""}, false, "Die TIFF-Datei enthält kein Bild"},
      {{"TIFF", "budget", {20000, 20000}, ""}, false,
       "Das Bild mit 20000 x 20000 Pixeln ist größer, als qrcl liest (höchstens 2^28 Pixel)"},
      {{"JPEG", "not-jpeg", {0x4a, 0x75}, ""}, false, "Die Datei ist kein JPEG-Bild; sie beginnt mit den Bytes 0x4a 0x75"},
      // A file of another known format is named by it (a PNG saved as
      // ".jpg"), not by its first bytes.
      {{"JPEG", "not-jpeg", {0x47, 0x49}, ""}, false,
       "Die Datei ist kein JPEG-Bild, sondern eine GIF-Datei (qrcl wählt den Leser nach der Endung)"},
      {{"JPEG", "not-jpeg", {0x89, 0x50}, ""}, false,
       "Die Datei ist kein JPEG-Bild, sondern eine PNG-Datei (qrcl wählt den Leser nach der Endung)"},
      {{"PNG", "too-short", {12, 4000, 3000}, ""}, false,
       "Die PNG-Datei hält mit 12 Bytes zu wenig Bilddaten für ein Bild mit 4000 x 3000 Pixeln"},
      {{"", "image-too-large", {}, ""}, false, "Das Bild ist zu groß"},
      {{"JPEG", "jpeg-extraneous", {1234, 0xD9}, "Corrupt JPEG data: 1234 extraneous bytes before marker 0xd9"}, true,
       "Die JPEG-Daten sind beschädigt: 1.234 überzählige Bytes vor der Marke 0xd9"},
      {{"JPEG", "data-end-row", {96, 192}, "the data end after row 96 of 192"}, true,
       "Die Bilddaten enden nach Zeile 96 von 192; der Rest des Bildes bleibt leer"},
      {{"TIFF", "bad-compression", {34925}, "compression 34925"}, false,
       "Die TIFF-Datei nennt die unbekannte Kompression 34925"},
      {{"BMP", "bad-depth", {64}, "bit count 64"}, false,
       "Die Farbtiefe der BMP-Datei von 64 Bit wird nicht unterstützt"},
      // Numbers beyond what a wording names are passed over.
      {{"GIF", "bad-lzw", {7}, ""}, false, "Die LZW-Daten der GIF-Datei sind beschädigt"},
      // A tag whose wording quotes the library's words.
      {{"TIFF", "jpeg-error", {}, "Bogus marker length"}, false,
       "Die JPEG-Daten des TIFF-Bildes sind beschädigt (Meldung des Decoders: \"Bogus marker length\")"},
      // No tag, or one without a row: the decoder's own words, quoted.
      {{"JPEG", "", {}, "Unsupported JPEG data precision 12"}, false,
       "Das JPEG-Bild lässt sich nicht lesen (Meldung des Decoders: \"Unsupported JPEG data precision 12\")"},
      {{"TIFF", "a-new-reason", {}, ""}, false,
       "Das TIFF-Bild lässt sich nicht lesen (Meldung des Decoders: \"a-new-reason\")"},
      {{"TIFF", "", {}, "strip 3 is odd"}, true,
       "Das TIFF-Bild ist beschädigt; der lesbare Teil wird gezeigt (Meldung des Decoders: \"strip 3 is odd\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.Tag + " " + c.failure.Detail);
    EXPECT_EQ(c.damage ? GermanReadDamage(c.failure) : GermanReadFailure(c.failure), c.german);
  }
}

// A reader's failure crosses the border typed: the tag and the numbers of
// the shared toolkit reach the gallery's wording, and so does a class
// library graphic's.
TEST(ReadFailureText, FailuresReachTheGalleryTyped) {
  // A few bytes missing are damage (the rest of the picture blank), most of
  // them a failure; both come with the bytes present and declared.
  TLibraryPicture cut("TIFF", "TTiffPicture",
                      [](TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord&, std::unique_ptr<TIMMask>&) {
                        CheckRawDataPresent(240000, 3000);
                      });
  TMemoryStream empty;
  cut.LoadFromStream(empty);
  EXPECT_EQ(cut.Damage().Tag, "truncated");
  EXPECT_EQ(GermanReadDamage(cut.Damage()), "Die Datei endet nach 3.000 von 240.000 Bytes der Bilddaten");
  TLibraryPicture gone("TIFF", "TTiffPicture",
                       [](TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord&, std::unique_ptr<TIMMask>&) {
                         CheckRawDataPresent(24000000, 3000000);
                       });
  try {
    gone.LoadFromStream(empty);
    FAIL() << "no failure";
  } catch (const EGraphicReadError& e) {
    EXPECT_EQ(e.Failure().Format, "TIFF");
    EXPECT_EQ(e.Failure().Tag, "truncated");
    EXPECT_EQ(e.Failure().Numbers, (std::vector<int64_t>{3000000, 24000000}));
    EXPECT_EQ(GermanReason(e), "Die Datei endet nach 3.000.000 von 24.000.000 Bytes der Bilddaten");
  }
  TJPEGImage jpeg;
  TMemoryStream text;
  text.WriteBuffer("Juni", 4);
  text.SetPosition(0);
  try {
    jpeg.LoadFromStream(text);
    FAIL() << "no failure";
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.Failure().Tag, "not-jpeg");
    EXPECT_EQ(GermanReason(e), "Die Datei ist kein JPEG-Bild; sie beginnt mit den Bytes 0x4a 0x75");
  }
}

}  // namespace

}  // namespace read_failure_text_test

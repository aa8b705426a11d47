// A definition file written on one line (as XML from other tools often is)
// reads as the same file with line breaks does, and reading it costs work
// in proportion to its size, not to its size times its line's length.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/xml_scanner.h"
#include "definition_file_fixture.h"
#include "gallery/GalleryBib.h"
#include "platform/sysutils.h"

namespace long_lines_test {

namespace {

class LongLines : public DefinitionFileTest {};

std::string Definition(int pictures, int repeats, int attributes) {
  std::string root = "<quillory";
  for (int i = 0; i < attributes; ++i) root += " a" + IntToStr(i) + "=\"v\"";
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + root + ">\n<head>\n";
  for (int i = 0; i < repeats; ++i) text += "<thumb-width>" + IntToStr(100 + i % 50) + "</thumb-width>\n";
  text += "<gallery-name>Am Stück</gallery-name>\n</head>\n<data>\n";
  for (int i = 0; i < pictures; ++i)
    text += "<image index=\"" + IntToStr(i) + "\">\n<filename>p" + IntToStr(i) + ".jpg</filename>\n<caption>Bild " +
            IntToStr(i) + " &amp; mehr</caption>\n<description xml:space=\"preserve\">Ein <b>Text</b></description>\n"
            "</image>\n";
  return text + "</data>\n</quillory>\n";
}

std::string OneLine(std::string text) {
  std::erase(text, '\n');
  return text;
}

TEST_F(LongLines, OneLineReadsAsLinesDoInWorkInProportionToTheFile) {
  struct Case {
    int pictures, repeats, attributes;
  };
  const Case cases[] = {{1000, 0, 0}, {4000, 0, 0}, {0, 4000, 0}, {10, 0, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pictures << " pictures, " << c.repeats << " repeats, " << c.attributes
                                    << " attributes");
    const std::string lines = Definition(c.pictures, c.repeats, c.attributes);
    TGallery withBreaks;
    Load(withBreaks, lines);
    const size_t warningsWithBreaks = warnings.size();
    TGallery oneLine;
    const std::string text = OneLine(lines);
    const uint64_t before = XmlPlaceSteps();
    Load(oneLine, text);
    EXPECT_LE(XmlPlaceSteps() - before, 8 * text.size());
    EXPECT_EQ(warnings.size(), warningsWithBreaks);
    ASSERT_EQ(oneLine.Pictures().size(), withBreaks.Pictures().size());
    for (size_t i = 0; i < oneLine.Pictures().size(); ++i) {
      EXPECT_EQ(oneLine.Pictures()[i]->Caption, withBreaks.Pictures()[i]->Caption);
      EXPECT_EQ(oneLine.Pictures()[i]->Description, withBreaks.Pictures()[i]->Description);
    }
    EXPECT_EQ(oneLine.ThumbWidth, withBreaks.ThumbWidth);
    EXPECT_EQ(oneLine.KeptAttributes, withBreaks.KeptAttributes);
  }
}

// The places in warnings are those of the one line: its column.
TEST_F(LongLines, WarningsNameTheColumnOnTheLine) {
  TGallery g;
  const std::string head = "<quillory><head><thumb-width>1</thumb-width>";
  Load(g, head + "<thumb-widht>2</thumb-widht><thumb-width>3</thumb-width></head><data/></quillory>");
  const std::string file = dir / "g.gdf";
  const std::vector<std::string> expected = {
      "Warnung: " + file + ": unbekanntes Element <thumb-widht> in Zeile 1, Spalte " +
          IntToStr(static_cast<int64_t>(head.size()) + 1) + "; gemeint: <thumb-width>?",
      "Warnung: " + file +
          ": die Einstellung <thumb-width> steht zweimal in der Datei (Zeilen 1 und 1); es gilt der Wert aus Zeile 1, "
          "\"3\"; beim Zurückschreiben bleibt nur dieser Wert stehen",
  };
  EXPECT_EQ(warnings, expected);
}

// A stop request (Ctrl-C, SIGTERM) while the file is read ends the reading
// at the next part, whatever the file's size: no picture is read after it.
TEST_F(LongLines, AStopRequestEndsTheReading) {
  const std::string path = dir / "g.gdf";
  WriteWholeFile(path, OneLine(Definition(2000, 0, 0)));
  for (const bool stop : {false, true}) {
    std::atomic<bool> interrupted{stop};
    TGallery g;
    std::string failure;
    EXPECT_EQ(LoadGallery(g, path, {}, nullptr, &failure, nullptr, &interrupted), !stop);
    EXPECT_EQ(g.Pictures().size(), stop ? 0u : 2000u);
    EXPECT_EQ(failure, stop ? "wurde nicht zu Ende gelesen: der Lauf wurde abgebrochen" : "");
  }
}

}  // namespace

}  // namespace long_lines_test

// A setting written twice (a line added above the one qrcl wrote): the last
// value read counts, as always, but no longer in silence. One warning names
// the setting, the lines it stands on and the value used.
#include <gtest/gtest.h>

#include "definition_file_fixture.h"
#include "gallery/GalleryBib.h"

namespace repeated_settings_test {

namespace {

class RepeatedSettings : public DefinitionFileTest {};

std::string Head(const std::string& lines) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quillory>\n<head>\n" + lines + "</head>\n<data/>\n</quillory>\n";
}

TEST_F(RepeatedSettings, EachRepeatedSettingIsOneWarningWithItsLinesAndTheValueUsed) {
  struct Case {
    std::string lines;  // from line 4 on
    std::vector<std::string> warnings;
    int32_t thumbWidth;
  };
  const std::string w = "Warnung: " + dir / "g.gdf" + ": die Einstellung ";
  const std::string kept = "; beim Zurückschreiben bleibt nur dieser Wert stehen";
  const Case cases[] = {
      // The user's line above the one qrcl wrote: qrcl's, the later, wins.
      {"<thumb-width>200</thumb-width>\n<gallery-name>G</gallery-name>\n<thumb-width>150</thumb-width>\n",
       {w + "<thumb-width> steht zweimal in der Datei (Zeilen 4 und 6); es gilt der Wert aus Zeile 6, \"150\"" + kept},
       150},
      {"<thumb-width>150</thumb-width>\n<thumb-width>200</thumb-width>\n<thumb-width> 90 </thumb-width>\n",
       {w + "<thumb-width> steht 3-mal in der Datei (Zeilen 4, 5 und 6); es gilt der Wert aus Zeile 6, \"90\"" + kept},
       90},
      // An empty element of a setting that keeps its value when empty.
      {"<thumb-width>120</thumb-width>\n<thumb-width/>\n",
       {w + "<thumb-width> steht zweimal in der Datei (Zeilen 4 und 5); es gilt der Wert aus Zeile 4, \"120\"" + kept},
       120},
      // One written empty that empties the value.
      {"<nc-thumbnails-prefix>t-</nc-thumbnails-prefix>\n<nc-thumbnails-prefix></nc-thumbnails-prefix>\n"
       "<gallery-name>A</gallery-name>\n<gallery-name>B</gallery-name>\n",
       {w + "<nc-thumbnails-prefix> steht zweimal in der Datei (Zeilen 4 und 5); es gilt der Wert aus Zeile 5, leer" +
            kept,
        w + "<gallery-name> steht zweimal in der Datei (Zeilen 6 und 7); es gilt der Wert aus Zeile 7, \"B\"" + kept},
       150},
      // Each setting once: no warning.
      {"<thumb-width>100</thumb-width>\n<thumb-height>100</thumb-height>\n", {}, 100},
  };
  for (const Case& c : cases) {
    TGallery g;
    Load(g, Head(c.lines));
    EXPECT_EQ(warnings, c.warnings) << c.lines;
    EXPECT_EQ(g.ThumbWidth, c.thumbWidth) << c.lines;
  }
}

// A value too long for a console line (a whole HTML cell) is cut.
TEST_F(RepeatedSettings, LongValuesAreShownCut) {
  TGallery g;
  const std::string cell(100, 'x');
  Load(g, Head("<thumb-cell-html>a</thumb-cell-html>\n<thumb-cell-html>" + cell + "</thumb-cell-html>\n"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("es gilt der Wert aus Zeile 5, \"" + std::string(60, 'x') + "...\";"), std::string::npos)
      << warnings[0];
}

}  // namespace

}  // namespace repeated_settings_test

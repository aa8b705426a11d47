#include "gallery/TemplateEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/string_tools.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/ImageInfo.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/MemoryBudget.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery_test_support.h"
#include "platform/datetime.h"
#include "platform/encoding.h"
#include "platform/formatting.h"
#include "tests/support/memory_cap.h"

namespace template_engine_test {

namespace {

class TemplateEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestSettings();
    g = std::make_unique<TGallery>();
    g->DestDir = "/out/";
    pictures = CreatePictureMaker();
    maker = std::make_unique<TMaker>(*g, bmHtmlOnly, nullptr, *pictures);
  }
  // Adds n pictures with assigned names and recorded sizes; the build names
  // their pages as a build's stale check does.
  void AddPictures(int n) {
    for (int i = 0; i < n; ++i) {
      TImageNode* p = g->AddPicture();
      p->Filename = "/pics/img" + std::to_string(i) + ".jpg";
      p->Caption = "c" + std::to_string(i);
    }
    bool changed = false;
    AssignFileNames(*g, changed, false);
    maker->Work.resize(static_cast<size_t>(g->PictureCount()));
    for (TImageNode* p : g->Pictures()) {
      TPictureWork& w = W(p->Position());
      w.Picture = p;
      w.PageName = p->DestPageFilename;
      p->LastThumbFilename = p->DestThumbFilename;
      p->LastImageFilename = p->DestImgFilename;
      p->LastThumbWidth = 150;
      p->LastThumbHeight = 100;
      p->LastImageWidth = 701;
      p->LastImageHeight = 466;
    }
  }
  void Pages() {
    const int32_t n = g->PictureCount();
    maker->PageCount = g->ThumbsPerPage <= 0 ? 1 : n / g->ThumbsPerPage + (n % g->ThumbsPerPage > 0 ? 1 : 0);
  }
  std::string Expand(const std::string& text, TImageNode* picture = nullptr, int32_t page = 1) {
    std::string t = text;
    const TExpandResult r = ExpandTemplate(*maker, t, picture, page);
    EXPECT_TRUE(r.Complete) << r.Problem;
    return t;
  }
  TImageNode* P(int i) { return g->PictureAt(i); }
  // The build's working state of the i-th picture.
  TPictureWork& W(int i) { return maker->Work[static_cast<size_t>(i)]; }

  std::unique_ptr<TGallery> g;
  std::unique_ptr<TPictureMaker> pictures;
  std::unique_ptr<TMaker> maker;
};

TEST_F(TemplateEngine, PlaceholderSyntax) {
  AddPictures(1);
  EXPECT_EQ(Expand("a####b"), "ab");
  EXPECT_EQ(Expand("x ## y"), "x ## y");
  EXPECT_EQ(Expand("##caption##|##Caption##|## CAPTION ##", P(0), 0), "c0|c0|c0");
  EXPECT_EQ(Expand("##IMGWIDTH mul=\"0.5\" add=\"2\"##", P(0), 0), "352");
  EXPECT_EQ(Expand("##IMGWIDTH MUL=\"0.5\"##", P(0), 0), "350");
  EXPECT_EQ(Expand("##IMGWIDTH mul=\"0,5\" add=\"2\"##", P(0), 0), "703");
  EXPECT_EQ(Expand("##IMGWIDTH\tadd=\"x\"##", P(0), 0), "701");
  EXPECT_EQ(Expand("##IMGWIDTH mul=\"1e300\"##", P(0), 0), "9000000000000000000");
  const TPlaceholder ph = FindPlaceholder("ab##X a='1' B=\"2\"##", 1);
  EXPECT_EQ(ph.Position, 3u);
  EXPECT_EQ(ph.Length, 17u);
  EXPECT_EQ(ph.Name, "X");
  EXPECT_EQ(ph.Attributes.Value("a"), "1");
  EXPECT_EQ(ph.Attributes.Value("b"), "2");
  EXPECT_EQ(FindPlaceholder("##x", 1).Length, 0u);
}

TEST_F(TemplateEngine, CaptionIsEscapedAndValuesAreRescanned) {
  AddPictures(2);
  P(0)->Caption = "<b>Kölner</b> & \"Dom\"";
  EXPECT_EQ(Expand("##CAPTION##", P(0), 0), "<b>K&ouml;lner</b> &amp; &quot;Dom&quot;");
  P(0)->Caption = "a ## b ## c";
  EXPECT_EQ(Expand("##CAPTION##", P(0), 0), "a  c");
  g->GalleryDescription = "Es sind ##IMGCOUNT## Bilder.\nZweite Zeile";
  EXPECT_EQ(Expand("##GALLERYDESCRIPTION##"), "Es sind 2 Bilder.<br>\r\nZweite Zeile");
  EXPECT_EQ(Expand("##FOO##"), "");
  EXPECT_EQ(Expand("##FOO default=\"n/a\"##", P(0), 0), "n/a");
  EXPECT_EQ(Expand("##QRVERSION## ##CALLINGPAGE##"), "Quillory 1.5.1 ");
  g->CallingPage = "../a b.htm";
  EXPECT_EQ(Expand("##CALLINGPAGE##"), "../a b.htm");
}

TEST_F(TemplateEngine, IndexPageNavigation) {
  AddPictures(10);
  g->ThumbsPerPage = 4;
  g->ThumbsHorz = 3;
  Pages();
  ASSERT_EQ(maker->PageCount, 3);
  EXPECT_EQ(Expand("##PAGEPREV##|##PAGEPREVLINK none=\"-\"##|##PAGENEXT##", nullptr, 1), "index-0003.htm|-|index-0002.htm");
  EXPECT_EQ(Expand("##PAGENEXT##|##PAGENEXTLINK none=\"-\"##|##PAGELASTLINK##", nullptr, 3), "index.htm|-|");
  EXPECT_EQ(Expand("##PAGEFIRSTLINK text=\"1\"##|##PAGELASTLINK text=\"3\"##", nullptr, 2),
            "<a href=\"index.htm\">1</a>|<a href=\"index-0003.htm\">3</a>");
  EXPECT_EQ(Expand("##PAGEINDEX##/##PAGECOUNT## ##PAGEFIRSTIMGINDEX##-##PAGELASTIMGINDEX##", nullptr, 3), "3/3 9-10");
  EXPECT_EQ(Expand("##PAGEINDEX add=\"-1\"## ##PAGEFIRSTIMGINDEX add=\"1\"##", nullptr, 2), "1 6");
  EXPECT_EQ(Expand("##FIRST## ##LAST## ##PAGEFIRST## ##PAGELAST##", nullptr, 2),
            "page-0001.htm page-0010.htm index.htm index-0003.htm");
  g->ThumbCellHtml = "<td>##IMGINDEX##</td>";
  EXPECT_EQ(Expand("##THUMBS##", nullptr, 3),
            "<table>\r\n  <tr>\r\n<td>9</td><td>10</td>  </tr>\r\n</table>\r\n");
  EXPECT_EQ(Expand("##THUMBS##", nullptr, 1),
            "<table>\r\n  <tr>\r\n<td>1</td><td>2</td><td>3</td>  </tr>\r\n  <tr>\r\n<td>4</td>  </tr>\r\n</table>\r\n");
  // Picture pages list no thumbnail when the pages are split.
  EXPECT_EQ(Expand("##THUMBS##", P(0), 0), "<table>\r\n  </tr>\r\n</table>\r\n");
  EXPECT_EQ(Expand("##OVERVIEW##", P(9), 0), "index-0003.htm");
}

TEST_F(TemplateEngine, ThumbnailTableTagsAreExpandedInThePageContext) {
  AddPictures(2);
  g->ThumbTableStartTag = "<table title=\"##PAGEINDEX##\">";
  g->ThumbRowEndTag = "</tr><!-- ##IMGCOUNT## -->";
  g->ThumbCellHtml = "<td>##CAPTION##</td>";
  Pages();
  EXPECT_EQ(Expand("##THUMBS##"), "<table title=\"1\">\r\n  <tr>\r\n<td>c0</td><td>c1</td>  </tr><!-- 2 -->\r\n</table>\r\n");
  g->ThumbsPerPage = -1;
  EXPECT_EQ(Expand("##PAGELASTIMGINDEX##"), "2");
  EXPECT_EQ(Expand("##OVERVIEW##", P(1), 0), "index.htm");
}

TEST_F(TemplateEngine, DefaultThumbnailCell) {
  AddPictures(1);
  g->ThumbBorder = 2;
  Pages();
  EXPECT_EQ(Expand("##THUMBS##"),
            "<table>\r\n  <tr>\r\n"
            "<td align=\"left\" valign=\"top\">\r\n"
            "  <a href=\"page-0001.htm\">\r\n"
            "    <img src=\"thumbnail-0001.jpg\" alt=\"c0\" border=\"2\"\r\n"
            "     width=\"150\" height=\"100\"></a>\r\n"
            "</td>\r\n"
            "  </tr>\r\n</table>\r\n");
}

TEST_F(TemplateEngine, PictureNeighboursAndLinks) {
  AddPictures(3);
  P(1)->AltText = "alt \"1\"";
  EXPECT_EQ(Expand("##BACK##|##NEXT##", P(0), 0), "index.htm|page-0002.htm");
  EXPECT_EQ(Expand("##NEXTLINK text=\"weiter\" a-class=\"nav\" pre=\"[\" post=\"]\"##", P(0), 0),
            "[<a href=\"page-0002.htm\" class=\"nav\">weiter</a>]");
  EXPECT_EQ(Expand("##BACKLINK none=\"<i>x</i>\"##|##FIRSTLINK##", P(0), 0), "<i>x</i>|");
  EXPECT_EQ(Expand("##FIRSTLINK text=\"f\"##|##LASTLINK text=\"l\" title='a & b'##", P(1), 0),
            "<a href=\"page-0001.htm\">f</a>|<a href=\"page-0003.htm\" title=\"a &amp; b\">l</a>");
  EXPECT_EQ(Expand("##NEXTTHUMB##", P(0), 0),
            "<img src=\"thumbnail-0002.jpg\" alt=\"alt &quot;1&quot;\" width=\"150\" height=\"100\" border=\"0\">");
  EXPECT_EQ(Expand("##PREVTHUMB##|##PREVTHUMBURL##", P(2), 0),
            "<img src=\"thumbnail-0002.jpg\" alt=\"c1\" width=\"150\" height=\"100\" border=\"0\">|thumbnail-0002.jpg");
  EXPECT_EQ(Expand("##PREVTHUMB##|##NEXTTHUMBURL##|##NEXT##", P(2), 0), "<img src=\"thumbnail-0002.jpg\" alt=\"c1\" "
            "width=\"150\" height=\"100\" border=\"0\">||index.htm");
  g->AfterLast = alFirstImage;
  EXPECT_EQ(Expand("##NEXT##|##NEXTLINK none=\"-\"##|##BACK##", P(2), 0), "page-0001.htm|-|page-0002.htm");
  EXPECT_EQ(Expand("##BACK##", P(0), 0), "page-0003.htm");
  g->Xhtml = true;
  g->ImgBorder = 1;
  EXPECT_EQ(Expand("##IMAGE##", P(1), 0),
            "<img src=\"picture-0002.jpg\" alt=\"alt &quot;1&quot;\" title=\"alt &quot;1&quot;\" width=\"701\" "
            "height=\"466\" border=\"1\" />");
}

TEST_F(TemplateEngine, PictureValues) {
  AddPictures(2);
  TImageNode* p = P(1);
  p->Filename = "/pics/Sommer 2007/Bild 1.jpg";
  p->AltText = "";
  p->Date = "1.1.2007";
  p->ImageId = "A<1>";
  p->Technicals = "f/2.8\n1/250";
  p->OriginalWidth = 3000;
  p->LastImageFilesize = 1536;
  p->ImgJpegType = ijmSpecify;
  p->ImgJpegQuality = 65;
  g->ThumbsDestDir = "/out/t";
  g->ThumbsUrlPrefix = "../t";
  EXPECT_EQ(Expand("##ORIGFILE##|##ORIGFILEONLY##|##ORIGPATH##", p, 0), "Bild 1.jpg|Bild 1|/pics/Sommer 2007/");
  EXPECT_EQ(Expand("##IMGALT##|##IMGALTTEXT##|##IMGID##|##DATE##", p, 0), "|c1|A&lt;1&gt;|1.1.2007");
  EXPECT_EQ(Expand("##TECHNICALS##", p, 0), "f/2.8<br>\r\n1/250");
  EXPECT_EQ(Expand("##IMGORIGWIDTH mul=\"0.1\"##|##IMGINDEX##|##IMGJPEGQUALITY##", p, 0), "300|2|65");
  EXPECT_EQ(Expand("##THUMBURL##|##IMGSRC##|##IMGURL##", p, 0), "../t/thumbnail-0002.jpg|picture-0002.jpg|page-0002.htm");
  EXPECT_EQ(Expand("##ORIGIMGSIZE##", p, 0), "?");
  const std::string separator = FormatSettings.DecimalSeparator;
  EXPECT_EQ(Expand("##IMGSIZE decsep=\",\"##", p, 0), "1,5 KB");
  EXPECT_EQ(FormatSettings.DecimalSeparator, separator);
  p->ImgJpegType = ijmOnlyCopy;
  EXPECT_EQ(Expand("##IMGJPEGQUALITY##", p, 0), "100");
  p->ImgJpegType = ijmLikeHeader;
  EXPECT_EQ(Expand("##IMGJPEGQUALITY##", p, 0), "80");
}

// A name on disk is no markup: file and folder names reach the page escaped
// completely, quotes and "#" included, whatever the template puts them into.
TEST_F(TemplateEngine, FileAndFolderNamesAreNeverMarkup) {
  AddPictures(1);
  TImageNode* p = P(0);
  struct Case {
    std::string filename, placeholder, expected;
  };
  const std::vector<Case> cases = {
      {"/p/<img src=x onerror=alert(document.domain)>.jpg", "ORIGFILE",
       "&lt;img src=x onerror=alert(document.domain)&gt;.jpg"},
      {"/p/<img src=x onerror=alert(document.domain)>.jpg", "ORIGFILEONLY",
       "&lt;img src=x onerror=alert(document.domain)&gt;"},
      {"/p/<svg onload=alert(1)>/a.jpg", "ORIGPATH", "/p/&lt;svg onload=alert(1)&gt;/"},
      {"/p/it's \"x\".jpg", "ORIGFILE", "it&#39;s &quot;x&quot;.jpg"},
      {"/p/a&amp;b.jpg", "ORIGFILE", "a&amp;amp;b.jpg"},
      {"/p/K\xC3\xB6ln.jpg", "ORIGFILEONLY", "K&ouml;ln"},
      // A name never becomes a placeholder of the page.
      {"/p/##CAPTION##.jpg", "ORIGFILE", "&#35;&#35;CAPTION&#35;&#35;.jpg"},
      {"/##IMGCOUNT##/a.jpg", "ORIGPATH", "/&#35;&#35;IMGCOUNT&#35;&#35;/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename + " " + c.placeholder);
    p->Filename = c.filename;
    EXPECT_EQ(Expand("<dd data-x='##" + c.placeholder + "##'>##" + c.placeholder + "##</dd>", p, 0),
              "<dd data-x='" + c.expected + "'>" + c.expected + "</dd>");
  }
}

// On a picture page the index-page names speak of the index page that shows
// the picture; without index pages they are empty, so that no link leads to
// a page never made.
TEST_F(TemplateEngine, IndexPageNamesOnAPicturePage) {
  AddPictures(10);
  g->ThumbsPerPage = 4;
  Pages();
  ASSERT_EQ(maker->PageCount, 3);
  const std::string names =
      "##PAGEINDEX##|##PAGEFIRSTIMGINDEX##|##PAGELASTIMGINDEX##|##PAGEPREV##|##PAGEPREVLINK none=\"-\"##|"
      "##PAGENEXT##|##PAGENEXTLINK none=\"-\"##|##PAGEFIRST##|##PAGEFIRSTLINK none=\"-\"##|##PAGELAST##|"
      "##PAGELASTLINK none=\"-\"##|##PAGECOUNT##";
  // The fifth picture is on index page 2, which says the same.
  const std::string second =
      "2|5|8|index.htm|<a href=\"index.htm\"></a>|index-0003.htm|<a href=\"index-0003.htm\"></a>|index.htm|"
      "<a href=\"index.htm\"></a>|index-0003.htm|<a href=\"index-0003.htm\"></a>|3";
  EXPECT_EQ(Expand(names, P(4), 0), second);
  EXPECT_EQ(Expand(names, nullptr, 2), second);
  EXPECT_EQ(Expand(names, P(0), 0), Expand(names, nullptr, 1));
  EXPECT_EQ(Expand(names, P(9), 0), Expand(names, nullptr, 3));
  EXPECT_EQ(Expand("##PAGEINDEX add=\"10\"## ##PAGEFIRSTIMGINDEX add=\"-1\"##", P(9), 0), "13 8");
  // One index page for all.
  g->ThumbsPerPage = 0;
  Pages();
  EXPECT_EQ(Expand(names, P(9), 0), "1|1|10|index.htm|-|index.htm|-|index.htm|-|index.htm|-|1");
  // No index page at all.
  maker->PageCount = 0;
  EXPECT_EQ(Expand(names, P(9), 0), "||||-||-||-||-|0");
  // Index pages this build does not make (their template cannot be read)
  // and no earlier build left: no link leads there.
  g->ThumbsPerPage = 4;
  Pages();
  maker->IndexPagesNotMade = true;
  EXPECT_EQ(Expand(names, P(4), 0), "||||-||-||-||-|3");
  EXPECT_EQ(Expand("[##OVERVIEW##]", P(4), 0), "[]");
}

// Every name of the engine's table expands to its own value where it has
// one: the per-picture names on the page of a picture in the middle of the
// gallery, the others on an index page in the middle of the index; a
// per-picture name on an index page gives nothing. The gallery is set up so
// that no value is empty and neighbouring names differ, so a row whose
// function gives nothing or another name's value fails, and so does a row
// added to the table without its value here.
TEST_F(TemplateEngine, EveryNameOfTheTableExpandsToItsValue) {
  TempDir dir;
  AddPictures(9);
  g->ThumbsPerPage = 2;
  g->ThumbsHorz = 2;
  g->GalleryName = "Sommer";
  g->GalleryDescription = "Am See\nim Juli";
  g->CallingPage = "../start.htm";
  g->JpegQuality = 75;
  g->ImgBorder = 3;
  g->ThumbBorder = 4;
  g->ThumbCellHtml = "<td>##IMGINDEX##</td>";
  Pages();
  ASSERT_EQ(maker->PageCount, 5);
  maker->StartTime = EncodeDate(2007, 8, 15) + EncodeTime(14, 3, 22, 0);
  TImageNode* p = P(4);  // on index page 3
  p->Filename = dir / "Bild 5.jpg";
  WriteWholeFile(p->Filename, std::string(3072, 'x'));
  p->Date = "1.1.2007";
  p->Description = "Blick\nauf den See";
  p->Technicals = "f/2.8\n1/250";
  p->ImageId = "A5";
  p->Guid = "{00000000-0000-0000-0000-000000000005}";
  p->AltText = "Steg";
  p->OriginalWidth = 3000;
  p->OriginalHeight = 2000;
  p->LastImageFilesize = 1536;
  p->ImgJpegType = ijmSpecify;
  p->ImgJpegQuality = 65;
  P(5)->AltText = "Boot";
  const std::string size1536 = FormatByteSize('\0', 1, 1536);
  const std::string size3072 = FormatByteSize('\0', 1, 3072);
  ASSERT_NE(size1536, size3072);

  const std::map<std::string, std::string> pictureValues = {
      {"BACK", "page-0004.htm"},
      {"BACKLINK", "<a href=\"page-0004.htm\"></a>"},
      {"CAPTION", "c4"},
      {"DATE", "1.1.2007"},
      {"DESCRIPTION", "Blick<br>\r\nauf den See"},
      {"IMAGE", "<img src=\"picture-0005.jpg\" alt=\"Steg\" title=\"Steg\" width=\"701\" height=\"466\" border=\"3\">"},
      {"IMGSRC", "picture-0005.jpg"},
      {"IMGWIDTH", "701"},
      {"IMGHEIGHT", "466"},
      {"IMGORIGWIDTH", "3000"},
      {"IMGORIGHEIGHT", "2000"},
      {"IMGID", "A5"},
      {"IMGSIZE", size1536},
      {"FIRSTLINK", "<a href=\"page-0001.htm\"></a>"},
      {"LASTLINK", "<a href=\"page-0009.htm\"></a>"},
      {"NEXT", "page-0006.htm"},
      {"NEXTLINK", "<a href=\"page-0006.htm\"></a>"},
      {"NEXTTHUMB", "<img src=\"thumbnail-0006.jpg\" alt=\"Boot\" width=\"150\" height=\"100\" border=\"4\">"},
      {"NEXTTHUMBURL", "thumbnail-0006.jpg"},
      {"PREVTHUMB", "<img src=\"thumbnail-0004.jpg\" alt=\"c3\" width=\"150\" height=\"100\" border=\"4\">"},
      {"PREVTHUMBURL", "thumbnail-0004.jpg"},
      {"TECHNICALS", "f/2.8<br>\r\n1/250"},
      {"IMGINDEX", "5"},
      {"IMGJPEGQUALITY", "65"},
      {"IMGALT", "Steg"},
      {"IMGGUID", "{00000000-0000-0000-0000-000000000005}"},
      {"IMGALTTEXT", "Steg"},
      {"ORIGIMGSIZE", size3072},
      {"ORIGFILE", "Bild 5.jpg"},
      {"ORIGFILEONLY", "Bild 5"},
      {"ORIGPATH", dir.Path() + "/"},
      {"OVERVIEW", "index-0003.htm"},
      {"THUMBURL", "thumbnail-0005.jpg"},
      {"THUMBHEIGHT", "100"},
      {"THUMBWIDTH", "150"},
      {"IMGURL", "page-0005.htm"},
  };
  const std::map<std::string, std::string> pageValues = {
      {"GALLERYNAME", "Sommer"},
      {"GALLERYDESCRIPTION", "Am See<br>\r\nim Juli"},
      {"QRVERSION", ProductVersionText()},
      {"CALLINGPAGE", "../start.htm"},
      {"CREATIONDATE", "15.08.2007 14:03:22"},
      {"IMGCOUNT", "9"},
      {"JPEGQUALITY", "75"},
      {"IMAGEBORDER", "3"},
      {"THUMBS", "<table>\r\n  <tr>\r\n<td>5</td><td>6</td>  </tr>\r\n</table>\r\n"},
      {"THUMBBORDER", "4"},
      {"FIRST", "page-0001.htm"},
      {"LAST", "page-0009.htm"},
      {"PAGECOUNT", "5"},
      {"PAGEINDEX", "3"},
      {"PAGENEXT", "index-0004.htm"},
      {"PAGENEXTLINK", "<a href=\"index-0004.htm\"></a>"},
      {"PAGEPREV", "index-0002.htm"},
      {"PAGEPREVLINK", "<a href=\"index-0002.htm\"></a>"},
      {"PAGEFIRST", "index.htm"},
      {"PAGEFIRSTLINK", "<a href=\"index.htm\"></a>"},
      {"PAGELAST", "index-0005.htm"},
      {"PAGELASTLINK", "<a href=\"index-0005.htm\"></a>"},
      {"PAGEFIRSTIMGINDEX", "5"},
      {"PAGELASTIMGINDEX", "6"},
  };

  std::set<std::string> seen;
  size_t matched = 0;
  for (const TPlaceholderName& row : PlaceholderNames()) {
    const std::string name(row.Name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen.insert(name).second) << "a second row of the name";
    EXPECT_EQ(name, AnsiUpperCase(name));
    const std::string placeholder = "##" + name + "##";
    const auto& values = row.Scope == TPlaceholderScope::Picture ? pictureValues : pageValues;
    const auto expected = values.find(name);
    if (expected == values.end()) {
      ADD_FAILURE() << "no value of the name in this test, or the name in the other scope";
      continue;
    }
    ++matched;
    if (row.Scope == TPlaceholderScope::Picture) {
      EXPECT_EQ(Expand(placeholder, p, 0), expected->second);
      EXPECT_EQ(Expand(placeholder, nullptr, 3), "");
    } else {
      EXPECT_EQ(Expand(placeholder, nullptr, 3), expected->second);
    }
  }
  EXPECT_EQ(matched, pictureValues.size() + pageValues.size()) << "names of this test that the table lacks";
}

// The README's two lists of placeholder names say where each works: every
// name of the table stands in the list of its scope and in no other.
TEST(PlaceholderNameLists, TheReadmeListsEachNameWhereItWorks) {
  const std::string readme =
      ReadWholeFile((std::filesystem::path(QRCL_TEST_DATA).parent_path().parent_path() / "README.md").string());
  // Each list runs from its opening words to the first full stop after them
  // that ends a sentence; it names `A`, `A`/`B` and "(and their `…LINK`
  // forms)" for the names of the group before it.
  const auto names = [&readme](const std::string& opening, const std::string& end) {
    const size_t from = readme.find(opening);
    EXPECT_NE(from, std::string::npos) << opening;
    const size_t to = readme.find(end, from);
    std::string list = readme.substr(from, to - from);
    for (char& c : list)
      if (c == '\n') c = ' ';
    std::set<std::string> found;
    std::vector<std::string> group;
    for (size_t at = list.find('`'); at != std::string::npos; at = list.find('`', at + 1)) {
      const size_t close = list.find('`', at + 1);
      const std::string name = list.substr(at + 1, close - at - 1);
      const bool continues = at > 0 && list[at - 1] == '/';
      if (name == "…LINK") {
        for (const std::string& g : group) found.insert(g + "LINK");
      } else if (name == AnsiUpperCase(name) && name.find('-') == std::string::npos) {
        if (!continues) group.clear();
        group.push_back(name);
        found.insert(name);
      }
      at = close;
    }
    return found;
  };
  const std::set<std::string> page = names("The gallery names work on every page", "The picture names");
  const std::set<std::string> picture = names("The picture names give", "Text values are");
  std::set<std::string> table;
  for (const TPlaceholderName& row : PlaceholderNames()) {
    const std::string name(row.Name);
    table.insert(name);
    const bool onEveryPage = row.Scope == TPlaceholderScope::Page;
    EXPECT_EQ(page.count(name), onEveryPage ? 1u : 0u) << name;
    EXPECT_EQ(picture.count(name), onEveryPage ? 0u : 1u) << name;
  }
  for (const std::string& name : page) EXPECT_EQ(table.count(name), 1u) << name << " is no name of the table";
  for (const std::string& name : picture) EXPECT_EQ(table.count(name), 1u) << name << " is no name of the table";
}

TEST_F(TemplateEngine, GuidIsMadeOnceAndReportedAsAChange) {
  AddPictures(1);
  EXPECT_FALSE(maker->Changed);
  const std::string first = Expand("##IMGGUID##", P(0), 0);
  EXPECT_TRUE(maker->Changed);
  ASSERT_EQ(first.size(), 38u);
  EXPECT_EQ(first.front(), '{');
  EXPECT_EQ(first[9], '-');
  EXPECT_EQ(first.back(), '}');
  maker->Changed = false;
  EXPECT_EQ(Expand("##IMGGUID##", P(0), 0), first);
  EXPECT_FALSE(maker->Changed);
}

TEST_F(TemplateEngine, EmptyGalleryAndPageValues) {
  EXPECT_EQ(Expand("[##FIRST##][##LAST##][##IMGCOUNT##]"), "[][][0]");
  maker->StartTime = EncodeDate(2007, 8, 15) + EncodeTime(14, 3, 22, 0);
  EXPECT_EQ(Expand("##CREATIONDATE##"), "15.08.2007 14:03:22");
  EXPECT_EQ(Expand("##CREATIONDATE format=\"yyyy-mm-dd\"##"), "2007-08-15");
  g->GalleryName = "März & mehr";
  g->JpegQuality = 75;
  g->ImgBorder = 3;
  g->ThumbBorder = 4;
  EXPECT_EQ(Expand("##GALLERYNAME##|##JPEGQUALITY##|##IMAGEBORDER##|##THUMBBORDER##"), "M&auml;rz &amp; mehr|75|3|4");
}

TEST_F(TemplateEngine, MetadataValues) {
  AddPictures(1);
  W(0).Metadata = std::make_unique<TImageInfo>();
  W(0).Metadata->AddError("TEST", "kaputt <1>");
  EXPECT_EQ(Expand("##error-test##", P(0), 0), "kaputt &lt;1&gt;");
  EXPECT_EQ(Expand("##ERROR-TEST tagid=\"5\" default=\"d\"##", P(0), 0), "d");
  // On index pages metadata is never consulted.
  EXPECT_EQ(Expand("##ERROR-TEST##"), "");
}

// EXIF and IPTC values come from the picture files and are escaped
// completely; the template's own default keeps its markup.
TEST_F(TemplateEngine, MetadataFromPictureFilesIsNeverMarkup) {
  AddPictures(1);
  W(0).Metadata = std::make_unique<TImageInfo>();
  auto model = std::make_unique<TImageAttributeString>("EXIF-MODEL", nullptr, 1, 272);
  model->SetString(0, "<Digimax i50 MP3>");
  W(0).Metadata->AddAttribute(std::move(model));
  auto keywords = std::make_unique<TImageAttributeString>("IPTC-KEYWORDS", nullptr, 2, -1);
  keywords->SetString(0, "<script>alert(1)</script>");
  keywords->SetString(1, "##CAPTION##");
  W(0).Metadata->AddAttribute(std::move(keywords));
  EXPECT_EQ(Expand("##EXIF-MODEL##", P(0), 0), "&lt;Digimax i50 MP3&gt;");
  EXPECT_EQ(Expand("##EXIF-MODEL tagid=\"272\"##", P(0), 0), "&lt;Digimax i50 MP3&gt;");
  EXPECT_EQ(Expand("##IPTC-KEYWORDS##", P(0), 0),
            "&lt;script&gt;alert(1)&lt;/script&gt;, &#35;&#35;CAPTION&#35;&#35;");
  EXPECT_EQ(Expand("##IPTC-CITY default=\"<i>unbekannt</i>\"##", P(0), 0), "<i>unbekannt</i>");
  EXPECT_EQ(Expand("##EXIF-MODEL tagid=\"5\" default=\"<i>?</i>\"##", P(0), 0), "<i>?</i>");
}

// Double quotes that HtmlEncode keeps inside a tag must not end the
// attribute value they are put into.
TEST_F(TemplateEngine, QuotesInsideAttributeValues) {
  AddPictures(3);
  P(1)->AltText = "<b title=\"x\">Bild</b>";
  P(0)->Caption = "<i class=\"a\">c</i>";
  EXPECT_EQ(Expand("##IMAGE##", P(1), 0),
            "<img src=\"picture-0002.jpg\" alt=\"<b title=&quot;x&quot;>Bild</b>\" title=\"<b "
            "title=&quot;x&quot;>Bild</b>\" width=\"701\" height=\"466\" border=\"0\">");
  EXPECT_EQ(Expand("##NEXTTHUMB##", P(0), 0),
            "<img src=\"thumbnail-0002.jpg\" alt=\"<b title=&quot;x&quot;>Bild</b>\" width=\"150\" height=\"100\" "
            "border=\"0\">");
  EXPECT_EQ(Expand("##PREVTHUMB##", P(1), 0),
            "<img src=\"thumbnail-0001.jpg\" alt=\"<i class=&quot;a&quot;>c</i>\" width=\"150\" height=\"100\" "
            "border=\"0\">");
  EXPECT_EQ(Expand("##NEXTLINK a-title='<b class=\"x\">'##", P(0), 0),
            "<a href=\"page-0002.htm\" title=\"<b class=&quot;x&quot;>\"></a>");
}

// "##" inside a placeholder ends it, so the number picture "#,##0" cannot be
// written there; "#,0" asks for the same thousands separators.
TEST_F(TemplateEngine, ThousandsSeparatorsWithoutDoubleHashes) {
  AddPictures(1);
  W(0).Metadata = std::make_unique<TImageInfo>();
  auto size = std::make_unique<TImageAttributeNumber>("EXIF-PIXELS", nullptr, 1, -1);
  size->SetFloat(0, 1234567);
  W(0).Metadata->AddAttribute(std::move(size));
  const std::string thousands = FormatSettings.ThousandSeparator;
  EXPECT_EQ(Expand("##EXIF-PIXELS format=\"#,0\"##", P(0), 0), "1" + thousands + "234" + thousands + "567");
  EXPECT_EQ(Expand("##EXIF-PIXELS format=\"#,0.0\" decsep=\",\"##", P(0), 0),
            "1" + thousands + "234" + thousands + "567,0");
}

// A placeholder that comes back inside its own value (directly or through
// other values) is shown as written, with its "#" as "&#35;", and expanded
// no further: the page costs what its texts hold, not what the budget
// allows, and the placeholder is named once.
TEST_F(TemplateEngine, APlaceholderInsideItsOwnValueIsShownOnce) {
  AddPictures(2);
  const std::string aaa(2048, 'a');
  const std::string hashes = "&#35;&#35;";
  struct Case {
    std::string caption, description, galleryDescription, text;
    int page;  // 0: the first picture's page, else that index page
    std::string expected;
    std::vector<std::string> repeated;  // "0:NAME" for the first picture, "-:NAME" for none
  };
  const std::vector<Case> cases = {
      {"##CAPTION##", "", "", "vorher ##CAPTION## nachher", 0, "vorher " + hashes + "CAPTION" + hashes + " nachher",
       {"0:CAPTION"}},
      // A caption that grows with each round.
      {"##CAPTION## und noch ein paar Worte", "", "", "<p>##CAPTION##</p>", 0,
       "<p>" + hashes + "CAPTION" + hashes + " und noch ein paar Worte</p>", {"0:CAPTION"}},
      {"x##CAPTION####CAPTION##", "", "", "##CAPTION##", 0,
       "x" + hashes + "CAPTION" + hashes + hashes + "CAPTION" + hashes, {"0:CAPTION"}},
      // Long attributes are read once, not once per round.
      {"##CAPTION x=\"" + aaa + "\"##", "", "", "<h1>##CAPTION##</h1>", 0,
       "<h1>" + hashes + "CAPTION x=&quot;" + aaa + "&quot;" + hashes + "</h1>", {"0:CAPTION"}},
      // Through another value.
      {"##DESCRIPTION## a", "b ##CAPTION##", "", "##CAPTION##", 0, "b " + hashes + "CAPTION" + hashes + " a",
       {"0:CAPTION"}},
      // A placeholder cut by the end of a value, closed after it.
      {"##CAPTION", "", "", "##CAPTION## x##", 0, hashes + "CAPTION x" + hashes, {"0:CAPTION"}},
      {"", "", "##GALLERYDESCRIPTION## ##GALLERYDESCRIPTION##", "##GALLERYDESCRIPTION##", 1,
       hashes + "GALLERYDESCRIPTION" + hashes + " " + hashes + "GALLERYDESCRIPTION" + hashes, {"-:GALLERYDESCRIPTION"}},
      // Nesting that does not come back is expanded as before: side by side,
      // one inside another, and a "##" pair that names nothing.
      {"##DATE## ##DATE##", "", "", "##CAPTION##", 0, "d d", {}},
      {"##DESCRIPTION##", "##IMGINDEX## von ##IMGCOUNT##", "", "##CAPTION##|##DESCRIPTION##", 0, "1 von 2|1 von 2", {}},
      {"a ## b ## c", "", "", "##CAPTION##", 0, "a  c", {}},
      {"", "", "Es sind ##IMGCOUNT## Bilder.", "##GALLERYDESCRIPTION##", 1, "Es sind 2 Bilder.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.caption.substr(0, 40));
    P(0)->Caption = c.caption;
    P(0)->Description = c.description;
    P(0)->Date = "d";
    g->GalleryDescription = c.galleryDescription;
    std::string text = c.text;
    const TExpandResult r = ExpandTemplate(*maker, text, c.page == 0 ? P(0) : nullptr, c.page);
    EXPECT_TRUE(r.Complete) << r.Problem;
    EXPECT_EQ(text, c.expected);
    std::vector<std::string> repeated;
    for (const TRepeatedPlaceholder& rp : r.Repeated)
      repeated.push_back((rp.Picture == P(0) ? "0:" : rp.Picture == nullptr ? "-:" : "?:") + rp.Name);
    EXPECT_EQ(repeated, c.repeated);
    // Each placeholder of the template and of the texts it shows is
    // replaced at most once.
    EXPECT_LE(r.Replacements, 8);
  }
}

// The work grows with the caption's length, not a million times faster.
TEST_F(TemplateEngine, ASelfReferringCaptionCostsItsLength) {
  test_support::ScopedMemoryCap cap;
  AddPictures(1);
  for (const size_t length : {size_t{512}, size_t{8192}, size_t{131072}}) {
    P(0)->Caption = "##CAPTION x=\"" + std::string(length, 'a') + "\"## und mehr";
    std::string text = "<p>##CAPTION##</p>";
    const TExpandResult r = ExpandTemplate(*maker, text, P(0), 0);
    EXPECT_TRUE(r.Complete) << r.Problem;
    EXPECT_EQ(r.Replacements, 1);
    EXPECT_LT(text.size(), length + 100);
  }
}

// A cell or a table tag that holds the thumbnail table again gets it once.
TEST_F(TemplateEngine, TheThumbnailTableInsideItselfIsShownOnce) {
  AddPictures(2);
  g->ThumbTableStartTag = "<table>";
  g->ThumbCellHtml = "<td>##THUMBS##</td>";
  std::string text = "##THUMBS##";
  TExpandResult r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_TRUE(r.Complete) << r.Problem;
  EXPECT_EQ(text,
            "<table>\r\n  <tr>\r\n<td>&#35;&#35;THUMBS&#35;&#35;</td><td>&#35;&#35;THUMBS&#35;&#35;</td>  "
            "</tr>\r\n</table>\r\n");
  ASSERT_EQ(r.Repeated.size(), 1u);
  EXPECT_EQ(r.Repeated[0].Picture, nullptr);
  EXPECT_EQ(r.Repeated[0].Name, "THUMBS");

  g->ThumbTableStartTag = "<table title=\"##THUMBS##\">";
  g->ThumbCellHtml = "<td>##IMGINDEX##</td>";
  text = "##THUMBS##";
  r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_TRUE(r.Complete) << r.Problem;
  EXPECT_EQ(text.find("<table title=\"&#35;&#35;THUMBS&#35;&#35;\">\r\n  <tr>\r\n<td>1</td><td>2</td>"), 0u) << text;
  EXPECT_EQ(r.Repeated.size(), 1u);
}

// Texts that nest without coming back can still multiply: the budget of
// replacements stops them, and the text stays as far as it got.
TEST_F(TemplateEngine, NestingThatMultipliesStopsAtTheBudget) {
  test_support::ScopedMemoryCap cap;
  AddPictures(1);
  g->GalleryName = "n";
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "##GALLERYNAME##";
  g->GalleryDescription = many;
  std::string text;
  for (int i = 0; i < 600; ++i) text += "##GALLERYDESCRIPTION##";
  const TExpandResult r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_FALSE(r.Complete);
  EXPECT_NE(r.Problem.find("Platzhalter"), std::string::npos) << r.Problem;
  EXPECT_EQ(r.Replacements, kMaxTemplateReplacements);
  EXPECT_EQ(text.find("nnnn"), 0u);
}

// The buffers of a page are reserved from the memory budget while it is
// made: a page within the budget reserves at least its size, and one that
// would pass the budget stops at it.
TEST_F(TemplateEngine, APageCountsInTheMemoryBudget) {
  AddPictures(1);
  g->GalleryDescription = std::string(64 * 1024, 'x');
  std::string big;
  for (int i = 0; i < 64; ++i) big += "##GALLERYDESCRIPTION##";  // 4 MiB
  {
    TMemoryBudget memory(int64_t{64} << 20);
    std::string text = big;
    const TExpandResult r = ExpandTemplate(*maker, text, nullptr, 1, &memory);
    EXPECT_TRUE(r.Complete) << r.Problem;
    EXPECT_EQ(text.size(), size_t{4} << 20);
    EXPECT_GE(memory.PeakReserved(), int64_t{4} << 20);
    EXPECT_LE(memory.PeakReserved(), int64_t{64} << 20);
    EXPECT_EQ(memory.Reserved(), 0);
  }
  {
    TMemoryBudget memory(int64_t{1} << 20);
    std::string text = big;
    const TExpandResult r = ExpandTemplate(*maker, text, nullptr, 1, &memory);
    EXPECT_FALSE(r.Complete);
    EXPECT_NE(r.Problem.find("Speicher"), std::string::npos) << r.Problem;
    EXPECT_LE(memory.PeakReserved(), int64_t{1} << 20);
    EXPECT_LE(text.size(), size_t{1} << 20);
    EXPECT_EQ(memory.Reserved(), 0);
  }
}

// A build asked to stop stops inside a page, at the next placeholder or
// thumbnail cell, with the page unfinished.
TEST_F(TemplateEngine, AStopIsSeenInsideAPage) {
  AddPictures(3);
  std::atomic<bool> interrupted{false};
  maker->Interrupted = &interrupted;
  std::string text = "##IMGCOUNT## ##THUMBS## ##IMGCOUNT##";
  TExpandResult r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_FALSE(r.Stopped);
  EXPECT_TRUE(r.Complete);
  interrupted = true;
  text = "##IMGCOUNT## ##THUMBS## ##IMGCOUNT##";
  r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_TRUE(r.Stopped);
  EXPECT_FALSE(r.Complete);
  EXPECT_EQ(r.Replacements, 0);
  maker->Interrupted = nullptr;
  maker->Abort = true;
  r = ExpandTemplate(*maker, text, nullptr, 1);
  EXPECT_TRUE(r.Stopped);
}

}  // namespace

namespace {

// A "##" inside a quoted attribute value ends the placeholder there; each
// such placeholder is found with the line it starts on.
TEST(BrokenPlaceholders, FoundWithTheirLines) {
  const std::string text =
      "<p>##CAPTION##</p>\n"
      "<td>##EXIF-EXIFIMAGEWIDTH format=\"#,##0\"##</td>\n"
      "\n"
      "##EXIF-FNUMBER format=\"0.0\"## ##CALC-X format=\"##0.0\"## ##IMGCOUNT##\n";
  const std::vector<TBrokenPlaceholder> found = FindBrokenPlaceholders(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Line, 2);
  EXPECT_EQ(found[0].Text, "##EXIF-EXIFIMAGEWIDTH format=\"#,##");
  EXPECT_EQ(found[1].Line, 4);
  EXPECT_EQ(found[1].Text, "##CALC-X format=\"##");
  EXPECT_TRUE(FindBrokenPlaceholders("##A b=\"1\"## ## c ##").empty());
}

// A placeholder whose closing "##" is missing is found at the "##" that
// opens it, with the name after it; the scan then goes on from the "##" it
// took for the end, so the placeholders after it are not blamed.
TEST(BrokenPlaceholders, AMissingClosingPairIsFoundWhereItOpens) {
  struct Case {
    const char* text;
    std::vector<std::tuple<int32_t, std::string, int32_t>> found;  // line, text, end line
  };
  const Case cases[] = {
      {"<html>\n<h1>##CAPTION</h1>\n<a href=\"##NEXT##\">##IMGINDEX##</a>", {{2, "##CAPTION", 3}}},
      {"<h1>##CAPTION </h1>\n<p>##IMGINDEX##</p>", {{1, "##CAPTION", 2}}},
      {"<p>##DATE</p><p>##CAPTION</p>\n<p>##IMGCOUNT##</p>", {{1, "##DATE", 1}, {1, "##CAPTION", 2}}},
      {"##IMGINDEX##/##IMGCOUNT", {{1, "##IMGCOUNT", 0}}},
      // Sound placeholders: attributes, quoted or plain values, blanks and
      // line breaks between them.
      {"##IMGWIDTH mul=\"0.5\" add='10'## ##NEXTLINK\n  text=\"&gt;\" a-rel=\"next\"## ##X format=#,0## ####", {}},
      // A "##" that names nothing is no placeholder of the template's.
      {"<p>## Fotos</p>", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::tuple<int32_t, std::string, int32_t>> found;
    for (const TBrokenPlaceholder& b : FindBrokenPlaceholders(c.text)) {
      EXPECT_EQ(b.Kind, TPlaceholderBreak::NotClosed) << c.text;
      found.emplace_back(b.Line, b.Text, b.EndLine);
    }
    EXPECT_EQ(found, c.found) << c.text;
  }
  // The example gallery's templates are sound.
  for (const char* name : {"index.htm", "page.htm"}) {
    const std::string path =
        (std::filesystem::path(QRCL_TEST_DATA).parent_path().parent_path() / "example/templates" / name).string();
    EXPECT_TRUE(FindBrokenPlaceholders(ReadWholeFile(path)).empty()) << name;
  }
}

// Only <img> tags that show a missing output go; a ">" inside a quoted value
// or a placeholder does not end a tag early, and other tags stay.
TEST_F(TemplateEngine, TagsOfMissingImagesAreDropped) {
  AddPictures(3);
  TImageNode& p = *g->PictureAt(1);
  const std::string text =
      "<a href=\"##IMGURL##\"><img alt=\"a > b\" src=\"##THUMBURL##\" title=\"##CAPTION default=\">\"##\"></a>"
      "<imgx src=\"##THUMBURL##\"><IMG SRC='##IMGSRC##'/><img src=\"##PREVTHUMBURL##\"><img src=\"##NEXTTHUMBURL##\">";
  std::string all = text;
  EXPECT_EQ(DropTagsOfMissingImages(all, p), 0);
  EXPECT_EQ(all, text);

  p.LastThumbWidth = 0;  // the thumbnail's making failed
  std::string noThumb = text;
  EXPECT_EQ(DropTagsOfMissingImages(noThumb, p), 1);
  EXPECT_EQ(noThumb, "<a href=\"##IMGURL##\"></a><imgx src=\"##THUMBURL##\"><IMG SRC='##IMGSRC##'/>"
                     "<img src=\"##PREVTHUMBURL##\"><img src=\"##NEXTTHUMBURL##\">");
  p.LastImageFilename.clear();
  g->PictureAt(0)->LastThumbFilename.clear();
  g->PictureAt(2)->LastThumbHeight = 0;
  std::string none = text;
  EXPECT_EQ(DropTagsOfMissingImages(none, p), 4);
  EXPECT_EQ(none, "<a href=\"##IMGURL##\"></a><imgx src=\"##THUMBURL##\">");
  // A tag the text ends inside is left alone.
  std::string cut = "<img src=\"##THUMBURL##\"";
  EXPECT_EQ(DropTagsOfMissingImages(cut, p), 0);
  // Many tags, each dropped, the text between them kept in order.
  std::string many, expected;
  for (int i = 0; i < 30000; ++i) {
    many += "<p>" + std::to_string(i) + "</p><img src=\"##IMGSRC##\">";
    expected += "<p>" + std::to_string(i) + "</p>";
  }
  EXPECT_EQ(DropTagsOfMissingImages(many, p), 30000);
  EXPECT_EQ(many, expected);
}

// The URL placeholders of an output that was not made give an empty value,
// wherever they stand (a link around a picture, say): never a folder or a
// name of a file that is not there.
TEST_F(TemplateEngine, UrlsOfOutputsNotMadeAreEmpty) {
  const auto fresh = [this] {
    SetUp();
    g->ThumbsDestDir = "/out/thumbs/";
    g->ThumbsUrlPrefix = "thumbs";
    g->ImgDestDir = "/out/images/";
    g->ImgUrlPrefix = "images";
    AddPictures(3);
  };
  fresh();
  const std::string text = "<a href=\"##IMGSRC##\">|##THUMBURL##|##PREVTHUMBURL##|##NEXTTHUMBURL##";
  EXPECT_EQ(Expand(text, P(1), 0), "<a href=\"images/picture-0002.jpg\">|thumbs/thumbnail-0002.jpg|"
                                   "thumbs/thumbnail-0001.jpg|thumbs/thumbnail-0003.jpg");
  struct Case {
    const char* what;
    std::function<void()> fail;
    const char* expanded;
  };
  const Case cases[] = {
      {"display image not made", [this] { P(1)->LastImageWidth = 0; },
       "<a href=\"\">|thumbs/thumbnail-0002.jpg|thumbs/thumbnail-0001.jpg|thumbs/thumbnail-0003.jpg"},
      {"no display image name", [this] { P(1)->LastImageFilename.clear(); },
       "<a href=\"\">|thumbs/thumbnail-0002.jpg|thumbs/thumbnail-0001.jpg|thumbs/thumbnail-0003.jpg"},
      {"thumbnail not made", [this] { P(1)->LastThumbHeight = 0; },
       "<a href=\"images/picture-0002.jpg\">||thumbs/thumbnail-0001.jpg|thumbs/thumbnail-0003.jpg"},
      {"neighbours' thumbnails not made",
       [this] {
         P(0)->LastThumbFilename.clear();
         P(2)->LastThumbWidth = 0;
       },
       "<a href=\"images/picture-0002.jpg\">|thumbs/thumbnail-0002.jpg||"},
  };
  for (const Case& c : cases) {
    fresh();
    c.fail();
    EXPECT_EQ(Expand(text, P(1), 0), c.expanded) << c.what;
  }
}

}  // namespace

}  // namespace template_engine_test

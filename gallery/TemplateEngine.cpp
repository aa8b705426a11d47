#include "gallery/TemplateEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <unordered_map>

#include "base/profile.h"
#include "base/string_tools.h"
#include "base/xml_scanner.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/HtmlText.h"
#include "gallery/ImageInfo.h"
#include "gallery/BuildRecord.h"
#include "gallery/MemoryBudget.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "platform/datetime.h"
#include "platform/formatting.h"

namespace {

constexpr const char* kCrLf = "\r\n";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

class Expander;

// One placeholder name: as templates write it (upper case), where it has a
// value, and the function that makes the value from the placeholder as
// written, the current picture (never nullptr for a per-picture name) and
// the page number.
struct PlaceholderRow {
  std::string_view Name;
  TPlaceholderScope Scope;
  std::function<std::string(Expander&, const TPlaceholder&, TImageNode*, int32_t)> Value;
};

using PictureFunction = std::string (*)(Expander&, const TPlaceholder&, TImageNode&);
using PageFunction = std::string (*)(Expander&, const TPlaceholder&, int32_t);

PlaceholderRow OfPicture(std::string_view name, PictureFunction value) {
  return {name, TPlaceholderScope::Picture,
          [value](Expander& x, const TPlaceholder& ph, TImageNode* p, int32_t) { return value(x, ph, *p); }};
}

PlaceholderRow OfPage(std::string_view name, PageFunction value) {
  return {name, TPlaceholderScope::Page,
          [value](Expander& x, const TPlaceholder& ph, TImageNode*, int32_t page) { return value(x, ph, page); }};
}

// Wraps a text in double quotes as an HTML attribute value: a double quote
// inside (one that HtmlEncode kept inside a tag) becomes "&quot;", since a
// doubled quote would end the value.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += "&quot;";
    else out += c;
  }
  out += '"';
  return out;
}

// Restores the process-wide decimal separator that a decsep attribute set.
class DecimalSeparatorScope {
 public:
  explicit DecimalSeparatorScope(const std::string& decsep) : active_(!decsep.empty()) {
    if (!active_) return;
    saved_ = FormatSettings.DecimalSeparator;
    size_t end = 0;
    NextCodePoint(decsep, end);  // its first character, which may take several bytes
    FormatSettings.DecimalSeparator = decsep.substr(0, end);
  }
  ~DecimalSeparatorScope() {
    if (active_) FormatSettings.DecimalSeparator = saved_;
  }
  DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
  DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

 private:
  bool active_;
  std::string saved_;
};

// Whose value a placeholder asks for: its name, and the picture whose value
// it is (nullptr for a name of the page table, whose value is the page's).
struct ValueSource {
  std::string name;
  const TImageNode* picture = nullptr;
  bool operator==(const ValueSource& other) const { return picture == other.picture && name == other.name; }
};

// The budget one page's expansion shares with its nested expansions.
class Budget {
 public:
  Budget(TBuildRecord& maker, TMemoryBudget& memory) : maker_(maker), memory_(memory) {}
  ~Budget() { memory_.Release(reserved_); }
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  int64_t replacements = 0;
  bool exhausted = false;
  bool stopped = false;
  std::string problem;
  // The values being made now, in the expansions around the current one
  // (a table start or a cell is expanded while THUMBS's value is made).
  std::vector<ValueSource> making;
  std::vector<TRepeatedPlaceholder> repeated;

  // False, after setting `stopped`, when the build was asked to stop.
  bool GoOn() {
    if (exhausted) return false;
    if (!maker_.StopRequested()) return true;
    exhausted = stopped = true;
    problem = "Abgebrochen";
    return false;
  }
  // Changes the bytes that the page's buffers hold by `delta`; reserves
  // them from the memory budget while they fit in it; false, after setting
  // `exhausted`, when they do not.
  bool Hold(int64_t delta) {
    held_ += delta;
    if (held_ <= reserved_) return true;
    const int64_t limit = memory_.Limit();
    if (held_ > limit) {
      if (!exhausted)
        problem = "Die Seite braucht mehr Speicher, als das Speicherbudget erlaubt (" + IntToStr(limit) +
                  " Bytes, QRCL_MEMORY)";
      exhausted = true;
      return false;
    }
    // Reserved in steps, so that a growing page asks the budget a few times.
    constexpr int64_t kStep = int64_t{1} << 20;
    const int64_t want = std::min(limit, (held_ / kStep + 1) * kStep);
    reserved_ += memory_.Reserve(want - reserved_);
    return true;
  }
  // Whether the buffers may grow by `extra` bytes (reserved when so).
  bool Afford(int64_t extra) {
    const bool fits = Hold(extra);
    held_ -= extra;
    return fits;
  }
  // Whether `s` may grow by `more` bytes, besides `extra` bytes taken at
  // the same time: a string that outgrows its block takes a larger one
  // (twice as large at least) while the old one is still held.
  bool AffordAppend(const std::string& s, size_t more, size_t extra = 0) {
    const size_t needs = s.size() + more;
    const size_t grows = needs > s.capacity() ? std::max(2 * s.capacity(), needs) : 0;
    return Afford(static_cast<int64_t>(grows + extra));
  }
  // Records a placeholder met inside its own value, once per source.
  void NoteRepeated(const ValueSource& source) {
    if (repeatedSeen_.emplace(source.picture, source.name).second) repeated.push_back({source.picture, source.name});
  }

 private:
  TBuildRecord& maker_;
  TMemoryBudget& memory_;
  std::set<std::pair<const TImageNode*, std::string>> repeatedSeen_;  // what `repeated` holds
  int64_t held_ = 0;      // what the buffers hold now
  int64_t reserved_ = 0;  // reserved for them: the most they held, in steps
};

// The bytes an expansion's buffers hold, kept in the page's budget.
class HeldBytes {
 public:
  explicit HeldBytes(Budget& budget) : budget_(budget) {}
  ~HeldBytes() { budget_.Hold(-counted_); }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  // The buffers hold `bytes` now; false when that passes the budget.
  bool Set(size_t bytes) {
    const auto now = static_cast<int64_t>(bytes);
    const int64_t delta = now - counted_;
    counted_ = now;
    return budget_.Hold(delta);
  }

 private:
  Budget& budget_;
  int64_t counted_ = 0;
};

class Expander {
 public:
  Expander(TBuildRecord& maker, Budget& budget) : maker_(maker), g_(maker.Gallery), budget_(budget) {}

  // Expands `text`; `room` more bytes fit into the result without a copy.
  void Expand(std::string& text, TImageNode* picture, int32_t page, size_t room = 0);

  // The placeholder names, each spelled once: in one row with where it has a
  // value and the function that makes it, so a name added here is known and
  // expanded at once.
  static const std::vector<PlaceholderRow>& Rows();
  // The row of a name; nullptr when none has it (a metadata attribute).
  static const PlaceholderRow* FindRow(const std::string& name);
  // The index page that the page names speak of: on an index page the page
  // itself; on a picture page (page 0) the index page that shows the
  // picture, and 0 when there is none (the build makes no index page, and
  // no earlier build left that one).
  int32_t IndexPageOf(int32_t page, const TImageNode* picture) {
    if (page >= 1) return page;
    if (maker_.PageCount < 1) return 0;
    const int32_t shown = std::clamp(picture != nullptr ? g_.PageOfPicture(picture) : 1, 1, maker_.PageCount);
    return IndexUrl(shown).empty() ? 0 : shown;
  }

 private:
  std::string Value(const TPlaceholder& ph, TImageNode* picture, int32_t page);
  std::string MetadataValue(const TPlaceholder& ph, TImageNode& p);
  std::string Thumbs(int32_t page);
  std::string ThumbElement(const TImageNode& neighbour, const std::string& alt);
  // The URL of a picture's page; empty for a page this build does not
  // write and no earlier one left, so that no link leads nowhere.
  std::string PageUrl(const TImageNode& p) {
    const std::string& name = PageName(p);
    if (maker_.PicturePagesNotMade && !FileExists(g_.PageDir() + name)) return {};
    return MakeUrl(g_, "", name);
  }
  // The name of a picture's page in this build; empty while the build has
  // not named it.
  const std::string& PageName(const TImageNode& p) const {
    static const std::string kNone;
    const TPictureWork* work = maker_.WorkOf(p);
    return work != nullptr ? work->PageName : kNone;
  }
  // The link to a picture's page; the `none` value when there is no page.
  std::string PageLink(const TImageNode& p, const TPlaceholder& ph) {
    const std::string url = PageUrl(p);
    return url.empty() ? None(ph) : MakeLink(url, ph.Attributes);
  }
  // The link to an index page; the `none` value when there is no page.
  std::string IndexLink(int32_t n, const TPlaceholder& ph) {
    const std::string url = IndexUrl(n);
    return url.empty() ? None(ph) : MakeLink(url, ph.Attributes);
  }
  // The URL of an index page; empty for one this build does not write and
  // no earlier one left.
  std::string IndexUrl(int32_t n) {
    const std::string name = IndexPageName(g_, n);
    if (maker_.IndexPagesNotMade && !FileExists(g_.PageDir() + name)) return {};
    return MakeUrl(g_, "", name);
  }
  // The URL of a picture's thumbnail / display image; empty when it was not
  // made, so that no link points at a folder or a file that is not there.
  std::string ThumbUrl(const TImageNode& p) {
    return ThumbnailMade(p) ? MakeUrl(g_, g_.ThumbUrlPrefix(), p.LastThumbFilename) : std::string();
  }
  std::string ImageUrl(const TImageNode& p) {
    return DisplayImageMade(p) ? MakeUrl(g_, g_.ImageUrlPrefix(), p.LastImageFilename) : std::string();
  }
  std::string None(const TPlaceholder& ph) { return ph.Attributes.Value("none"); }
  // Whose value a placeholder of this name is, where `picture` is current.
  static const TImageNode* OwnerOf(const std::string& name, const TImageNode* picture) {
    const PlaceholderRow* row = FindRow(name);
    return row != nullptr && row->Scope == TPlaceholderScope::Page ? nullptr : picture;
  }
  std::string Scaled(int64_t value, const TPlaceholder& ph);
  int64_t Add(const TPlaceholder& ph);

  TBuildRecord& maker_;
  TGallery& g_;
  Budget& budget_;
};

// A name of the index pages' navigation: on a picture page it speaks of the
// index page that shows the picture; where the build makes no index page it
// is empty, a link form its `none` value, so that no page links to an index
// page never made.
PlaceholderRow OfIndexPage(std::string_view name, PageFunction value) {
  const bool link = name.size() > 4 && name.substr(name.size() - 4) == "LINK";
  return {name, TPlaceholderScope::Page,
          [value, link](Expander& x, const TPlaceholder& ph, TImageNode* p, int32_t page) {
            const int32_t index = x.IndexPageOf(page, p);
            if (index < 1) return link ? ph.Attributes.Value("none") : std::string();
            return value(x, ph, index);
          }};
}

int64_t Expander::Add(const TPlaceholder& ph) { return StrToIntDef(ph.Attributes.Value("add"), 0); }

// The recorded integer times mul, taken to the nearest integer (halves to
// even), plus add; values beyond 64 bits are clamped instead of overflowing.
std::string Expander::Scaled(int64_t value, const TPlaceholder& ph) {
  const double mul = ph.Attributes.Has("mul") ? StrToFloatDefSep(ph.Attributes.Value("mul"), '.', 1.0) : 1.0;
  const long double product = static_cast<long double>(value) * static_cast<long double>(mul);
  int64_t scaled;
  constexpr long double kLimit = 9.0e18L;
  if (std::isnan(product)) scaled = 0;
  else if (product >= kLimit) scaled = static_cast<int64_t>(kLimit);
  else if (product <= -kLimit) scaled = -static_cast<int64_t>(kLimit);
  else scaled = Round(product);
  return IntToStr(scaled + Add(ph));
}

std::string Expander::ThumbElement(const TImageNode& n, const std::string& alt) {
  // No thumbnail, no element: a browser would show a broken image.
  if (!ThumbnailMade(n)) return {};
  std::string s = "<img src=" + MakeUrl(g_, g_.ThumbUrlPrefix(), n.LastThumbFilename, '"');
  s += " alt=" + Quoted(HtmlEncode(alt));
  s += " width=" + Quoted(IntToStr(n.LastThumbWidth));
  s += " height=" + Quoted(IntToStr(n.LastThumbHeight));
  s += " border=" + Quoted(IntToStr(g_.ThumbBorder));
  if (g_.Xhtml) s += " /";
  s += ">";
  return s;
}

std::string Expander::MetadataValue(const TPlaceholder& ph, TImageNode& p) {
  // The default is the template author's own text and may hold markup; a
  // value read from the picture file is data and is escaped completely.
  const std::string& def = ph.Attributes.Value("default");
  const int32_t tagId = StrToIntDef(ph.Attributes.Value("tagid"), -1);
  TImageAttribute* attribute = nullptr;
  const TPictureWork* work = maker_.WorkOf(p);
  const TImageInfo* metadata = work != nullptr ? work->Metadata.get() : nullptr;
  if (metadata == nullptr || !metadata->FindAttribute(ph.Name, attribute, tagId)) return HtmlEncode(def);
  const int32_t index = StrToIntDef(ph.Attributes.Value("index"), -1);
  return HtmlEscapeAll(attribute->FormatValue(ph.Attributes.Value("format"), index));
}

const std::vector<PlaceholderRow>& Expander::Rows() {
  using X = Expander;
  using Ph = const TPlaceholder&;
  using P = TImageNode&;
  static const std::vector<PlaceholderRow> rows = {
      // ---- Of the current picture: on its page and in its thumbnail cell
      OfPicture("BACK", [](X& x, Ph, P p) {
        TImageNode* prev = p.PrevPicture();
        return prev != nullptr ? x.PageUrl(*prev) : x.IndexUrl(1);
      }),
      OfPicture("BACKLINK", [](X& x, Ph ph, P p) {
        return p.Prev != nullptr ? x.PageLink(*static_cast<TImageNode*>(p.Prev), ph) : x.None(ph);
      }),
      OfPicture("CAPTION", [](X&, Ph, P p) { return HtmlEncode(p.Caption); }),
      OfPicture("DATE", [](X&, Ph, P p) { return HtmlEncode(p.Date); }),
      OfPicture("DESCRIPTION", [](X& x, Ph, P p) { return HtmlEncodeMultiline(p.Description, x.g_.Xhtml); }),
      OfPicture("IMAGE", [](X& x, Ph, P p) -> std::string {
        if (!DisplayImageMade(p)) return {};
        const std::string alt = Quoted(HtmlEncode(p.AltText));
        std::string s = "<img src=" + MakeUrl(x.g_, x.g_.ImageUrlPrefix(), p.LastImageFilename, '"');
        s += " alt=" + alt + " title=" + alt;
        s += " width=" + Quoted(IntToStr(p.LastImageWidth));
        s += " height=" + Quoted(IntToStr(p.LastImageHeight));
        s += " border=" + Quoted(IntToStr(x.g_.ImgBorder));
        if (x.g_.Xhtml) s += " /";
        s += ">";
        return s;
      }),
      OfPicture("IMGSRC", [](X& x, Ph, P p) { return x.ImageUrl(p); }),
      OfPicture("IMGWIDTH", [](X& x, Ph ph, P p) { return x.Scaled(p.LastImageWidth, ph); }),
      OfPicture("IMGHEIGHT", [](X& x, Ph ph, P p) { return x.Scaled(p.LastImageHeight, ph); }),
      OfPicture("IMGORIGWIDTH", [](X& x, Ph ph, P p) { return x.Scaled(p.OriginalWidth, ph); }),
      OfPicture("IMGORIGHEIGHT", [](X& x, Ph ph, P p) { return x.Scaled(p.OriginalHeight, ph); }),
      OfPicture("IMGID", [](X&, Ph, P p) { return HtmlEncode(p.ImageId); }),
      OfPicture("IMGSIZE", [](X&, Ph, P p) { return HtmlEncode(FormatByteSize('\0', 1, p.LastImageFilesize)); }),
      OfPicture("FIRSTLINK", [](X& x, Ph ph, P p) {
        return p.Prev != nullptr ? x.PageLink(*static_cast<TImageNode*>(x.g_.First), ph) : x.None(ph);
      }),
      OfPicture("LASTLINK", [](X& x, Ph ph, P p) {
        return p.Next != nullptr ? x.PageLink(*static_cast<TImageNode*>(x.g_.Last), ph) : x.None(ph);
      }),
      OfPicture("NEXT", [](X& x, Ph, P p) {
        TImageNode* next = p.NextPicture();
        return next != nullptr ? x.PageUrl(*next) : x.IndexUrl(1);
      }),
      OfPicture("NEXTLINK", [](X& x, Ph ph, P p) {
        return p.Next != nullptr ? x.PageLink(*static_cast<TImageNode*>(p.Next), ph) : x.None(ph);
      }),
      OfPicture("NEXTTHUMB", [](X& x, Ph, P p) {
        TImageNode* next = p.NextPicture();
        return next != nullptr ? x.ThumbElement(*next, next->AltText) : std::string();
      }),
      OfPicture("NEXTTHUMBURL", [](X& x, Ph, P p) {
        TImageNode* next = p.NextPicture();
        return next != nullptr ? x.ThumbUrl(*next) : std::string();
      }),
      OfPicture("PREVTHUMB", [](X& x, Ph, P p) {
        TImageNode* prev = p.PrevPicture();
        return prev != nullptr ? x.ThumbElement(*prev, prev->Caption) : std::string();
      }),
      OfPicture("PREVTHUMBURL", [](X& x, Ph, P p) {
        TImageNode* prev = p.PrevPicture();
        return prev != nullptr ? x.ThumbUrl(*prev) : std::string();
      }),
      OfPicture("TECHNICALS", [](X& x, Ph, P p) { return HtmlEncodeMultiline(p.Technicals, x.g_.Xhtml); }),
      OfPicture("IMGINDEX", [](X& x, Ph ph, P p) { return IntToStr(int64_t{p.Position()} + 1 + x.Add(ph)); }),
      OfPicture("IMGJPEGQUALITY", [](X& x, Ph, P p) -> std::string {
        if (p.ImgJpegType == ijmOnlyCopy) return "100";
        if (p.ImgJpegType == ijmSpecify) return IntToStr(p.ImgJpegQuality);
        return IntToStr(x.g_.JpegQuality);
      }),
      OfPicture("IMGALT", [](X&, Ph, P p) { return HtmlEncode(p.AltText); }),
      OfPicture("IMGGUID", [](X& x, Ph, P p) {
        bool made = false;
        const std::string& guid = p.EnsureGuid(made);
        if (made) x.maker_.MarkChanged();
        return HtmlEncode(guid);
      }),
      OfPicture("IMGALTTEXT", [](X&, Ph, P p) { return HtmlEncode(p.AltOrCaption()); }),
      OfPicture("ORIGIMGSIZE", [](X&, Ph, P p) { return HtmlEncode(FormatByteSize('\0', 1, GetFileSize64(p.Filename))); }),
      // A name on disk is no markup the user typed: escaped completely.
      OfPicture("ORIGFILE", [](X&, Ph, P p) { return HtmlEscapeAll(ExtractFileName(p.Filename)); }),
      OfPicture("ORIGFILEONLY", [](X&, Ph, P p) { return HtmlEscapeAll(ExtractFileNameOnly(p.Filename)); }),
      OfPicture("ORIGPATH", [](X&, Ph, P p) { return HtmlEscapeAll(ExtractFilePath(p.Filename)); }),
      OfPicture("OVERVIEW", [](X& x, Ph, P p) { return x.IndexUrl(x.g_.PageOfPicture(&p)); }),
      OfPicture("THUMBURL", [](X& x, Ph, P p) { return x.ThumbUrl(p); }),
      OfPicture("THUMBHEIGHT", [](X& x, Ph ph, P p) { return x.Scaled(p.LastThumbHeight, ph); }),
      OfPicture("THUMBWIDTH", [](X& x, Ph ph, P p) { return x.Scaled(p.LastThumbWidth, ph); }),
      OfPicture("IMGURL", [](X& x, Ph, P p) { return x.PageUrl(p); }),

      // ---- Of the gallery and the page: on every page
      OfPage("GALLERYNAME", [](X& x, Ph, int32_t) { return HtmlEncode(x.g_.GalleryName); }),
      OfPage("GALLERYDESCRIPTION", [](X& x, Ph, int32_t) { return HtmlEncodeMultiline(x.g_.GalleryDescription, x.g_.Xhtml); }),
      OfPage("QRVERSION", [](X&, Ph, int32_t) { return ProductVersionText(); }),
      OfPage("CALLINGPAGE", [](X& x, Ph, int32_t) { return x.g_.CallingPage; }),
      OfPage("CREATIONDATE", [](X& x, Ph ph, int32_t) {
        const std::string& format = ph.Attributes.Value("format");
        return HtmlEncode(FormatDateTime(format.empty() ? DateFormat : format, x.maker_.StartTime));
      }),
      OfPage("IMGCOUNT", [](X& x, Ph, int32_t) { return IntToStr(x.g_.PictureCount()); }),
      OfPage("JPEGQUALITY", [](X& x, Ph, int32_t) { return IntToStr(x.g_.JpegQuality); }),
      OfPage("IMAGEBORDER", [](X& x, Ph, int32_t) { return IntToStr(x.g_.ImgBorder); }),
      OfPage("THUMBS", [](X& x, Ph, int32_t page) { return x.Thumbs(page); }),
      OfPage("THUMBBORDER", [](X& x, Ph, int32_t) { return IntToStr(x.g_.ThumbBorder); }),
      OfPage("FIRST", [](X& x, Ph, int32_t) {
        return x.g_.PictureCount() > 0 ? x.PageUrl(*static_cast<TImageNode*>(x.g_.First)) : std::string();
      }),
      OfPage("LAST", [](X& x, Ph, int32_t) {
        return x.g_.PictureCount() > 0 ? x.PageUrl(*static_cast<TImageNode*>(x.g_.Last)) : std::string();
      }),
      OfPage("PAGECOUNT", [](X& x, Ph, int32_t) { return IntToStr(x.maker_.PageCount); }),
      OfIndexPage("PAGEINDEX", [](X& x, Ph ph, int32_t page) { return IntToStr(int64_t{page} + x.Add(ph)); }),
      OfIndexPage("PAGENEXT", [](X& x, Ph, int32_t page) { return x.IndexUrl(page == x.maker_.PageCount ? 1 : page + 1); }),
      OfIndexPage("PAGENEXTLINK", [](X& x, Ph ph, int32_t page) {
        return page == x.maker_.PageCount ? x.None(ph) : x.IndexLink(page + 1, ph);
      }),
      OfIndexPage("PAGEPREV", [](X& x, Ph, int32_t page) { return x.IndexUrl(page == 1 ? x.maker_.PageCount : page - 1); }),
      OfIndexPage("PAGEPREVLINK", [](X& x, Ph ph, int32_t page) {
        return page == 1 ? x.None(ph) : x.IndexLink(page - 1, ph);
      }),
      OfIndexPage("PAGEFIRST", [](X& x, Ph, int32_t) { return x.IndexUrl(1); }),
      OfIndexPage("PAGEFIRSTLINK", [](X& x, Ph ph, int32_t page) {
        return page < 2 ? x.None(ph) : x.IndexLink(1, ph);
      }),
      OfIndexPage("PAGELAST", [](X& x, Ph, int32_t) { return x.IndexUrl(x.maker_.PageCount); }),
      OfIndexPage("PAGELASTLINK", [](X& x, Ph ph, int32_t page) {
        return page < x.maker_.PageCount ? x.IndexLink(x.maker_.PageCount, ph) : x.None(ph);
      }),
      OfIndexPage("PAGEFIRSTIMGINDEX", [](X& x, Ph ph, int32_t page) {
        return IntToStr((int64_t{page} - 1) * x.g_.ThumbsPerPage + 1 + x.Add(ph));
      }),
      OfIndexPage("PAGELASTIMGINDEX", [](X& x, Ph ph, int32_t page) {
        const int64_t count = x.g_.PictureCount();
        int64_t last = int64_t{page} * x.g_.ThumbsPerPage;
        if (x.g_.ThumbsPerPage <= 0 || count < last) last = count;
        return IntToStr(last + x.Add(ph));
      }),
  };
  return rows;
}

const PlaceholderRow* Expander::FindRow(const std::string& name) {
  static const std::unordered_map<std::string_view, const PlaceholderRow*> byName = [] {
    std::unordered_map<std::string_view, const PlaceholderRow*> map;
    for (const PlaceholderRow& row : Rows()) map.emplace(row.Name, &row);
    return map;
  }();
  const auto it = byName.find(name);
  return it != byName.end() ? it->second : nullptr;
}

std::string Expander::Value(const TPlaceholder& ph, TImageNode* picture, int32_t page) {
  const PlaceholderRow* row = FindRow(ph.Name);
  if (row != nullptr && row->Scope == TPlaceholderScope::Page) return row->Value(*this, ph, picture, page);
  if (picture == nullptr) return {};
  if (row != nullptr) return row->Value(*this, ph, picture, page);
  return MetadataValue(ph, *picture);
}

std::string Expander::Thumbs(int32_t page) {
  std::string start = g_.ThumbTableStartTag;
  Expand(start, nullptr, page);
  std::string out = start + kCrLf;
  HeldBytes held(budget_);
  const auto& pictures = g_.Pictures();
  int64_t from = 0, to = static_cast<int64_t>(pictures.size());  // [from, to)
  if (g_.ThumbsPerPage > 0) {
    from = (int64_t{page} - 1) * g_.ThumbsPerPage;
    to = std::min<int64_t>(from + g_.ThumbsPerPage, to);
    if (from < 0) from = to;  // picture pages (page 0) list no picture
  }
  // Rows need a positive width; a gallery without one is refused before any
  // build, this only keeps the arithmetic defined.
  const int64_t perRow = g_.ThumbsHorz > 0 ? g_.ThumbsHorz : 1;
  int64_t c = 0;
  for (int64_t i = from; i < to && budget_.GoOn(); ++i, ++c) {
    if (c % perRow == 0) {
      if (c > 0) out += "  " + g_.ThumbRowEndTag + kCrLf;
      out += "  " + g_.ThumbRowStartTag + kCrLf;
    }
    std::string cell = g_.ThumbCellHtml;
    DropTagsOfMissingImages(cell, *pictures[static_cast<size_t>(i)]);
    Expand(cell, pictures[static_cast<size_t>(i)], page);
    if (!budget_.AffordAppend(out, cell.size())) break;
    if (out.size() + cell.size() > kMaxExpandedTextSize) {
      budget_.exhausted = true;
      budget_.problem = "Der Text wird zu lang (mehr als " + IntToStr(static_cast<int64_t>(kMaxExpandedTextSize)) + " Bytes)";
      break;
    }
    out += cell;
    if (!held.Set(out.capacity())) break;
  }
  out += "  " + g_.ThumbRowEndTag + kCrLf;
  out += g_.ThumbTableEndTag + kCrLf;
  return out;
}

// Scans with the rule that every search starts again at the first character
// after a replacement. Since the first "##" was found at the placeholder and
// the character before it is no "#", nothing before the placeholder can take
// part in a later match; so that prefix is final and the scan resumes at the
// inserted value, which keeps the work linear in the text produced.
//
// Each inserted value is a region of the text that remembers whose value it
// is. A placeholder found inside the value of the same name and picture (or
// while that value is being made, by the expansions of THUMBS) would bring
// that value back without end: it is shown as written instead, inert, and
// the scan goes on after it. So every value is expanded inside itself at
// most once, and a page costs what its template and its texts hold.
void Expander::Expand(std::string& text, TImageNode* picture, int32_t page, size_t room) {
  if (!budget_.GoOn()) return;
  // A value inserted into the text: it ends where `fromEnd` bytes of the
  // buffer are left (the text after it is not changed before the scan
  // passes it). Inner regions end no later than outer ones.
  struct Region {
    ValueSource source;
    size_t fromEnd;
  };
  std::vector<Region> regions;
  const auto comesBack = [&](const ValueSource& source) {
    for (const Region& r : regions)
      if (r.source == source) return true;
    return std::find(budget_.making.begin(), budget_.making.end(), source) != budget_.making.end();
  };
  HeldBytes held(budget_);
  std::string out;
  out.reserve(text.size());
  std::string buf = std::move(text);
  size_t cur = 0;  // the unscanned text is buf[cur..]
  held.Set(out.capacity() + buf.capacity());
  for (;;) {
    const std::string_view rest(buf.data() + cur, buf.size() - cur);
    const size_t open = rest.find("##");
    if (open == std::string_view::npos) break;
    const size_t close = rest.find("##", open + 2);
    if (close == std::string_view::npos) break;
    if (!budget_.GoOn()) break;
    if (budget_.replacements >= kMaxTemplateReplacements) {
      budget_.exhausted = true;
      budget_.problem = "Zu viele Platzhalter-Ersetzungen (mehr als " + IntToStr(kMaxTemplateReplacements) + ")";
      break;
    }
    const size_t left = buf.size() - cur - open;  // bytes from the placeholder to the end
    while (!regions.empty() && regions.back().fromEnd >= left) regions.pop_back();
    const size_t tail = cur + close + 2;  // first character after the placeholder
    const size_t keep = buf.size() - tail;

    TPlaceholder ph;
    ParsePlaceholder(std::string(rest.substr(open + 2, close - open - 2)), ph);
    ValueSource source{ph.Name, OwnerOf(ph.Name, picture)};
    if (comesBack(source)) {
      // Shown as written; its "#" made inert, so that no later scan (of the
      // page around a thumbnail cell) takes it up again.
      if (!budget_.AffordAppend(out, close + 2 + 16)) break;
      out.append(rest.data(), open);
      out += "&#35;&#35;";
      out.append(rest.data() + open + 2, close - open - 2);
      out += "&#35;&#35;";
      cur = tail;
      budget_.NoteRepeated(source);
      if (!held.Set(out.capacity() + buf.capacity())) break;
      continue;
    }
    ++budget_.replacements;

    std::string value;
    {
      // The values this one is made inside stay being made while it is.
      const size_t outer = budget_.making.size();
      for (const Region& r : regions) budget_.making.push_back(r.source);
      budget_.making.push_back(source);
      struct Restore {
        std::vector<ValueSource>& making;
        size_t size;
        ~Restore() { making.resize(size); }
      } restore{budget_.making, outer};
      DecimalSeparatorScope separator(ph.Attributes.Value("decsep"));
      value = Value(ph, picture, page);
    }
    if (budget_.stopped) break;
    if (out.size() + open + value.size() + keep > kMaxExpandedTextSize) {
      budget_.exhausted = true;
      budget_.problem = "Der Text wird zu lang (mehr als " + IntToStr(static_cast<int64_t>(kMaxExpandedTextSize)) + " Bytes)";
      break;
    }
    // What the buffers take while the value goes in: the value, a larger
    // block for `out`, and a new buffer while the old one is read.
    const size_t rebuilt = value.size() <= tail ? 0 : std::max<size_t>(keep + value.size(), 256) + value.size() + keep;
    if (!budget_.AffordAppend(out, open, value.size() + rebuilt)) break;
    out.append(rest.data(), open);
    if (value.size() <= tail) {
      // The consumed part of the buffer takes the value in place.
      cur = tail - value.size();
      std::memcpy(buf.data() + cur, value.data(), value.size());
    } else {
      // Leave room in front as large as what is kept, so growing values
      // rebuild the buffer only a logarithmic number of times.
      const size_t gap = std::max<size_t>(keep + value.size(), 256);
      std::string next(gap, '\0');
      next += value;
      next.append(buf, tail, keep);
      buf = std::move(next);
      cur = gap;
    }
    // Regions that ended inside the placeholder now end with the value,
    // which stands inside them as the placeholder did.
    for (Region& r : regions) r.fromEnd = std::min(r.fromEnd, keep);
    if (!value.empty()) regions.push_back({std::move(source), keep});
    if (!held.Set(out.capacity() + buf.capacity())) break;
  }
  const size_t left = buf.size() - cur;
  if (out.size() + left + room > out.capacity() && budget_.AffordAppend(out, left + room))
    out.reserve(out.size() + left + room);
  out.append(buf, cur, std::string::npos);
  text = std::move(out);
}

}  // namespace

const std::string& TPlaceholderAttrs::Value(const std::string& name) const {
  static const std::string kEmpty;
  for (const auto& [n, v] : Items)
    if (n == name) return v;
  return kEmpty;
}

bool TPlaceholderAttrs::Has(const std::string& name) const {
  for (const auto& item : Items)
    if (item.first == name) return true;
  return false;
}

void ParsePlaceholder(const std::string& body, TPlaceholder& ph) {
  size_t first = 0, last = body.size();
  while (first < last && IsBlank(body[first])) ++first;
  while (last > first && IsBlank(body[last - 1])) --last;
  const std::string trimmed = body.substr(first, last - first);
  const size_t split = trimmed.find_first_of("\t\n\r ");
  ph.Attributes.Items.clear();
  if (split == std::string::npos) {
    ph.Name = AnsiUpperCase(trimmed);
    return;
  }
  ph.Name = AnsiUpperCase(trimmed.substr(0, split));
  TAttrList attrs;
  attrs.ParseAttributes(trimmed.substr(split + 1));
  for (int i = 0; i < attrs.Count(); ++i) ph.Attributes.Items.emplace_back(AnsiLowerCase(attrs.NameAt(i)), attrs.ValueAt(i));
}

TPlaceholder FindPlaceholder(const std::string& text, size_t start) {
  TPlaceholder ph;
  if (start < 1 || start > text.size() + 1) return ph;
  const size_t open = text.find("##", start - 1);
  if (open == std::string::npos) return ph;
  const size_t close = text.find("##", open + 2);
  if (close == std::string::npos) return ph;
  ParsePlaceholder(text.substr(open + 2, close - open - 2), ph);
  ph.Position = open + 1;
  ph.Length = close + 2 - open;
  return ph;
}

std::string MakeLink(const std::string& url, const TPlaceholderAttrs& attrs) {
  std::string s = attrs.Value("pre") + "<a href=\"" + url + "\"";
  for (const auto& [name, value] : attrs.Items) {
    if (name == "pre" || name == "text" || name == "post" || name == "none") continue;
    s += ' ';
    s += name.rfind("a-", 0) == 0 ? name.substr(2) : name;
    // A double quote that HtmlEncode keeps inside a tag must not end the value.
    s += "=" + Quoted(HtmlEncode(value));
  }
  s += ">" + attrs.Value("text") + "</a>" + attrs.Value("post");
  return s;
}

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Whether `rest`, the part of a placeholder after its name, is what a
// placeholder may hold there: blanks and attributes (a name, "=" and a
// quoted or plain value). Any other character outside a quoted value (a
// "<" of the page's markup, say) shows that the scan ran past the
// placeholder's end.
bool HoldsOnlyAttributes(std::string_view rest) {
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (IsBlank(c) || IsNameCharacter(c) || c == ':' || c == '.') continue;
    if (c == '=') {
      // A value: quoted up to its closing quote, else up to a blank.
      if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\'')) {
        const size_t close = rest.find(rest[i + 1], i + 2);
        if (close == std::string_view::npos) return true;
        i = close;
      } else {
        while (i + 1 < rest.size() && !IsBlank(rest[i + 1])) ++i;
      }
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::vector<TBrokenPlaceholder> FindBrokenPlaceholders(const std::string& text) {
  std::vector<TBrokenPlaceholder> result;
  int32_t line = 1;
  size_t counted = 0;  // newlines are counted up to here
  const auto lineAt = [&](size_t at) {
    line += static_cast<int32_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                            text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    counted = at;
    return line;
  };
  for (size_t from = 0;;) {
    const size_t open = text.find("##", from);
    if (open == std::string::npos) break;
    const size_t close = text.find("##", open + 2);
    // The name right after the "##"; a placeholder's name never has
    // anything between.
    size_t nameEnd = open + 2;
    while (nameEnd < text.size() && IsNameCharacter(text[nameEnd])) ++nameEnd;
    const std::string name = text.substr(open + 2, nameEnd - open - 2);
    if (close == std::string::npos) {
      // A name no "##" follows stays on the page as text.
      if (!name.empty()) result.push_back({lineAt(open), "##" + name, TPlaceholderBreak::NotClosed, 0});
      break;
    }
    const std::string_view body(text.data() + open + 2, close - open - 2);
    const std::string_view rest = body.substr(name.size());
    // A name followed by the page's markup: the "##" after the name was
    // forgotten, and the scan pairs this "##" with the next one. The search
    // goes on from that one, which begins the next placeholder.
    const bool markupAfterName = !name.empty() && !rest.empty() && !IsBlank(rest[0]);
    if (markupAfterName || (!name.empty() && std::count(body.begin(), body.end(), '"') % 2 == 0 &&
                            !HoldsOnlyAttributes(rest))) {
      const int32_t at = lineAt(open);
      result.push_back({at, "##" + name, TPlaceholderBreak::NotClosed, lineAt(close)});
      from = close;
      continue;
    }
    // A quoted attribute value left open: the "##" that closed the
    // placeholder belongs to the value.
    if (std::count(body.begin(), body.end(), '"') % 2 != 0) {
      result.push_back({lineAt(open), text.substr(open, close + 2 - open)});
      // The scan of the page goes on from here, but the search for the
      // next one resumes where the placeholder was meant to end (after the
      // value's closing quote), so its rest is not taken for another one.
      const size_t quote = text.find('"', close + 2);
      const size_t end = quote == std::string::npos ? std::string::npos : text.find("##", quote + 1);
      if (end == std::string::npos) break;
      from = end + 2;
      continue;
    }
    from = close + 2;
  }
  return result;
}

std::vector<TPlaceholderName> PlaceholderNames() {
  std::vector<TPlaceholderName> names;
  for (const PlaceholderRow& row : Expander::Rows()) names.push_back({row.Name, row.Scope});
  return names;
}

bool ThumbnailMade(const TImageNode& p) {
  return !p.LastThumbFilename.empty() && p.LastThumbWidth > 0 && p.LastThumbHeight > 0;
}

bool DisplayImageMade(const TImageNode& p) {
  return !p.LastImageFilename.empty() && p.LastImageWidth > 0 && p.LastImageHeight > 0;
}

namespace {

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view what) {
  if (text.size() - at < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != what[i]) return false;
  return true;
}

// The end (one past the ">") of the tag that begins at `start`; npos when
// the text ends inside it. Placeholders and quoted values may hold ">".
size_t TagEnd(const std::string& text, size_t start) {
  char quote = 0;
  for (size_t i = start + 1; i < text.size();) {
    if (text.compare(i, 2, "##") == 0) {
      const size_t close = text.find("##", i + 2);
      if (close == std::string::npos) return std::string::npos;
      i = close + 2;
      continue;
    }
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
    ++i;
  }
  return std::string::npos;
}

// Whether the tag text uses a placeholder that shows an output that is missing.
bool ShowsMissingImage(std::string_view tag, const TImageNode& p) {
  for (size_t from = 0;;) {
    const size_t open = tag.find("##", from);
    if (open == std::string_view::npos) return false;
    const size_t close = tag.find("##", open + 2);
    if (close == std::string_view::npos) return false;
    TPlaceholder ph;
    ParsePlaceholder(std::string(tag.substr(open + 2, close - open - 2)), ph);
    if (ph.Name == "THUMBURL" && !ThumbnailMade(p)) return true;
    if (ph.Name == "IMGSRC" && !DisplayImageMade(p)) return true;
    if (ph.Name == "PREVTHUMBURL" || ph.Name == "NEXTTHUMBURL") {
      const TImageNode* neighbour = ph.Name == "PREVTHUMBURL" ? p.PrevPicture() : p.NextPicture();
      if (neighbour != nullptr && !ThumbnailMade(*neighbour)) return true;
    }
    from = close + 2;
  }
}

}  // namespace

int32_t DropTagsOfMissingImages(std::string& text, const TImageNode& p) {
  // The text without the dropped tags is put together in one pass: erasing
  // each tag in place would move the rest of the text once per tag.
  int32_t dropped = 0;
  std::string kept;
  size_t copied = 0;  // text[..copied) is in `kept` or dropped
  for (size_t from = 0;;) {
    const size_t start = text.find('<', from);
    if (start == std::string::npos) break;
    from = start + 1;
    if (!StartsWithNoCase(text, start, "<img")) continue;
    const size_t after = start + 4;
    if (after < text.size() && !std::isspace(static_cast<unsigned char>(text[after])) && text[after] != '/' &&
        text[after] != '>')
      continue;
    const size_t end = TagEnd(text, start);
    if (end == std::string::npos) break;
    if (!ShowsMissingImage(std::string_view(text).substr(start, end - start), p)) continue;
    kept.append(text, copied, start - copied);
    copied = end;
    from = end;
    ++dropped;
  }
  if (dropped == 0) return 0;
  kept.append(text, copied, std::string::npos);
  text = std::move(kept);
  return dropped;
}

TExpandResult ExpandTemplate(TBuildRecord& maker, std::string& text, TImageNode* picture, int32_t page,
                             TMemoryBudget* memory) {
  Budget budget(maker, memory != nullptr ? *memory : TMemoryBudget::Process());
  if (picture != nullptr) DropTagsOfMissingImages(text, *picture);
  // The page step appends its closing comment.
  constexpr size_t kRoomAfterPage = 256;
  Expander(maker, budget).Expand(text, picture, page, kRoomAfterPage);
  TExpandResult result;
  result.Complete = !budget.exhausted;
  result.Stopped = budget.stopped;
  result.Problem = budget.problem;
  result.Repeated = std::move(budget.repeated);
  result.Replacements = budget.replacements;
  return result;
}

// The template engine: replaces every "##NAME attributes##" placeholder of a
// page template by a value from the gallery, the current picture or the
// picture's metadata. Inserted values are scanned again, so a value may hold
// placeholders; one that would bring back a placeholder whose value is being
// made is shown as written instead, and a budget of replacements, text size
// and memory bounds the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TBuildRecord;
class TImageNode;
class TMemoryBudget;

// One expansion of a page (all nested expansions of table tags and cells
// included) stops after this many replacements ...
inline constexpr int64_t kMaxTemplateReplacements = 1'000'000;
// ... or when the text would grow beyond this many bytes, or its buffers
// beyond what the memory budget holds.
inline constexpr size_t kMaxExpandedTextSize = size_t{128} << 20;

// A placeholder's attributes in scan order (sorted by name as written), the
// names lower-cased.
struct TPlaceholderAttrs {
  std::vector<std::pair<std::string, std::string>> Items;
  // Value of the first attribute named `name` (lower case), empty if none.
  const std::string& Value(const std::string& name) const;
  bool Has(const std::string& name) const;
};

struct TPlaceholder {
  size_t Position = 0;  // 1-based position of the first "#"
  size_t Length = 0;    // through the last "#"; 0 when there is none
  std::string Name;     // upper-cased first word of the body
  TPlaceholderAttrs Attributes;
};

// Where a placeholder name has a value: on every page, or only where a
// picture is current (its page and its thumbnail cell; elsewhere the value
// is empty).
enum class TPlaceholderScope : uint8_t { Page, Picture };

struct TPlaceholderName {
  std::string_view Name;  // upper case
  TPlaceholderScope Scope;
};
// The names the engine gives a value of its own, in the order of its table;
// any other name is an attribute of the current picture's metadata.
std::vector<TPlaceholderName> PlaceholderNames();

// Finds the next complete placeholder at or after the 1-based position
// `start`; Length is 0 when there is none.
TPlaceholder FindPlaceholder(const std::string& text, size_t start);
// Splits a placeholder body into its name and attributes.
void ParsePlaceholder(const std::string& body, TPlaceholder& placeholder);

// The link form of the *LINK names.
std::string MakeLink(const std::string& url, const TPlaceholderAttrs& attributes);

// A placeholder met inside the value of the same placeholder (a caption
// that holds "##CAPTION##", a description that holds the caption that holds
// the description): it is shown as written, its "#" as "&#35;", and
// expanded no further.
struct TRepeatedPlaceholder {
  const TImageNode* Picture = nullptr;  // the current picture; nullptr where none is
  std::string Name;                     // upper case
};

struct TExpandResult {
  bool Complete = true;  // false when the budget stopped the expansion
  bool Stopped = false;  // the build was asked to stop (the text is unfinished)
  std::string Problem;   // what stopped it
  // Each placeholder shown as written since it came back inside its own
  // value, once per picture and name, in the order met.
  std::vector<TRepeatedPlaceholder> Repeated;
  int64_t Replacements = 0;  // placeholders replaced, all nested expansions included
};

// How a placeholder is broken.
enum class TPlaceholderBreak : uint8_t {
  // A "##" inside one of its quoted attribute values ends it too early (a
  // number picture such as "#,##0"): the rest of it then shows on the page
  // as text, and the page comes out garbled.
  HashesInValue,
  // Its closing "##" is missing ("<h1>##CAPTION</h1>"): the scan takes the
  // next "##" (the start of the next placeholder) for its end, and from
  // there on every placeholder is cut in the wrong place.
  NotClosed,
};
struct TBrokenPlaceholder {
  int32_t Line = 0;   // 1-based line of the template where it starts
  std::string Text;   // the placeholder as the scan cuts it, "##" included
                      // (NotClosed: "##" and the name after it)
  TPlaceholderBreak Kind = TPlaceholderBreak::HashesInValue;
  // NotClosed: the line of the "##" the scan takes for its end; 0 when the
  // text has none (it then stays on the page as text).
  int32_t EndLine = 0;
};
// Every such placeholder of a template's text, in the order of the scan,
// which reads past each one where it was meant to end.
std::vector<TBrokenPlaceholder> FindBrokenPlaceholders(const std::string& text);

// Whether a picture's thumbnail / display image was made, so that a page
// can show it: a recorded name and a recorded size.
bool ThumbnailMade(const TImageNode& picture);
bool DisplayImageMade(const TImageNode& picture);
// Removes from a template text that is expanded for `picture` every <img>
// tag that would show an output that was not made (a broken image in the
// browser): a tag that uses THUMBURL or IMGSRC of the picture, or
// PREVTHUMBURL or NEXTTHUMBURL of a neighbour, when that output is missing.
// The text around it (captions, links) stays. Returns how many it removed.
int32_t DropTagsOfMissingImages(std::string& text, const TImageNode& picture);

// Expands all placeholders of `text` for the current picture (nullptr on
// index pages) and page number `page` (1.. on index pages, 0 on picture
// pages) of the build `maker` (its gallery, start time and page count, and
// its pictures' page names and metadata; a GUID made for a picture is
// recorded there as a change). The buffers of the expansion are reserved
// from `memory` (the process's budget when nullptr) while it runs. When the
// budget is spent, or the build is asked to stop (checked at every
// placeholder and thumbnail cell), the rest of the text stays as it is.
TExpandResult ExpandTemplate(TBuildRecord& maker, std::string& text, TImageNode* picture, int32_t page,
                             TMemoryBudget* memory = nullptr);

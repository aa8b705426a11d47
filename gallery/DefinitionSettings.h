// The settings the gallery definition file records, each spelled once: its
// element, the field it stands for, the form of its value, its start tag and
// when it is written. The reader, the writer and the warning about unknown
// elements all walk these two tables, so a setting added here is read,
// written back and known at once.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TAttrList;
class TGallery;
class TImageNode;

// How a value stands in the file.
enum class TValueForm : uint8_t {
  Text,        // the element's text, escaped
  Word,        // a number or a keyword, written as it is
  Attributes,  // attributes of an empty element, written as they are
};

template <class Owner>
struct TSetting {
  const char* Element = nullptr;
  TValueForm Form = TValueForm::Text;
  // The value as written (unescaped); empty for an older element that is
  // only read.
  std::function<std::string(const Owner&)> Write;
  // Whether the element is written at all; empty: always (when it has
  // Write).
  std::function<bool(const Owner&)> Written;
  // Sets the field from the element's text (Text and Word forms) or from
  // its attributes (Attributes form).
  std::function<void(Owner&, const std::string&)> Read;
  std::function<void(Owner&, const TAttrList&)> ReadAttributes;
  // The start tag keeps blanks and line breaks (xml:space="preserve") for
  // every value, not only for those that need it.
  bool PreservesSpace = false;
  // A text of lines (shown with a line break for each): read without
  // xml:space="preserve", its line breaks stay, while blanks at the ends of
  // each line are dropped, runs of blanks and tabs become one blank, and
  // empty lines at either end of the text are dropped.
  bool KeepsLineBreaks = false;
  // The field is emptied at the start tag, so that an element written empty
  // reads back empty instead of keeping the profile default.
  bool ClearedAtStart = false;
  // The text names a file or folder (or a part of such names), where every
  // character counts: a control character, which XML allows only as a
  // reference, is written as one ("&#1;"), which the reader takes back,
  // instead of being left out as in other texts.
  bool NamesFile = false;
};

using THeadSetting = TSetting<TGallery>;
using TImageSetting = TSetting<TImageNode>;

// The elements of <head>, in the order they are written.
const std::vector<THeadSetting>& HeadSettings();
// The elements of one <image>, in the order they are written.
const std::vector<TImageSetting>& ImageSettings();

// The setting of an element name; nullptr when the table has none.
const THeadSetting* FindHeadSetting(std::string_view element);
const TImageSetting* FindImageSetting(std::string_view element);

// The element names of each table, sorted.
const std::set<std::string, std::less<>>& HeadElementNames();
const std::set<std::string, std::less<>>& ImageElementNames();

// A small, lenient, non-validating pull scanner for XML documents: it loads a
// whole document into one buffer and hands it out part by part (declaration,
// comment, processing instruction, DOCTYPE, tags, text, CDATA), reading the
// DTD's entity, element and attribute-list declarations on the way.
//
// Text handed out is UTF-8. A document whose XML declaration names an
// encoding other than UTF-8 is converted to UTF-8 when it is loaded
// (Windows-1252 for "windows-1252", "iso-8859-1", "us-ascii" and names the
// system does not know); any other document is taken as UTF-8, and malformed
// UTF-8 sequences come out as U+00BF ("¿").
//
// Entity expansion is bounded (kMaxEntityDepth, kMaxEntityExpansion), and
// external entities and external DTD subsets are read only when the caller
// sets TXmlParser::AllowExternalEntities, and then only from regular files
// inside the document's own folder. Faults of that kind are handed out as
// parts of kind xpError; the scan goes on after them.
//
// Malformed markup never stops the scan either, but every place where the
// scanner had to guess (a bare "&" or "<", a reference it cannot resolve, a
// construct the text ends inside) is recorded with its line and column in
// TXmlParser::Recoveries, so that a caller can tell a document read as
// written from one read by guesswork.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TXmlParser;

// ---- Limits ------------------------------------------------------------------

// Entity texts open at once (general and parameter entities, nested expansion
// in attribute values and declarations, external files opened from external
// files). Real documents nest a handful; a self-referencing chain stops here
// long before the C++ stack is at risk.
constexpr int kMaxEntityDepth = 32;
// Bytes of replacement text one scan pass may produce from entities (each
// expansion counts its text plus one), plus the attribute defaults the DTD
// adds to tags (one per declared attribute looked at, plus the bytes of each
// default added). Stops "billion laughs" chains and quadratic default blow-up
// while leaving ample room for real documents.
constexpr uint64_t kMaxEntityExpansion = 16u * 1024u * 1024u;
// What opening one external file costs of that budget on top of its size:
// opening files is slow, so a document that includes itself again and again
// stops after about a thousand of them per pass.
constexpr uint64_t kExternalEntityCost = 16u * 1024u;
// Declarations (elements, attribute definitions, entities, notations) one
// document may record. Large real DTDs hold a few thousand.
constexpr int kMaxDtdDeclarations = 50000;
// Largest document or external entity file that is loaded (bytes).
constexpr int64_t kMaxDocumentSize = 256ll * 1024 * 1024;
// Recoveries one scan pass records in detail; the rest are only counted.
constexpr int kMaxRecoveries = 1000;

// ---- Enumerations ------------------------------------------------------------

enum XmlPartKind : uint8_t {
  xpNone = 0,
  xpDeclaration = 1,
  xpComment = 2,
  xpProcessingInstruction = 3,
  xpDoctype = 4,
  xpStartTag = 5,
  xpEmptyTag = 6,
  xpEndTag = 7,
  xpText = 8,
  xpCData = 9,
  // A fault the scanner stopped at (entity limits, refused external entities,
  // too many declarations); PartContent holds the message. The part before
  // it is complete as far as it could be read, and the scan goes on after it.
  xpError = 10,
};

enum AttrValueKind : uint8_t { avNormal = 0, avImplied = 1, avFixed = 2, avDefault = 3 };

enum ElemContentKind : uint8_t { ekEmpty = 0, ekAny = 1, ekChildren = 2, ekMixed = 3 };

enum AttrTypeKind : uint8_t {
  atUnknown = 0,
  atCData = 1,
  atId = 2,
  atIdRef = 3,
  atIdRefs = 4,
  atEntity = 5,
  atEntities = 6,
  atNmToken = 7,
  atNmTokens = 8,
  atNotation = 9,
  atEnumeration = 10,
};

enum AttrDefaultKind : uint8_t { adDefault = 0, adRequired = 1, adImplied = 2, adFixed = 3 };

enum DtdItemKind : uint8_t {
  dkElement = 0,
  dkAttList = 1,
  dkEntity = 2,
  dkNotation = 3,
  dkProcessingInstruction = 4,
  dkComment = 5,
  dkError = 6,
};

// ---- Name/value lists ----------------------------------------------------------

class TNvpNode {
 public:
  TNvpNode() = default;
  TNvpNode(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
  virtual ~TNvpNode() = default;
  std::string Name;
  std::string Value;
};

// An owning list kept sorted by Name in byte order. Equal names may occur; a
// node added with a name already present goes before the nodes of that name.
template <class T>
class TNvpListT {
 public:
  virtual ~TNvpListT() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // 0-based; nullptr when out of range.
  T* Items(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  T* AddSorted(std::unique_ptr<T> node) {
    T* raw = node.get();
    auto pos = std::lower_bound(items_.begin(), items_.end(), raw->Name,
                                [](const std::unique_ptr<T>& a, const std::string& n) { return a->Name < n; });
    items_.insert(pos, std::move(node));
    return raw;
  }

  // Bisection over the sorted list with exact byte comparison; with several
  // equal names it returns the first one the bisection meets.
  int FindIndex(std::string_view name) const {
    if (items_.empty()) return -1;
    int low = 0, high = Count(), previous = -1;
    for (;;) {
      int probe = (low + high) / 2;
      if (probe == previous || probe >= Count()) return -1;
      previous = probe;
      int c = std::string_view(items_[static_cast<size_t>(probe)]->Name).compare(name);
      if (c == 0) return probe;
      if (c < 0) low = probe; else high = probe;
    }
  }
  T* Find(std::string_view name) const { return Items(FindIndex(name)); }
  std::string AttributeValue(std::string_view name) const {
    const T* n = Find(name);
    return n ? n->Value : std::string();
  }

  void Delete(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
  }
  void Clear() { items_.clear(); }

  // Inserts nodes that are already sorted by name, keeping the list's order
  // rule, in one pass (the attribute defaults of a tag).
  void MergeSorted(std::vector<std::unique_ptr<T>> nodes) {
    if (nodes.empty()) return;
    std::vector<std::unique_ptr<T>> merged;
    merged.reserve(items_.size() + nodes.size());
    size_t i = 0, j = 0;
    while (i < items_.size() || j < nodes.size()) {
      if (j < nodes.size() && (i == items_.size() || !(items_[i]->Name < nodes[j]->Name)))
        merged.push_back(std::move(nodes[j++]));
      else
        merged.push_back(std::move(items_[i++]));
    }
    items_ = std::move(merged);
  }

 protected:
  std::vector<std::unique_ptr<T>> items_;
};

using TNvpList = TNvpListT<TNvpNode>;

class TAttr : public TNvpNode {
 public:
  TAttr() = default;
  TAttr(std::string name, std::string value, AttrValueKind kind = avNormal, uint8_t type = 0)
      : TNvpNode(std::move(name), std::move(value)), ValueKind(kind), AttrType(type) {}
  AttrValueKind ValueKind = avNormal;
  uint8_t AttrType = 0;  // AttrTypeKind of the DTD declaration; 0 when undeclared
};

// What keeps the attributes of a tag from being well-formed XML, found by
// TAttrList::ParseAttributes; At is the first character it is about.
enum AttrFaultKind : uint8_t {
  afTwice = 0,     // a name given again (At: the later name)
  afNoValue = 1,   // a name without "=" and a value (At: the name)
  afUnquoted = 2,  // a value that is not in quotes (At: its first character)
  afLessThan = 3,  // a "<" inside a quoted value (At: the "<")
};
struct TAttrFault {
  AttrFaultKind Kind = afTwice;
  const char* At = nullptr;
  std::string Name;
};

// The attributes of one tag (or the pseudo-attributes of a declaration or
// processing instruction).
class TAttrList : public TNvpListT<TAttr> {
 public:
  // Clears the list and scans name="value" / name='value' pairs from Text
  // (NUL-terminated). Names and values are taken as written: no reference
  // expansion, no trimming; unquoted values are skipped. The scan ends at NUL,
  // at ">" or at a character that cannot start a name where a name is due
  // ("/", "?"). Returns the position where it ended. `Faults` (when given)
  // receives, in text order, each place that XML does not allow; the list
  // read is the same with or without it.
  const char* ParseAttributes(const char* Text, std::vector<TAttrFault>* Faults = nullptr);
  // The same over a string; returns the 0-based offset where the scan ended.
  size_t ParseAttributes(const std::string& Text);
  // Name or value at a 0-based index in sorted order; empty when out of range.
  std::string NameAt(int Index) const;
  std::string ValueAt(int Index) const;
};

// ---- DTD declarations -------------------------------------------------------------

class TAttrDef : public TNvpNode {  // Value: the declared default value
 public:
  std::string TypeDef;
  std::string Notations;
  AttrTypeKind AttrType = atUnknown;
  AttrDefaultKind DefaultType = adDefault;
};

// An element declaration; its items are the element's attribute definitions.
class TElemDef : public TNvpListT<TAttrDef> {
 public:
  std::string Name;
  ElemContentKind ElemType = ekAny;
  std::string Definition;  // content model, whitespace removed
};

class TElemList : public TNvpListT<TElemDef> {};

class TEntityDef : public TNvpNode {  // Value: the literal value
 public:
  std::string SystemId;
  std::string PublicId;
  std::string NotationName;
  // Declared with SYSTEM or PUBLIC (its text lives in a file).
  bool IsExternal() const { return !SystemId.empty() || !PublicId.empty(); }
};

class TNotationDef : public TNvpNode {  // Value: the system identifier
 public:
  std::string PublicId;
};

using TEntityList = TNvpListT<TEntityDef>;
using TNotationList = TNvpListT<TNotationDef>;

// An external identifier read at "SYSTEM" or "PUBLIC" (keywords in upper case
// only). Final is the last character read: the closing quote of the last
// literal, or Text itself when no literal followed.
class TExternalID {
 public:
  explicit TExternalID(const char* Text);
  std::string PublicId;
  std::string SystemId;
  const char* Final;
};

// What TXmlParser::DtdItemScanned is told about each declaration. Positions
// are valid only during the call.
struct DtdItem {
  const char* Start = nullptr;  // first character
  const char* Final = nullptr;  // last character
  DtdItemKind Kind = dkError;
  TElemDef* ElemDef = nullptr;          // dkElement, dkAttList
  TEntityDef* EntityDef = nullptr;      // dkEntity
  TNotationDef* NotationDef = nullptr;  // dkNotation
  const char* ErrorPos = nullptr;       // dkError: the faulty character
  std::string Target;                   // dkProcessingInstruction
  std::string Content;                  // dkProcessingInstruction
  const TAttrList* Attributes = nullptr;  // dkProcessingInstruction
};

// ---- Entity stack ------------------------------------------------------------------

// One entity text being read: an internal entity's replacement text (owned
// here, so that redeclaring the entity cannot pull the text away while it is
// read) or an external entity's parser, whose buffer is the text.
class TEntityStackNode {
 public:
  TEntityStackNode();
  ~TEntityStackNode();
  std::unique_ptr<TXmlParser> Parser;  // external entity, or nullptr
  std::string Encoding;                // CurrentEncoding when the entity was entered
  const char* ResumePos = nullptr;     // where scanning goes on after the entity
  std::string EntityName;
  bool IsParameter = false;
  const char* TextStart = nullptr;     // first character of the entity's text
  std::string Text;                    // internal entity: a NUL, the text, a NUL
};

class TEntityStack {
 public:
  explicit TEntityStack(TXmlParser* owner) : Owner(owner) {}
  TXmlParser* Owner;

  int Count() const { return static_cast<int>(nodes_.size()); }
  // 0-based; nullptr when out of range.
  const TEntityStackNode* Items(int i) const {
    return i >= 0 && i < Count() ? nodes_[static_cast<size_t>(i)].get() : nullptr;
  }
  // Appends an entry with the owner's CurrentEncoding; returns the position
  // where the entity's text starts. For an internal entity (parser nullptr)
  // the text is copied.
  const char* Push(std::unique_ptr<TXmlParser> parser, const char* resumePos, std::string_view text,
                   std::string name, bool isParameter);
  // Removes the last entry and returns its resume position (nullptr when
  // empty), restoring the owner's CurrentEncoding. The entry's text stays
  // readable until ReleasePopped (the parser calls it at the start of each
  // part), so positions of the current part remain valid.
  const char* Pop();
  // Pops down to `depth` entries; returns the resume position of the lowest
  // entry removed (nullptr when none was).
  const char* TruncateTo(int depth);
  // The entry whose text holds `pos`, among those open and those popped
  // but still readable; nullptr when none does.
  const TEntityStackNode* Holding(const char* pos) const;
  void Clear() { TruncateTo(0); }
  void ReleasePopped() { popped_.clear(); }
  void FreeAll() { nodes_.clear(); popped_.clear(); }
  bool IsOpen(std::string_view name, bool isParameter) const;

 private:
  friend class TXmlParser;
  // Whether `pos` lies in the node's text (its leading and trailing NUL
  // included).
  static bool Holds(const TEntityStackNode& node, const char* pos);
  std::vector<std::unique_ptr<TEntityStackNode>> nodes_;
  std::vector<std::unique_ptr<TEntityStackNode>> popped_;
};

// ---- The scanner -----------------------------------------------------------------------

// A place where the document is not well-formed and the scanner read on by a
// guess. Line and column are 1-based (columns count characters). A place in
// an entity's text is given as the place of the reference that brought the
// text into the document, and Entity names that reference ("&e;", "%p;");
// Entity is empty for a place in the document itself. Line and column are
// 0 when the place is known in neither way.
struct TXmlRecovery {
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Message;
  std::string Entity;
};

class TXmlParser {
 public:
  TXmlParser();
  virtual ~TXmlParser();
  TXmlParser(const TXmlParser&) = delete;
  TXmlParser& operator=(const TXmlParser&) = delete;

  // The loaded text (after conversion to UTF-8), NUL-terminated; nullptr when
  // nothing is loaded. BufferSize is its length + 1, 0 when nothing is loaded.
  const char* Buffer() const { return loaded_ ? buffer_.data() + 1 : nullptr; }
  int32_t BufferSize() const { return loaded_ ? static_cast<int32_t>(buffer_.size()) : 0; }

  std::string SourceName;
  std::string XmlVersion;
  std::string DocumentEncoding;
  bool Standalone = false;
  std::string RootName;
  const char* DoctypeEnd = nullptr;
  bool NormalizeWhitespace = true;
  TEntityStack EntityStack;
  std::string CurrentEncoding;
  TElemList ElementDefs;
  TEntityList GeneralEntities;
  TEntityList ParameterEntities;
  TNotationList NotationDefs;

  XmlPartKind PartKind = xpNone;
  std::string PartName;
  std::string PartContent;
  // First and last character of the current part; valid until the next
  // NextPart, RewindScan, Reset or load. nullptr before the first part and for
  // xpError parts. A text part read through entity texts starts in one text
  // and ends in another.
  const char* PartStart = nullptr;
  const char* PartEnd = nullptr;
  TAttrList PartAttributes;

  // Options; kept across Reset and loads. Child parsers of external entities
  // inherit them.
  // Read external entities and external DTD subsets (off: they are refused
  // with an xpError part and read as empty).
  bool AllowExternalEntities = false;
  // Expansion budget of one scan pass (see kMaxEntityExpansion).
  uint64_t MaxEntityExpansion = kMaxEntityExpansion;

  // What the current scan pass had to guess at, in the order met (at most
  // kMaxRecoveries of them; RecoveryCount counts all). Each place is recorded
  // once: a bare "&" is kept as a literal "&", a "<" that starts no markup
  // as a literal "<", a reference to an undeclared entity is read as its
  // name, and a comment, tag or section the text ends inside ends there.
  // Cleared by RewindScan, Reset and loads.
  std::vector<TXmlRecovery> Recoveries;
  int64_t RecoveryCount = 0;
  // Records a recovery at `pos` (a position in the loaded document or in an
  // entity's text); callers that check more than the scanner does (element
  // nesting) record theirs here too.
  void AddRecovery(const char* pos, const std::string& message);
  // Line and column of a position in the loaded document (see
  // TXmlRecovery); false, with both 0, for a position outside it.
  bool LineAndColumn(const char* pos, int32_t& line, int32_t& column) const;
  // The same for a position in the document or in the text of an entity
  // read now: for the latter, the place of the reference in the document
  // that brought it there (through entities that refer to others), and
  // `entity` (when given) receives that reference ("&e;"). False, with both
  // 0 and `entity` empty, when the place is known in neither way.
  bool PlaceOf(const char* pos, int32_t& line, int32_t& column, std::string* entity = nullptr) const;

  // Frees the document and the declarations and sets the document fields to
  // their defaults (encodings "UTF-8", NormalizeWhitespace true). The part
  // fields keep their values, except that positions are cleared: the next
  // NextPart starts at the beginning of whatever is loaded next.
  void Reset();
  // Loads a regular file (at most kMaxDocumentSize bytes) and converts it to
  // UTF-8 when its XML declaration names another encoding. A NUL
  // byte ends the document. Mode is accepted for compatibility and ignored.
  // False (and nothing loaded) when the file cannot be read.
  bool LoadDocument(const std::string& FileName, uint16_t Mode = 0x0040);
  // Loads a document from memory. SourceName becomes Name; a name that starts
  // with "<" (the default) has no folder, so no external file is ever read
  // for it.
  bool LoadFromText(std::string_view Text, const std::string& Name = "<text>");
  // The loaded text, or an empty text when nothing is loaded; never nullptr.
  const char* DocumentText() const;
  // Starts the next scan pass at the beginning of the document.
  void RewindScan();
  // Reads the next part into the Part fields; false at the end of the
  // document (and on every later call until RewindScan).
  bool NextPart();

  // Opens the file of an external entity or subset. The default reads only
  // regular files inside the document's folder (no ".." component, no
  // symbolic link leading out of it); backslashes count as "/". It always
  // returns a parser; one with nothing loaded stands for a file that could
  // not be read. Called only when AllowExternalEntities is set.
  virtual std::unique_ptr<TXmlParser> OpenEntityFile(const std::string& SystemId, const std::string& PublicId,
                                                     const std::string& NotationName);
  // Makes scanned text safe program text. Texts are UTF-8 by the time they
  // are scanned, so this only replaces malformed UTF-8 sequences with "¿".
  virtual std::string DecodeText(const std::string& Text);
  // The UTF-8 text of a character reference. Code points that are no
  // characters (0, negative, surrogates, above U+10FFFF) give "¿".
  virtual std::string CodePointToText(int32_t Code);
  // Sees every declaration of the DTD; empty here. An override must not
  // load, reset, rewind or scan this parser.
  virtual void DtdItemScanned(const DtdItem& Item);

 private:
  friend class TEntityStack;
  struct ExpansionBudget {
    uint64_t used = 0;
  };

  // Loading and encodings (xml_scanner.cpp).
  bool LoadFileChecked(const std::string& path, bool noFollow);
  void SetBuffer(std::string_view text);
  void ConvertFromEncoding(const std::string& encodingUpper);
  void ApplyDeclaredEncoding();
  std::string DocumentFolder() const;

  // Part scanners (xml_scanner.cpp).
  void ScanDeclaration(const char* p);
  void ScanComment(const char* p);
  void ScanProcessingInstruction(const char* p);
  void ScanCData(const char* p);
  void ScanTag(const char* p);
  void ScanText(const char* p);
  void NormalizeAttributes();
  std::string ExpandAttrValue(const std::string& value, bool decode);
  std::string ExternalEntityText(const TEntityDef& def);
  const char* EnterGeneralEntity(const TEntityDef& def, const char* resume);
  // Appends the text of a predefined entity or character reference
  // (`badCode` stands for a number that is no character) or an undeclared
  // name; a declared general entity is returned for the caller to read.
  // `at` is the "&", where a guess is recorded.
  const TEntityDef* ResolveReference(const std::string& name, int32_t badCode, std::string& out, const char* at);
  // At an "&" that starts no reference: records it; the "&" stays in the text.
  void BareAmpersand(const char* at);
  static std::string Clean(std::string_view text);
  static std::string Clean(const char* begin, const char* end) {
    return Clean(std::string_view(begin, static_cast<size_t>(end - begin)));
  }
  void EmitPendingError();
  void DoReset();
  void ClearRecoveries();
  bool Anchored(const TEntityStackNode& node) const;

  // DTD (xml_dtd.cpp).
  void ScanDoctype(const char* p);
  // Reads declarations up to NUL, ">" or "]"; with `stopAtTag` (the
  // document's own subset) also up to a tag, which shows that the subset's
  // "]>" is missing.
  const char* ScanDeclarationList(const char* p, bool stopAtTag);
  const char* ScanElementDecl(const char* p);
  const char* ScanAttListDecl(const char* p);
  const char* ScanEntityDecl(const char* p);
  const char* ScanNotationDecl(const char* p);
  const char* ParameterEntityRef(const char* p);
  // At the end of an entity text this DTD scan entered, goes back to where
  // its reference stood; at a parameter-entity reference, enters its text.
  // True when `p` moved so (the caller looks at the new character).
  bool FollowParameterText(const char*& p);
  void ReadExternalSubset(const TExternalID& id);
  std::string ExpandParameterRefs(const std::string& text);
  std::string ExpandCharRefs(const std::string& text);
  void ApplyAttributeDefaults(const std::string& elemName, TAttrList& attrs);
  void ReportDtdError(const char* pos);
  void Report(DtdItem& item) { DtdItemScanned(item); }
  bool ClaimDeclaration();  // counts the declaration when there is room for it
  std::unique_ptr<TXmlParser> OpenExternal(const std::string& systemId, const std::string& publicId,
                                           const std::string& notation, const std::string& what);

  // Limits (xml_dtd.cpp). Depth counts the entity texts open along the
  // whole chain of parsers, plus `extra` about to be opened.
  int Depth(int extra) const {
    return outerDepth_ + EntityStack.Count() + static_cast<int>(expanding_.size()) + extra;
  }
  bool Charge(uint64_t bytes, std::string_view what);
  void QueueError(const std::string& message);
  bool CanEnter(const std::string& name, bool isParameter);

  std::string buffer_;  // a NUL, the text, a NUL: a position one before the text is still readable
  bool loaded_ = false;
  bool encodingSettled_ = false;  // a signature or a declaration fixed the encoding at load
  const char* scanPos_ = nullptr;  // where the next part starts; nullptr: at the beginning
  bool ended_ = false;
  bool report_ = true;
  bool busy_ = false;  // inside NextPart (guards against re-entry from DtdItemScanned)
  const char* doctypeStart_ = nullptr;
  // Why the document's DTD ended where it did, when it was not closed; said
  // again on every pass that steps over it.
  std::string doctypeFault_;
  const char* dtdAnchor_ = nullptr;  // start of the declaration being read
  int dtdBase_ = 0;  // entity stack depth below which DTD scanning never pops
  int declarations_ = 0;
  bool declarationsFull_ = false;
  std::vector<std::pair<std::string, bool>> expanding_;  // entities open in recursive expansion
  std::shared_ptr<ExpansionBudget> budget_;
  int outerDepth_ = 0;  // entity depth of the parser this one reads an external entity for
  std::string pendingError_;
  // Where the last LineAndColumn call ended, so that recoveries recorded in
  // document order cost one pass over the text together.
  mutable const char* lineCursor_ = nullptr;
  mutable int32_t cursorLine_ = 1;
  mutable int32_t cursorColumn_ = 1;
  // Line and column at every kPlaceMarkStep-th character of the text (from
  // its first character after a signature), as far as places were asked: a
  // place is counted from the mark before it or from the last place asked,
  // never from the start of its line, which may be the whole text.
  static constexpr size_t kPlaceMarkStep = 1024;
  mutable std::vector<std::pair<int32_t, int32_t>> placeMarks_;
};

// Characters that TXmlParser::LineAndColumn has stepped over to find places,
// all parsers of the process together: a measure of that work, which stays
// in proportion to the text however long its lines are.
uint64_t XmlPlaceSteps();

// What NextPart makes of a text part while NormalizeWhitespace is set: every
// run of blanks, tabs and line breaks becomes one blank, and the ends are
// trimmed.
std::string NormalizedXmlText(std::string_view Text);

// Conversions between the program's text and UTF-8. The program's text is
// UTF-8 itself, so both keep well-formed UTF-8 as it is:
// AnsiToUtf8Text copies well-formed UTF-8 sequences and reads every other byte
// as Windows-1252 (legacy 8-bit text becomes UTF-8, nothing is lost).
std::string AnsiToUtf8Text(std::string_view Text);
// Utf8ToAnsiText copies well-formed UTF-8 sequences and replaces each
// malformed one (its longest well-formed prefix, at least one byte) by
// DefaultChar, a Windows-1252 character (191: "¿").
std::string Utf8ToAnsiText(std::string_view Text, uint8_t DefaultChar = 191);

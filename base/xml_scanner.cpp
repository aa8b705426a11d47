#include "base/xml_scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>

#include "base/xml_scan_detail.h"
#include "platform/charset.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

using namespace xml_detail;

namespace {

const char kEmptyText[2] = {0, 0};
std::atomic<uint64_t> placeSteps{0};
const char kUtf8Signature[] = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is
// malformed; then `bad` is the length of its longest well-formed prefix (at
// least 1), which is replaced as one unit.
size_t SequenceLength(const unsigned char* s, size_t n, size_t i, size_t& bad) {
  const unsigned char b = s[i];
  bad = 1;
  if (b < 0x80) return 1;
  if (b < 0xC2 || b > 0xF4) return 0;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b < 0xE0) {
    need = 1;
  } else if (b < 0xF0) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= n) return 0;
    const unsigned char c = s[i + k];
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    bad = k + 1;
  }
  return need + 1;
}

bool IsCp1252Name(const std::string& e) {
  return e == "WINDOWS-1252" || e == "CP1252" || e == "X-CP1252" || e == "CP-1252";
}

bool IsLatin1Name(const std::string& e) {
  return e == "ISO-8859-1" || e == "ISO8859-1" || e == "ISO_8859-1" || e == "ISO_8859-1:1987" || e == "LATIN1" ||
         e == "LATIN-1" || e == "L1" || e == "IBM819" || e == "CP819" || e == "ISO-IR-100" || e == "CSISOLATIN1";
}

bool IsAsciiName(const std::string& e) {
  return e == "US-ASCII" || e == "ASCII" || e == "ANSI_X3.4-1968" || e == "ISO646-US" || e == "US";
}

// Names of 16- and 32-bit encodings. A text whose declaration was read as
// ASCII bytes is in none of them, whatever it claims.
bool IsWideName(const std::string& e) {
  for (const char* w : {"UTF-16", "UTF16", "UTF-32", "UTF32", "UCS-2", "UCS2", "UCS-4", "UCS4", "UNICODE"})
    if (e.compare(0, std::strlen(w), w) == 0) return true;
  return false;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

// ---- Conversions -------------------------------------------------------------------------

std::string AnsiToUtf8Text(std::string_view Text) {
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t bad;
    const size_t len = SequenceLength(s, n, i, bad);
    if (len > 0) {
      out.append(Text.data() + i, len);
      i += len;
    } else {
      AppendUtf8(out, Cp1252ToCodePoint(s[i]));
      ++i;
    }
  }
  return out;
}

std::string NormalizedXmlText(std::string_view Text) { return CollapseWs(Text, false); }

std::string Utf8ToAnsiText(std::string_view Text, uint8_t DefaultChar) {
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t bad;
    const size_t len = SequenceLength(s, n, i, bad);
    if (len > 0) {
      out.append(Text.data() + i, len);
      i += len;
    } else {
      AppendUtf8(out, Cp1252ToCodePoint(DefaultChar));
      i += bad;
    }
  }
  return out;
}

namespace xml_detail {

std::string CollapseWs(std::string_view s, bool spacesOnly) {
  std::string out;
  out.reserve(s.size());
  bool gap = false;
  for (char c : s) {
    if (spacesOnly ? c == ' ' : IsWs(c)) {
      gap = !out.empty();
    } else {
      if (gap) out += ' ';
      gap = false;
      out += c;
    }
  }
  return out;
}

PiParts ScanPiAt(const char* p, TAttrList& attrs) {
  PiParts r;
  const char* close = std::strstr(p + 2, "?>");
  r.end = close ? close + 1 : LastChar(p + 2);
  r.closed = close != nullptr;
  const char* t = p + 2;
  const char* te = TokenEnd(t, [](char c) { return IsWs(c) || c == '?'; });
  r.target.assign(t, te);
  // Unterminated: the content runs to the end of the text.
  const char* ce = close ? close : r.end + 1;
  if (te < ce) r.content.assign(te, ce);
  attrs.ParseAttributes(te);
  return r;
}

}  // namespace xml_detail

// ---- Attribute lists -----------------------------------------------------------------------

const char* TAttrList::ParseAttributes(const char* Text, std::vector<TAttrFault>* Faults) {
  Clear();
  if (Faults != nullptr) Faults->clear();
  std::vector<std::unique_ptr<TAttr>> found;
  std::vector<std::pair<std::string, const char*>> names;  // each name read, with its place
  const char* p = Text;
  int state = 0;  // 0: before a name, 1: after a name, 2: after "="
  std::string name;
  const char* nameAt = nullptr;
  bool faulted = false;  // the attribute being read has been found at fault
  auto fault = [&](AttrFaultKind kind, const char* at) {
    if (Faults != nullptr && !faulted) Faults->push_back({kind, at, name});
    faulted = true;
  };
  for (;; ++p) {
    const char c = *p;
    if (c == 0 || c == '>') break;
    if (IsWs(c)) continue;
    if (state == 0) {
      if (!IsNameStart(c)) break;
      const char* e = TokenEnd(p, [](char d) { return IsWs(d) || d == '/' || d == '='; });
      name = Utf8ToAnsiText(std::string_view(p, static_cast<size_t>(e - p)));
      nameAt = p;
      faulted = false;
      names.emplace_back(name, p);
      p = e - 1;
      state = 1;
    } else if (state == 1) {
      if (c == '=') state = 2;
      else fault(afNoValue, nameAt);
    } else if (c == '"' || c == '\'') {
      const char* close = std::strchr(p + 1, c);
      const char* vend = close ? close : p + 1 + std::strlen(p + 1);
      // An unclosed value runs to the end of the text: that is the tag's
      // own fault, not the value's.
      if (const char* lt = static_cast<const char*>(std::memchr(p + 1, '<', static_cast<size_t>(vend - p - 1)));
          lt != nullptr && close != nullptr)
        fault(afLessThan, lt);
      found.push_back(std::make_unique<TAttr>(
          name, Utf8ToAnsiText(std::string_view(p + 1, static_cast<size_t>(vend - p - 1)))));
      p = close ? close : vend - 1;
      state = 0;
    } else {
      fault(afUnquoted, p);
    }
  }
  if (state != 0) fault(afNoValue, nameAt);
  if (Faults != nullptr && names.size() > 1) {
    // A name given again is a fault at each later place; the faults stay in
    // text order.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TAttrFault> twice;
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i].first == names[i - 1].first) twice.push_back({afTwice, names[i].second, names[i].first});
    if (!twice.empty()) {
      const auto byPlace = [](const TAttrFault& a, const TAttrFault& b) { return std::less<const char*>()(a.At, b.At); };
      std::sort(twice.begin(), twice.end(), byPlace);
      std::vector<TAttrFault> all;
      all.reserve(Faults->size() + twice.size());
      std::merge(std::make_move_iterator(Faults->begin()), std::make_move_iterator(Faults->end()),
                 std::make_move_iterator(twice.begin()), std::make_move_iterator(twice.end()), std::back_inserter(all),
                 byPlace);
      *Faults = std::move(all);
    }
  }
  // Sorted by name; of equal names the one written last comes first.
  std::reverse(found.begin(), found.end());
  std::stable_sort(found.begin(), found.end(),
                   [](const std::unique_ptr<TAttr>& a, const std::unique_ptr<TAttr>& b) { return a->Name < b->Name; });
  items_ = std::move(found);
  return p;
}

size_t TAttrList::ParseAttributes(const std::string& Text) {
  return static_cast<size_t>(ParseAttributes(Text.c_str()) - Text.c_str());
}

std::string TAttrList::NameAt(int Index) const {
  const TAttr* a = Items(Index);
  return a ? a->Name : std::string();
}

std::string TAttrList::ValueAt(int Index) const {
  const TAttr* a = Items(Index);
  return a ? a->Value : std::string();
}

// ---- Parser: life cycle and loading ------------------------------------------------------------

TXmlParser::TXmlParser() : EntityStack(this), budget_(std::make_shared<ExpansionBudget>()) { DoReset(); }

TXmlParser::~TXmlParser() = default;

void TXmlParser::Reset() {
  if (!busy_) DoReset();
}

void TXmlParser::DoReset() {
  EntityStack.FreeAll();
  buffer_.clear();
  buffer_.shrink_to_fit();
  placeMarks_.clear();
  placeMarks_.shrink_to_fit();
  loaded_ = false;
  encodingSettled_ = false;
  SourceName.clear();
  XmlVersion.clear();
  RootName.clear();
  DocumentEncoding = "UTF-8";
  CurrentEncoding = "UTF-8";
  Standalone = false;
  DoctypeEnd = nullptr;
  doctypeStart_ = nullptr;
  doctypeFault_.clear();
  dtdAnchor_ = nullptr;
  NormalizeWhitespace = true;
  ElementDefs.Clear();
  GeneralEntities.Clear();
  ParameterEntities.Clear();
  NotationDefs.Clear();
  declarations_ = 0;
  declarationsFull_ = false;
  PartAttributes.Clear();
  // The part fields keep their values, but positions into the freed text go,
  // and the next scan starts at the beginning of the next document.
  PartStart = nullptr;
  PartEnd = nullptr;
  scanPos_ = nullptr;
  ended_ = false;
  pendingError_.clear();
  expanding_.clear();
  budget_ = std::make_shared<ExpansionBudget>();
  outerDepth_ = 0;
  ClearRecoveries();
}

void TXmlParser::SetBuffer(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);  // a NUL ends the document
  std::string b;
  b.reserve(text.size() + 1);
  b += '\0';
  b.append(text);
  buffer_ = std::move(b);
  loaded_ = true;
  placeMarks_.clear();
  lineCursor_ = nullptr;
}

bool TXmlParser::LoadFileChecked(const std::string& path, bool noFollow) {
  // Non-blocking open: a FIFO must not stall the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0) return false;
  FdCloser closer(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size < 0 || st.st_size > kMaxDocumentSize) return false;
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t r = ::read(fd, data.data() + got, data.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;  // the file shrank: keep what was read
    got += static_cast<size_t>(r);
  }
  data.resize(got);
  SetBuffer(data);
  return true;
}

bool TXmlParser::LoadDocument(const std::string& FileName, uint16_t Mode) {
  if (busy_) return false;
  DoReset();
  if (!LoadFileChecked(FileName, false)) {
    DoReset();
    return false;
  }
  SourceName = FileName;
  ApplyDeclaredEncoding();
  return true;
}

bool TXmlParser::LoadFromText(std::string_view Text, const std::string& Name) {
  if (busy_) return false;
  DoReset();
  if (static_cast<int64_t>(Text.size()) > kMaxDocumentSize) return false;
  SetBuffer(Text);
  SourceName = Name;
  ApplyDeclaredEncoding();
  return true;
}

// Every declared encoding other than UTF-8 is 8-bit text. Windows-1252 and
// its subsets ISO-8859-1 and ASCII are read as Windows-1252 (documents
// labelled Latin-1 by Windows editors carry its quotes and euro sign in
// 0x80-0x9F, which Latin-1 would turn into control characters); another
// encoding the system's converter knows is read as what it is; one it does
// not know is read as Windows-1252 too.
void TXmlParser::ConvertFromEncoding(const std::string& encodingUpper) {
  if (encodingUpper.empty() || IsUtf8Codeset(encodingUpper) || IsWideName(encodingUpper)) return;
  const std::string_view text(Buffer());
  if (IsCp1252Name(encodingUpper) || IsLatin1Name(encodingUpper) || IsAsciiName(encodingUpper) ||
      !IsKnownCharset(encodingUpper))
    SetBuffer(Cp1252ToUtf8(text));
  else
    SetBuffer(CharsetToUtf8(text, encodingUpper));
}

// A text starts with a UTF-8 signature (then it is UTF-8) or with an XML
// declaration whose encoding decides; single-byte encodings are converted to
// UTF-8 at once, before any position into the text exists. Blanks and
// comments before the declaration (which editors and other programs put
// there) do not hide it: all of them are ASCII in every encoding this
// reads, so they can be passed over before the encoding is known.
void TXmlParser::ApplyDeclaredEncoding() {
  const char* t = Buffer();
  if (t == nullptr) return;
  if (Match(t, kUtf8Signature)) {
    encodingSettled_ = true;
    return;
  }
  for (;;) {
    while (IsWs(*t)) ++t;
    if (!Match(t, "<!--")) break;
    const char* close = std::strstr(t + 4, "-->");
    if (close == nullptr) break;
    t = close + 3;
  }
  if (Match(t, "<?xml") && IsWs(t[5])) {
    encodingSettled_ = true;
    TAttrList attrs;
    attrs.ParseAttributes(t + 5);
    ConvertFromEncoding(AsciiUpper(attrs.AttributeValue("encoding")));
  }
}

const char* TXmlParser::DocumentText() const { return loaded_ ? Buffer() : kEmptyText + 1; }

std::string TXmlParser::DocumentFolder() const {
  if (SourceName.empty() || SourceName[0] == '<') return std::string();
  const size_t slash = SourceName.rfind('/');
  return slash == std::string::npos ? std::string("./") : SourceName.substr(0, slash + 1);
}

void TXmlParser::RewindScan() {
  if (busy_) return;
  PartKind = xpNone;
  PartName.clear();
  PartContent.clear();
  PartStart = nullptr;
  PartEnd = nullptr;
  PartAttributes.Clear();
  EntityStack.FreeAll();
  scanPos_ = nullptr;
  ended_ = false;
  pendingError_.clear();
  expanding_.clear();
  budget_ = std::make_shared<ExpansionBudget>();
  ClearRecoveries();
}

void TXmlParser::ClearRecoveries() {
  Recoveries.clear();
  RecoveryCount = 0;
  lineCursor_ = nullptr;
}

uint64_t XmlPlaceSteps() { return placeSteps.load(std::memory_order_relaxed); }

namespace {

// Moves a count of lines and columns from `from` up to `to`.
void CountPlaces(const char* from, const char* to, int32_t& line, int32_t& column) {
  placeSteps.fetch_add(static_cast<uint64_t>(to - from), std::memory_order_relaxed);
  for (const char* q = from; q < to; ++q) {
    if (*q == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
      ++column;  // continuation bytes belong to the character before
    }
  }
}

}  // namespace

bool TXmlParser::LineAndColumn(const char* pos, int32_t& line, int32_t& column) const {
  line = column = 0;
  const char* text = Buffer();
  if (text == nullptr || pos == nullptr || pos < text || pos > text + (buffer_.size() - 1)) return false;
  // A signature is no character of the text.
  if (Match(text, kUtf8Signature) && pos < text + 3) {
    line = column = 1;
    CountPlaces(text, pos, line, column);
    return true;
  }
  const char* first = Match(text, kUtf8Signature) ? text + 3 : text;
  const bool cursor = lineCursor_ != nullptr && lineCursor_ >= first;
  if (cursor && pos < lineCursor_ && static_cast<size_t>(lineCursor_ - pos) <= kPlaceMarkStep) {
    // A place shortly behind the last one asked (a tag's start after its
    // end), on the same line: its column is counted back from there.
    const char* q = lineCursor_;
    int32_t c = cursorColumn_;
    while (q > pos && q[-1] != '\n') {
      --q;
      if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) --c;
    }
    placeSteps.fetch_add(static_cast<uint64_t>(lineCursor_ - q), std::memory_order_relaxed);
    if (q == pos) {
      lineCursor_ = pos;
      cursorColumn_ = c;
      line = cursorLine_;
      column = c;
      return true;
    }
  }
  // Otherwise counted on from the last place asked or from the mark before
  // pos, whichever is nearer: never more than a mark's step, whatever the
  // length of the line.
  const size_t index = static_cast<size_t>(pos - first) / kPlaceMarkStep;
  if (placeMarks_.empty()) placeMarks_.emplace_back(1, 1);
  while (placeMarks_.size() <= index) {
    auto [l, c] = placeMarks_.back();
    const char* from = first + (placeMarks_.size() - 1) * kPlaceMarkStep;
    CountPlaces(from, from + kPlaceMarkStep, l, c);
    placeMarks_.emplace_back(l, c);
  }
  const char* mark = first + index * kPlaceMarkStep;
  if (!cursor || lineCursor_ > pos || lineCursor_ < mark) {
    lineCursor_ = mark;
    cursorLine_ = placeMarks_[index].first;
    cursorColumn_ = placeMarks_[index].second;
  }
  CountPlaces(lineCursor_, pos, cursorLine_, cursorColumn_);
  lineCursor_ = pos;
  line = cursorLine_;
  column = cursorColumn_;
  return true;
}

bool TXmlParser::PlaceOf(const char* pos, int32_t& line, int32_t& column, std::string* entity) const {
  std::string reference;
  // Each step leaves one entity text for the text its reference stands in;
  // no chain is longer than the entity texts open at once.
  for (int step = 0; step <= kMaxEntityDepth && pos != nullptr; ++step) {
    if (LineAndColumn(pos, line, column)) {
      if (entity != nullptr) *entity = reference;
      return true;
    }
    const TEntityStackNode* node = EntityStack.Holding(pos);
    if (node == nullptr || node->ResumePos == nullptr) break;
    // The reference ("&name;" or "%name;") ends right before the place the
    // scan resumes at.
    reference = (node->IsParameter ? "%" : "&") + node->EntityName + ";";
    pos = node->ResumePos - reference.size();
  }
  line = column = 0;
  if (entity != nullptr) entity->clear();
  return false;
}

void TXmlParser::AddRecovery(const char* pos, const std::string& message) {
  ++RecoveryCount;
  if (Recoveries.size() >= static_cast<size_t>(kMaxRecoveries)) return;
  TXmlRecovery r;
  PlaceOf(pos, r.Line, r.Column, &r.Entity);
  r.Entity = Clean(r.Entity);
  r.Message = Clean(message);
  Recoveries.push_back(std::move(r));
}

void TXmlParser::BareAmpersand(const char* at) {
  AddRecovery(at, "\"&\" that starts no reference, kept as it stands");
}

// ---- Parser: text helpers -----------------------------------------------------------------------

std::string TXmlParser::Clean(std::string_view text) { return Utf8ToAnsiText(text, 191); }

std::string TXmlParser::DecodeText(const std::string& Text) { return Utf8ToAnsiText(Text, 191); }

std::string TXmlParser::CodePointToText(int32_t Code) {
  if (Code <= 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return "\xC2\xBF";
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(Code));
  return out;
}

void TXmlParser::DtdItemScanned(const DtdItem& Item) {}

void TXmlParser::QueueError(const std::string& message) {
  // Messages quote names and identifiers from the document: keep them UTF-8.
  if (pendingError_.empty()) pendingError_ = Clean(message);
}

void TXmlParser::EmitPendingError() {
  PartKind = xpError;
  PartContent = pendingError_;
  pendingError_.clear();
  PartStart = nullptr;
  PartEnd = nullptr;
}

// ---- Parser: the part loop ------------------------------------------------------------------------

bool TXmlParser::NextPart() {
  if (busy_) return false;
  struct BusyFlag {
    bool& f;
    explicit BusyFlag(bool& flag) : f(flag) { f = true; }
    ~BusyFlag() { f = false; }
  } busy(busy_);

  EntityStack.ReleasePopped();
  if (!pendingError_.empty()) {
    EmitPendingError();
    return true;
  }
  if (ended_) return false;
  for (;;) {
    report_ = true;
    const char* p;
    if (scanPos_ == nullptr) {
      p = DocumentText();
      if (Match(p, kUtf8Signature)) {
        p += 3;
        DocumentEncoding = "UTF-8";
      }
    } else {
      p = scanPos_;
    }
    while (*p == 0 && EntityStack.Count() > 0) p = EntityStack.Pop();
    if (*p == 0) {
      ended_ = true;
      scanPos_ = p;
      PartStart = p;
      PartEnd = p - 1;  // readable: every text is preceded by a NUL
      EntityStack.Clear();
      return false;
    }
    PartStart = p;
    PartEnd = p;
    if (Match(p, "<?xml") && IsWs(p[5]))
      ScanDeclaration(p);
    else if (Match(p, "<?"))
      ScanProcessingInstruction(p);
    else if (Match(p, "<!--"))
      ScanComment(p);
    else if (Match(p, "<!DOCTYPE"))
      ScanDoctype(p);
    else if (Match(p, "<![CDATA["))
      ScanCData(p);
    else if (*p == '<' && !IsBareLessThan(p))
      ScanTag(p);
    else
      ScanText(p);
    if (report_) return true;
    if (!pendingError_.empty()) {
      EmitPendingError();
      return true;
    }
  }
}

void TXmlParser::ScanDeclaration(const char* p) {
  const char* stop = PartAttributes.ParseAttributes(p + 5);
  const std::string encoding = PartAttributes.AttributeValue("encoding");
  if (EntityStack.Count() == 0) {
    XmlVersion = PartAttributes.AttributeValue("version");
    DocumentEncoding = encoding;
    Standalone = PartAttributes.AttributeValue("standalone") == "yes";
  }
  const char* close = std::strstr(stop, "?>");
  if (close == nullptr) AddRecovery(p, "the text ends inside the XML declaration");
  PartEnd = close ? close + 1 : LastChar(stop);
  CurrentEncoding = encoding.empty() ? std::string("UTF-8") : AsciiUpper(encoding);
  PartKind = xpDeclaration;
  PartName.clear();
  PartContent.clear();
  scanPos_ = PartEnd + 1;
}

void TXmlParser::ScanComment(const char* p) {
  const char* close = std::strstr(p + 4, "-->");
  if (close == nullptr) AddRecovery(p, "the text ends inside a comment");
  PartEnd = close ? close + 2 : LastChar(p + 4);
  PartKind = xpComment;
  scanPos_ = PartEnd + 1;
}

void TXmlParser::ScanProcessingInstruction(const char* p) {
  PartKind = xpProcessingInstruction;
  PiParts pi = ScanPiAt(p, PartAttributes);
  if (!pi.closed) AddRecovery(p, "the text ends inside a processing instruction");
  PartEnd = pi.end;
  PartName = Clean(pi.target);
  PartContent = Clean(pi.content);
  scanPos_ = PartEnd + 1;
}

void TXmlParser::ScanCData(const char* p) {
  const char* s = p + 9;
  const char* close = std::strstr(s, "]]>");
  if (close == nullptr) AddRecovery(p, "the text ends inside a CDATA section");
  const char* e = close ? close : s + std::strlen(s);
  PartContent = DecodeText(std::string(s, e));
  PartEnd = close ? close + 2 : LastChar(s);
  PartKind = xpCData;
  scanPos_ = PartEnd + 1;
}

void TXmlParser::ScanTag(const char* p) {
  PartKind = xpStartTag;
  const char* n = p + 1;
  if (*n == '/') {
    PartKind = xpEndTag;
    ++n;
  }
  const char* e = TokenEnd(n, [](char c) { return IsWs(c) || c == '/'; });
  PartName = Clean(n, e);
  std::vector<TAttrFault> faults;
  const char* stop = PartAttributes.ParseAttributes(e, PartKind == xpEndTag ? nullptr : &faults);
  if (*stop == '/') PartKind = xpEmptyTag;
  PartEnd = FindOrLast(stop, '>');
  const std::string tag = "the tag <" + std::string(n, e) + ">";
  // A tag the text ends inside is one fault, whatever its attributes lack.
  if (std::strchr(stop, '>') == nullptr) {
    AddRecovery(p, "the text ends inside " + tag);
    faults.clear();
  }
  for (const TAttrFault& f : faults) {
    switch (f.Kind) {
      case afTwice: AddRecovery(f.At, "the attribute " + f.Name + " is given twice in " + tag); break;
      case afNoValue: AddRecovery(f.At, "the attribute " + f.Name + " in " + tag + " has no value"); break;
      case afUnquoted:
        AddRecovery(f.At, "the value of the attribute " + f.Name + " in " + tag + " is not in quotes");
        break;
      case afLessThan:
        AddRecovery(f.At, "\"<\" in the value of the attribute " + f.Name + " in " + tag + ", kept as it stands");
        break;
    }
  }
  scanPos_ = PartEnd + 1;
  if (PartKind == xpStartTag || PartKind == xpEmptyTag) {
    ApplyAttributeDefaults(PartName, PartAttributes);
    NormalizeAttributes();
  }
}

void TXmlParser::NormalizeAttributes() {
  for (const auto& a : PartAttributes) {
    a->Value = ExpandAttrValue(a->Value, true);
    if (a->AttrType > atCData) a->Value = CollapseWs(a->Value, true);
  }
}

std::string TXmlParser::ExpandAttrValue(const std::string& value, bool decode) {
  std::string out;
  const char* s = value.c_str();
  const char* end = s + value.size();
  const char* run = s;
  auto flush = [&](const char* e) {
    if (e > run) {
      std::string r(run, e);
      out += decode ? DecodeText(r) : r;
    }
  };
  for (const char* q = s; q < end;) {
    const char c = *q;
    if (c == 9 || c == 10 || c == 13) {
      flush(q);
      out += ' ';
      run = ++q;
      continue;
    }
    if (c != '&') {
      ++q;
      continue;
    }
    flush(q);
    std::string name;
    const bool isRef = TakeReference(q, end, name);
    run = q;
    if (!isRef) {
      // Recorded at the tag: the value is a copy by now.
      BareAmpersand(PartStart);
      run = q - 1;
      continue;
    }
    const TEntityDef* d = ResolveReference(name, 191, out, PartStart);
    if (d == nullptr || !CanEnter(name, false)) continue;
    if (d->IsExternal()) {
      out += ExternalEntityText(*d);
    } else if (Charge(d->Value.size() + 1, "&" + name + ";")) {
      expanding_.emplace_back(name, false);
      out += ExpandAttrValue(d->Value, decode);
      expanding_.pop_back();
    }
  }
  flush(end);
  return out;
}

const TEntityDef* TXmlParser::ResolveReference(const std::string& name, int32_t badCode, std::string& out,
                                               const char* at) {
  if (const char* pre = PredefinedEntity(name)) {
    out += pre;
  } else if (name[0] == '#') {
    int32_t v;
    const bool number = TryStrToInt(name.substr(1), v);
    if (!number || v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
      AddRecovery(at, "character reference &" + name + "; stands for no character");
    out += CodePointToText(number ? v : badCode);
  } else if (const TEntityDef* d = GeneralEntities.Find(name)) {
    return d;
  } else {
    AddRecovery(at, "reference to the undeclared entity &" + name + "; read as its name");
    out += Clean(name);  // undeclared: kept as its name
  }
  return nullptr;
}

// The text of an external entity used in an attribute value: its own parser
// reads the file to its end, and the contents of its text and CDATA parts
// are joined and expanded once more.
std::string TXmlParser::ExternalEntityText(const TEntityDef& def) {
  std::unique_ptr<TXmlParser> child = OpenExternal(def.SystemId, def.PublicId, def.NotationName, "&" + def.Name + ";");
  if (!child) return std::string();
  child->NormalizeWhitespace = NormalizeWhitespace;
  std::string joined;
  while (child->NextPart()) {
    if (child->PartKind == xpText || child->PartKind == xpCData)
      joined += child->PartContent;
    else if (child->PartKind == xpError)
      QueueError(child->PartContent);
  }
  expanding_.emplace_back(def.Name, false);
  std::string r = ExpandAttrValue(joined, false);
  expanding_.pop_back();
  return r;
}

// Enters a general entity met in text; returns where its text starts, or
// nullptr when it is not read (an xpError part is queued).
const char* TXmlParser::EnterGeneralEntity(const TEntityDef& def, const char* resume) {
  if (!CanEnter(def.Name, false)) return nullptr;
  if (def.IsExternal()) {
    std::unique_ptr<TXmlParser> child =
        OpenExternal(def.SystemId, def.PublicId, def.NotationName, "&" + def.Name + ";");
    if (!child) return nullptr;
    const char* t = child->DocumentText();
    if (Match(t, kUtf8Signature)) t += 3;
    return EntityStack.Push(std::move(child), resume, std::string_view(t), def.Name, false);
  }
  if (!Charge(def.Value.size() + 1, "&" + def.Name + ";")) return nullptr;
  return EntityStack.Push(nullptr, resume, def.Value, def.Name, false);
}

void TXmlParser::ScanText(const char* p) {
  PartKind = xpText;
  PartContent.clear();
  const char* q = p;
  const char* run = p;
  auto flush = [&](const char* e) {
    if (e > run) PartContent += DecodeText(std::string(run, e));
  };
  for (;;) {
    const char c = *q;
    if (c == '<') {
      if (IsBareLessThan(q)) {
        AddRecovery(q, "\"<\" that starts no markup, kept as it stands");
        ++q;
        continue;
      }
      flush(q);
      break;
    }
    if (c == 0) {
      flush(q);
      if (EntityStack.Count() == 0) break;
      run = q = EntityStack.Pop();
      continue;
    }
    if (c != '&') {
      ++q;
      continue;
    }
    flush(q);
    const char* amp = q;
    std::string name;
    const bool isRef = TakeReference(q, nullptr, name);
    run = q;
    if (!isRef) {
      BareAmpersand(amp);
      run = amp;
      continue;
    }
    if (const TEntityDef* d = ResolveReference(name, 32, PartContent, amp)) {
      if (const char* t = EnterGeneralEntity(*d, q)) run = q = t;
    }
  }
  // The character before the stop: readable even when the stop is the first
  // character of an entity's text (each text is preceded by a NUL).
  PartEnd = q - 1;
  scanPos_ = q;
  if (NormalizeWhitespace) {
    PartContent = NormalizedXmlText(PartContent);
    if (PartContent.empty()) report_ = false;
  }
}

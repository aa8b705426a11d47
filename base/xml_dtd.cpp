// The DOCTYPE declaration and its DTD: element, attribute-list, entity and
// notation declarations, parameter-entity references, the entity stack, the
// limits on entity expansion and the reading of external files.
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <functional>

#include "base/xml_scan_detail.h"
#include "base/xml_scanner.h"
#include "platform/sysutils.h"

using namespace xml_detail;

namespace {

AttrTypeKind AttrTypeOfKeyword(const std::string& w) {
  static const char* const kKeywords[] = {"CDATA",    "ID",      "IDREF",   "IDREFS",
                                          "ENTITY",   "ENTITIES", "NMTOKEN", "NMTOKENS"};
  for (int i = 0; i < 8; ++i)
    if (w == kKeywords[i]) return static_cast<AttrTypeKind>(atCData + i);
  return atUnknown;
}

bool InRange(const char* pos, const char* begin, size_t size) {
  std::less_equal<const char*> le;
  return le(begin, pos) && le(pos, begin + size);
}

// The item that reports a declaration or other part of the DTD.
DtdItem PartItem(const char* start, const char* final, DtdItemKind kind) {
  DtdItem item;
  item.Start = start;
  item.Final = final;
  item.Kind = kind;
  return item;
}

struct FreeDeleter {
  void operator()(char* p) const { free(p); }
};

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, FreeDeleter> r(realpath(path.c_str(), nullptr));
  return r ? std::string(r.get()) : std::string();
}

}  // namespace

// ---- External identifiers -----------------------------------------------------------------------

TExternalID::TExternalID(const char* Text) : Final(Text) {
  // Reads the literal whose opening quote is at `q`; returns its closing
  // quote, or the last character of the text when it is unterminated.
  auto literal = [](const char* q, std::string& out) {
    const StopSpan s = SpanTo(q + 1, *q);
    out.assign(q + 1, s.end);
    return s.last;
  };
  auto toLiteral = [](const char* p) {
    while (*p != 0 && *p != '"' && *p != '\'' && *p != '>' && *p != '[') ++p;
    return p;
  };
  const bool isSystem = Match(Text, "SYSTEM");
  if (!isSystem && !Match(Text, "PUBLIC")) return;
  const char* q = toLiteral(Text + 6);
  if (*q != '"' && *q != '\'') return;
  Final = literal(q, isSystem ? SystemId : PublicId);
  if (isSystem || *Final == 0 || Final[1] == 0) return;
  q = toLiteral(Final + 1);
  if (*q == '"' || *q == '\'') Final = literal(q, SystemId);
}

// ---- Entity stack -----------------------------------------------------------------------------------

TEntityStackNode::TEntityStackNode() = default;
TEntityStackNode::~TEntityStackNode() = default;

const char* TEntityStack::Push(std::unique_ptr<TXmlParser> parser, const char* resumePos, std::string_view text,
                               std::string name, bool isParameter) {
  auto n = std::make_unique<TEntityStackNode>();
  n->Encoding = Owner->CurrentEncoding;
  n->ResumePos = resumePos;
  n->EntityName = std::move(name);
  n->IsParameter = isParameter;
  if (parser) {
    n->Parser = std::move(parser);
    n->TextStart = text.data();  // inside the parser's buffer
  } else {
    // A NUL before the text keeps "one before its first character" readable.
    n->Text.reserve(text.size() + 1);
    n->Text.assign(1, '\0');
    n->Text.append(text);
    n->TextStart = n->Text.data() + 1;
  }
  const char* start = n->TextStart;
  nodes_.push_back(std::move(n));
  return start;
}

const char* TEntityStack::Pop() {
  if (nodes_.empty()) return nullptr;
  std::unique_ptr<TEntityStackNode> n = std::move(nodes_.back());
  nodes_.pop_back();
  if (!n->Encoding.empty()) Owner->CurrentEncoding = n->Encoding;
  const char* resume = n->ResumePos;
  // Texts that the current part's positions point into stay until the next
  // part; all others go at once, so a long run of references costs no memory.
  if (Owner->Anchored(*n)) popped_.push_back(std::move(n));
  return resume;
}

const char* TEntityStack::TruncateTo(int depth) {
  const char* resume = nullptr;
  while (Count() > depth && Count() > 0) resume = Pop();
  return resume;
}

bool TEntityStack::IsOpen(std::string_view name, bool isParameter) const {
  for (const auto& n : nodes_)
    if (n->IsParameter == isParameter && n->EntityName == name) return true;
  return false;
}

bool TEntityStack::Holds(const TEntityStackNode& node, const char* pos) {
  if (pos == nullptr) return false;
  if (node.Parser) return InRange(pos, node.Parser->buffer_.data(), node.Parser->buffer_.size());
  return InRange(pos, node.Text.data(), node.Text.size());
}

const TEntityStackNode* TEntityStack::Holding(const char* pos) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
    if (Holds(**it, pos)) return it->get();
  for (const auto& n : popped_)
    if (Holds(*n, pos)) return n.get();
  return nullptr;
}

bool TXmlParser::Anchored(const TEntityStackNode& node) const {
  return TEntityStack::Holds(node, PartStart) || TEntityStack::Holds(node, dtdAnchor_);
}

// ---- Limits -----------------------------------------------------------------------------------------------

bool TXmlParser::CanEnter(const std::string& name, bool isParameter) {
  const char* mark = isParameter ? "%" : "&";
  bool open = EntityStack.IsOpen(name, isParameter);
  for (const auto& e : expanding_)
    if (e.second == isParameter && e.first == name) open = true;
  if (open) {
    QueueError("recursive entity reference: " + std::string(mark) + name + ";");
    return false;
  }
  if (Depth(1) > kMaxEntityDepth) {
    QueueError("entity references nested more than " + IntToStr(kMaxEntityDepth) + " deep: " + mark + name + ";");
    return false;
  }
  return true;
}

bool TXmlParser::Charge(uint64_t bytes, std::string_view what) {
  if (bytes > MaxEntityExpansion || budget_->used > MaxEntityExpansion - bytes) {
    QueueError("entity expansion limit of " + IntToStr(static_cast<int64_t>(MaxEntityExpansion)) +
               " bytes reached: " + std::string(what));
    return false;
  }
  budget_->used += bytes;
  return true;
}

bool TXmlParser::ClaimDeclaration() {
  if (declarations_ < kMaxDtdDeclarations) {
    ++declarations_;
    return true;
  }
  if (!declarationsFull_) {
    declarationsFull_ = true;
    QueueError("more than " + IntToStr(kMaxDtdDeclarations) + " DTD declarations; the rest are not recorded");
  }
  return false;
}

void TXmlParser::ReportDtdError(const char* pos) {
  DtdItem item = PartItem(pos, pos, dkError);
  item.ErrorPos = pos;
  Report(item);
}

// ---- External files -----------------------------------------------------------------------------------------

std::unique_ptr<TXmlParser> TXmlParser::OpenExternal(const std::string& systemId, const std::string& publicId,
                                                     const std::string& notation, const std::string& what) {
  if (!AllowExternalEntities) {
    QueueError("external entity not read (external entities are not allowed): " + what);
    return nullptr;
  }
  if (Depth(1) > kMaxEntityDepth) {
    QueueError("entity references nested more than " + IntToStr(kMaxEntityDepth) + " deep: " + what);
    return nullptr;
  }
  std::unique_ptr<TXmlParser> child = OpenEntityFile(systemId, publicId, notation);
  if (!child || !child->loaded_) {
    QueueError("external entity not read: " + what + " (\"" + systemId + "\")");
    return nullptr;
  }
  if (!Charge(kExternalEntityCost + child->buffer_.size(), what)) return nullptr;
  child->AllowExternalEntities = AllowExternalEntities;
  child->MaxEntityExpansion = MaxEntityExpansion;
  child->budget_ = budget_;
  child->outerDepth_ = Depth(1);
  // Without a signature or declaration of its own, an external text is in
  // the encoding of the text that refers to it.
  if (!child->encodingSettled_) child->ConvertFromEncoding(CurrentEncoding);
  return child;
}

std::unique_ptr<TXmlParser> TXmlParser::OpenEntityFile(const std::string& SystemId, const std::string& PublicId,
                                                       const std::string& NotationName) {
  auto child = std::make_unique<TXmlParser>();
  const std::string folder = DocumentFolder();
  if (folder.empty() || SystemId.empty()) return child;
  std::string path = SystemId;
  std::replace(path.begin(), path.end(), '\\', '/');
  // No component may lead upward, even one that would come back down.
  size_t from = 0;
  for (;;) {
    const size_t slash = path.find('/', from);
    if (path.compare(from, slash == std::string::npos ? std::string::npos : slash - from, "..") == 0) return child;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  if (path[0] != '/') path = folder + path;
  // Symbolic links are resolved, so a link inside the folder that leads out
  // of it is refused as well.
  std::string base = RealPath(folder);
  const std::string target = RealPath(path);
  if (base.empty() || target.empty()) return child;
  if (base.back() != '/') base += '/';
  if (target.compare(0, base.size(), base) != 0) return child;
  if (child->LoadFileChecked(target, true)) {
    child->SourceName = target;
    child->ApplyDeclaredEncoding();
  }
  return child;
}

// ---- DOCTYPE ----------------------------------------------------------------------------------------------------

void TXmlParser::ScanDoctype(const char* p) {
  PartKind = xpDoctype;
  PartName.clear();
  PartContent.clear();
  const bool inDocument = EntityStack.Count() == 0;
  // The document's DTD is read once; later passes step over it.
  if (inDocument && DoctypeEnd != nullptr && p == doctypeStart_) {
    PartEnd = DoctypeEnd;
    scanPos_ = DoctypeEnd + 1;
    if (!doctypeFault_.empty()) AddRecovery(p, doctypeFault_);
    return;
  }
  if (inDocument && DoctypeEnd != nullptr) AddRecovery(p, "a second DOCTYPE declaration");
  // Entity texts open where the DOCTYPE starts stay open: its scanning only
  // pops the texts it entered itself.
  const int savedBase = dtdBase_;
  dtdBase_ = EntityStack.Count();
  const char* q = p + 9;
  int state = 0;  // 0 before the root name, 1 after it, 2 in or after "[", 3 after "]"
  std::string fault;
  // Where the DOCTYPE ends when a tag shows that its "]>" or ">" is
  // missing: right before the tag, which the document goes on with.
  const char* cut = nullptr;
  for (;;) {
    if (FollowParameterText(q)) continue;
    const char c = *q;
    if (c == 0) {
      fault = "the text ends inside the DOCTYPE declaration";
      q = LastChar(q);
      break;
    }
    if (c == '>') break;
    if (c == '<' && IsNameStart(q[1])) {
      fault = "the DOCTYPE declaration is not closed; it ends before the tag <" +
              std::string(q + 1, TokenEnd(q + 1, [](char d) { return IsWs(d) || d == '/'; })) + ">";
      cut = q;
      break;
    }
    if (c == '[') {
      state = 2;
      q = ScanDeclarationList(q + 1, true);
      continue;
    }
    if (c == ']') {
      state = 3;
      ++q;
      continue;
    }
    if (IsWs(c)) {
      ++q;
      continue;
    }
    if (state == 0) {
      if (IsNameStart(c)) {
        const char* e = TokenEnd(q, [](char d) { return IsWs(d) || d == '['; });
        RootName = Clean(q, e);
        q = e - 1;
        state = 1;
      }
    } else if (state == 1) {
      if (Match(q, "SYSTEM") || Match(q, "PUBLIC")) {
        TExternalID id(q);
        ReadExternalSubset(id);
        q = id.Final;
      }
    } else {
      ReportDtdError(q);
    }
    ++q;
  }
  PartEnd = cut != nullptr ? cut - 1 : q;
  scanPos_ = PartEnd + 1;
  if (!fault.empty()) AddRecovery(p, fault);
  if (EntityStack.Count() > dtdBase_) {
    // The declaration ended inside a parameter entity's text: the rest of
    // that text is dropped and the scan goes on after the reference.
    ReportDtdError(q);
    const char* resume = EntityStack.TruncateTo(dtdBase_);
    PartEnd = resume - 1;
    scanPos_ = resume;
  }
  PartKind = xpDoctype;
  if (inDocument && DoctypeEnd == nullptr) {
    DoctypeEnd = PartEnd;
    doctypeStart_ = p;
    doctypeFault_ = fault;
  }
  dtdBase_ = savedBase;
}

void TXmlParser::ReadExternalSubset(const TExternalID& id) {
  const std::string systemId = Clean(id.SystemId);
  std::unique_ptr<TXmlParser> file =
      OpenExternal(systemId, Clean(id.PublicId), std::string(), "external DTD subset \"" + systemId + "\"");
  if (!file) return;
  const char* t = std::strstr(file->DocumentText(), "<!");
  if (t == nullptr) return;
  const int savedBase = dtdBase_;
  dtdBase_ = EntityStack.Count();
  ScanDeclarationList(t, false);
  // Entity texts entered in the file and left open resume inside it: drop them.
  EntityStack.TruncateTo(dtdBase_);
  dtdBase_ = savedBase;
}

const char* TXmlParser::ParameterEntityRef(const char* p) {
  const char* semi = RefEnd(p + 1, nullptr);
  if (semi == nullptr) return p + 1;
  const std::string name(p + 1, semi);
  const TEntityDef* d = ParameterEntities.Find(name);
  // An external parameter entity has no text here.
  if (d == nullptr || d->Value.empty()) return semi + 1;
  if (!CanEnter(name, true) || !Charge(d->Value.size() + 1, "%" + name + ";")) return semi + 1;
  return EntityStack.Push(nullptr, semi + 1, d->Value, name, true);
}

bool TXmlParser::FollowParameterText(const char*& p) {
  if (*p == 0 && EntityStack.Count() > dtdBase_) {
    p = EntityStack.Pop();
    return true;
  }
  if (*p == '%') {
    p = ParameterEntityRef(p);
    return true;
  }
  return false;
}

const char* TXmlParser::ScanDeclarationList(const char* p, bool stopAtTag) {
  for (;;) {
    if (FollowParameterText(p)) continue;
    const char c = *p;
    if (c == 0 || c == '>' || c == ']') return p;
    if (c == '<') {
      if (Match(p, "<!ELEMENT")) {
        p = ScanElementDecl(p);
      } else if (Match(p, "<!ATTLIST")) {
        p = ScanAttListDecl(p);
      } else if (Match(p, "<!ENTITY")) {
        p = ScanEntityDecl(p);
      } else if (Match(p, "<!NOTATION")) {
        p = ScanNotationDecl(p);
      } else if (Match(p, "<?")) {
        TAttrList attrs;
        PiParts pi = ScanPiAt(p, attrs);
        DtdItem item = PartItem(p, pi.end, dkProcessingInstruction);
        item.Target = Clean(pi.target);
        item.Content = Clean(pi.content);
        item.Attributes = &attrs;
        Report(item);
        p = pi.end;
      } else if (Match(p, "<!--")) {
        const char* close = std::strstr(p + 4, "-->");
        DtdItem item = PartItem(p, close ? close + 2 : LastChar(p + 4), dkComment);
        Report(item);
        p = item.Final;
      } else if (stopAtTag && IsNameStart(p[1])) {
        // A tag: the declarations ended without their "]>" (the DOCTYPE
        // that holds them ends here).
        return p;
      } else {
        ReportDtdError(p);
      }
    }
    ++p;
  }
}

// ---- Declarations --------------------------------------------------------------------------------------------------

const char* TXmlParser::ScanElementDecl(const char* p) {
  const char* q = p + 9;
  while (*q != 0 && *q != '>' && !IsNameStart(*q)) ++q;
  auto def = std::make_unique<TElemDef>();
  if (IsNameStart(*q)) {
    const char* e = TokenEnd(q, IsWs);
    def->Name = Clean(q, e);
    const StopSpan d = SpanTo(e, '>');
    def->Definition = Clean(e, d.end);
    q = d.last;
  }
  def->Definition = ExpandParameterRefs(RemoveWs(def->Definition));
  const std::string& d = def->Definition;
  if (d == "EMPTY")
    def->ElemType = ekEmpty;
  else if (d == "ANY")
    def->ElemType = ekAny;
  else if (d.compare(0, 8, "(#PCDATA") == 0)
    def->ElemType = ekMixed;
  else if (!d.empty() && d[0] == '(')
    def->ElemType = ekChildren;
  else
    def->ElemType = ekAny;
  q = *q == '>' ? q : FindOrLast(q, '>');

  // A later declaration replaces an earlier one with its attribute definitions.
  const int old = ElementDefs.FindIndex(def->Name);
  if (old >= 0) {
    declarations_ -= 1 + ElementDefs.Items(old)->Count();
    ElementDefs.Delete(old);
  }
  TElemDef* subject = def.get();
  if (ClaimDeclaration()) ElementDefs.AddSorted(std::move(def));
  DtdItem item = PartItem(p, q, dkElement);
  item.ElemDef = subject;
  Report(item);
  return q;
}

const char* TXmlParser::ScanAttListDecl(const char* p) {
  // The declaration may run on past the end of a parameter entity's text in
  // which it started; that text stays readable until the item is reported.
  dtdAnchor_ = p;
  auto wordDelim = [](char c) { return IsWs(c) || c == '"' || c == '#' || c == '\''; };
  TElemDef* elem = nullptr;
  bool elemRecorded = false;
  std::unique_ptr<TElemDef> looseElem;  // one that could not be recorded
  TAttrDef* cur = nullptr;
  std::unique_ptr<TAttrDef> looseAttr;
  const char* q = p + 9;
  int state = 0;
  for (;;) {
    if (FollowParameterText(q)) continue;
    const char c = *q;
    if (c == 0 || c == '>') break;
    if (IsWs(c)) {
      ++q;
      continue;
    }
    switch (state) {
      case 0: {  // element name
        const char* e = TokenEnd(q, wordDelim);
        const std::string name = Clean(q, e);
        elem = ElementDefs.Find(name);
        elemRecorded = elem != nullptr;
        if (elem == nullptr) {
          auto def = std::make_unique<TElemDef>();
          def->Name = name;
          def->Definition = "ANY";
          def->ElemType = ekAny;
          if (ClaimDeclaration()) {
            elem = ElementDefs.AddSorted(std::move(def));
            elemRecorded = true;
          } else {
            looseElem = std::move(def);
            elem = looseElem.get();
          }
        }
        q = e - 1;
        state = 1;
        break;
      }
      case 1: {  // attribute name
        const char* e = TokenEnd(q, wordDelim);
        auto def = std::make_unique<TAttrDef>();
        def->Name = Clean(q, e);
        const int old = elem->FindIndex(def->Name);
        if (old >= 0) {
          elem->Delete(old);
          if (elemRecorded) --declarations_;
        }
        if (elemRecorded && ClaimDeclaration()) {
          cur = elem->AddSorted(std::move(def));
        } else {
          looseAttr = std::move(def);
          cur = looseAttr.get();
        }
        q = e - 1;
        state = 2;
        break;
      }
      case 2:  // type
        if (c == '(') {
          const StopSpan t = SpanTo(q, ')');
          cur->TypeDef = ExpandCharRefs(ExpandParameterRefs(RemoveWs(Clean(q, t.end))));
          cur->AttrType = atEnumeration;
          q = t.last;
          state = 4;
        } else if (Match(q, "NOTATION")) {
          cur->AttrType = atNotation;
          q += 7;
          state = 3;
        } else {
          const char* e = TokenEnd(q, wordDelim);
          cur->TypeDef = Clean(q, e);
          cur->AttrType = AttrTypeOfKeyword(cur->TypeDef);
          q = e - 1;
          state = 4;
        }
        break;
      case 3: {  // notation names
        const StopSpan n = SpanTo(q, ')');
        if (n.end > q + 1) cur->Notations = RemoveWs(ExpandParameterRefs(Clean(q + 1, n.end)));
        q = n.last;
        state = 4;
        break;
      }
      case 4:  // default
        if (c == '"' || c == '\'') {
          const StopSpan v = SpanTo(q + 1, c);
          cur->Value = ExpandCharRefs(ExpandParameterRefs(Clean(q + 1, v.end)));
          q = v.last;
          state = 1;
        } else if (c == '#') {
          const char* e = TokenEnd(q, [](char d) { return IsWs(d) || d == '"' || d == '\''; });
          const std::string keyword = ExpandParameterRefs(std::string(q, e));
          if (keyword == "#REQUIRED") {
            cur->DefaultType = adRequired;
            state = 1;
          } else if (keyword == "#IMPLIED") {
            cur->DefaultType = adImplied;
            state = 1;
          } else if (keyword == "#FIXED") {
            cur->DefaultType = adFixed;
          }
          q = e - 1;
        }
        break;
    }
    ++q;
  }
  q = *q == '>' ? q : FindOrLast(q, '>');
  DtdItem item = PartItem(p, q, dkAttList);
  item.ElemDef = elem;
  Report(item);
  dtdAnchor_ = nullptr;
  return q;
}

const char* TXmlParser::ScanEntityDecl(const char* p) {
  const char* q = p + 8;
  bool parameter = false;
  int state = 0;  // 0 name, 1 value or identifier, 2 NDATA, 3 notation name, 4 done
  auto def = std::make_unique<TEntityDef>();
  std::string value;
  for (;;) {
    const char c = *q;
    if (c == 0 || c == '>') break;
    if (IsWs(c)) {
      ++q;
      continue;
    }
    if (c == '%') {
      parameter = true;
      ++q;
      continue;
    }
    switch (state) {
      case 0:
        if (IsNameStart(c)) {
          const char* e = TokenEnd(q, [](char d) { return IsWs(d) || d == '"' || d == '\''; });
          def->Name = Clean(q, e);
          q = e - 1;
          state = 1;
        }
        break;
      case 1:
        if (c == '"' || c == '\'') {
          const StopSpan v = SpanTo(q + 1, c);
          value = Clean(q + 1, v.end);
          q = v.last;
          state = 4;
        } else if (Match(q, "SYSTEM") || Match(q, "PUBLIC")) {
          TExternalID id(q);
          def->SystemId = Clean(id.SystemId);
          def->PublicId = Clean(id.PublicId);
          q = id.Final;
          state = 2;
        }
        break;
      case 2:
        if (Match(q, "NDATA")) {
          q += 4;
          state = 3;
        }
        break;
      case 3:
        if (IsNameStart(c)) {
          const char* e = TokenEnd(q, IsWs);
          def->NotationName = Clean(q, e);
          q = e - 1;
          state = 4;
        }
        break;
      default:
        break;
    }
    ++q;
  }
  if (!parameter) value = ExpandParameterRefs(value);
  def->Value = ExpandCharRefs(value);
  q = *q == '>' ? q : LastChar(q);

  // The later declaration of a name wins.
  TEntityList& list = parameter ? ParameterEntities : GeneralEntities;
  const int old = list.FindIndex(def->Name);
  if (old >= 0) {
    list.Delete(old);
    --declarations_;
  }
  TEntityDef* subject = def.get();
  if (ClaimDeclaration()) list.AddSorted(std::move(def));
  DtdItem item = PartItem(p, q, dkEntity);
  item.EntityDef = subject;
  Report(item);
  return q;
}

const char* TXmlParser::ScanNotationDecl(const char* p) {
  const char* q = p + 10;
  int state = 0;
  auto def = std::make_unique<TNotationDef>();
  for (;;) {
    const char c = *q;
    if (c == 0 || c == '>') break;
    if (IsWs(c)) {
      ++q;
      continue;
    }
    if (state == 0) {
      const char* e = TokenEnd(q, IsWs);
      def->Name = Clean(q, e);
      q = e - 1;
      state = 1;
    } else if (state == 1 && (Match(q, "SYSTEM") || Match(q, "PUBLIC"))) {
      TExternalID id(q);
      def->Value = Clean(id.SystemId);
      def->PublicId = Clean(id.PublicId);
      q = id.Final;
      state = 2;
    }
    ++q;
  }
  q = *q == '>' ? q : LastChar(q);
  // Notations of the same name stand side by side.
  TNotationDef* subject = def.get();
  if (ClaimDeclaration()) NotationDefs.AddSorted(std::move(def));
  DtdItem item = PartItem(p, q, dkNotation);
  item.NotationDef = subject;
  Report(item);
  return q;
}

// ---- Expansion inside declared texts ----------------------------------------------------------------------

std::string TXmlParser::ExpandParameterRefs(const std::string& text) {
  std::string out;
  const char* s = text.c_str();
  const char* end = s + text.size();
  const char* i = s;
  while (i < end) {
    const char* pct = static_cast<const char*>(std::memchr(i, '%', static_cast<size_t>(end - i)));
    if (pct == nullptr) {
      out.append(i, end);
      break;
    }
    out.append(i, pct);
    const char* semi = RefEnd(pct + 1, end);
    if (semi == nullptr) {
      out += '%';
      i = pct + 1;
      continue;
    }
    const std::string name(pct + 1, semi);
    i = semi + 1;
    const TEntityDef* d = ParameterEntities.Find(name);
    if (d == nullptr) {
      out.append(pct, i);  // undeclared: left as written
      continue;
    }
    if (!CanEnter(name, true) || !Charge(d->Value.size() + 1, "%" + name + ";")) continue;
    expanding_.emplace_back(name, true);
    out += ExpandParameterRefs(d->Value);
    expanding_.pop_back();
  }
  return out;
}

std::string TXmlParser::ExpandCharRefs(const std::string& text) {
  std::string out;
  size_t i = 0;
  for (;;) {
    const size_t amp = text.find("&#", i);
    if (amp == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, amp - i);
    const char* s = text.c_str();
    const char* semi = RefEnd(s + amp + 1, s + text.size());  // from the "#"
    if (semi == nullptr || semi == s + amp + 2) {
      out += "&#";
      i = amp + 2;
      continue;
    }
    int32_t v;
    out += CodePointToText(TryStrToInt(std::string(s + amp + 2, semi), v) ? v : 32);
    i = static_cast<size_t>(semi - s) + 1;
  }
  return out;
}

// ---- Attribute defaults --------------------------------------------------------------------------------------

void TXmlParser::ApplyAttributeDefaults(const std::string& elemName, TAttrList& attrs) {
  const TElemDef* e = ElementDefs.Find(elemName);
  if (e == nullptr || e->Count() == 0) return;
  std::vector<std::unique_ptr<TAttr>> added;  // in name order, as the definitions are
  const std::string what = "attribute defaults of <" + elemName + ">";
  for (const auto& d : *e) {
    // Each definition looked at counts, so that a long attribute list times
    // many tags cannot keep the scanner busy without end.
    if (!Charge(1, what)) break;
    TAttr* a = attrs.Find(d->Name);
    if (a == nullptr && !d->Value.empty()) {
      if (!Charge(d->Name.size() + d->Value.size(), what)) break;
      added.push_back(std::make_unique<TAttr>(d->Name, d->Value, avDefault));
      a = added.back().get();
    }
    if (a == nullptr) continue;
    if (d->DefaultType == adImplied) {
      a->ValueKind = avImplied;
    } else if (d->DefaultType == adFixed) {
      a->ValueKind = avFixed;
      a->Value = d->Value;
    }
    a->AttrType = d->AttrType;
  }
  attrs.MergeSorted(std::move(added));
}

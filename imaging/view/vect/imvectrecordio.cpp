// One object record of the IMV stream, read in any version and written as
// version 'P'. Fields arrive in a fixed order; each version adds fields at
// known places, so the reader asks "from which version" before each one.
#include <algorithm>
#include <cstring>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/imstreams.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectfile.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/encoding.h"
#include "platform/gdi/canvas/graphics.h"

namespace detail {
namespace {

// Version codes named by the character the file stores.
constexpr uint8_t V(char c) { return static_cast<uint8_t>(c); }
constexpr uint8_t kVersion64 = 64;  // the and-mode byte
constexpr uint8_t kVersion67 = 67;  // the memo's format-index flag

// A stored string: int32 length, then the bytes. The length is checked
// against the bytes there before anything is allocated.
std::string ReadStoredString(TIOCursor& c) {
  const int32_t n = c.I32();
  if (n < 0 || !c.Has(n)) throw EIMVDamage("string");
  return c.ReadString(n);
}

// The text as a zero-terminated string holds it.
std::string UpToNul(std::string s) {
  const size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

TLogFont ReadLogFont(TIOCursor& c) {
  TLogFont f;
  f.lfHeight = c.I32();
  f.lfWidth = c.I32();
  f.lfEscapement = c.I32();
  f.lfOrientation = c.I32();
  f.lfWeight = c.I32();
  f.lfItalic = c.U8();
  f.lfUnderline = c.U8();
  f.lfStrikeOut = c.U8();
  f.lfCharSet = c.U8();
  f.lfOutPrecision = c.U8();
  f.lfClipPrecision = c.U8();
  f.lfQuality = c.U8();
  f.lfPitchAndFamily = c.U8();
  // A face that fills all 32 bytes has no NUL: LogFontFace cuts it there.
  c.Read(f.lfFaceName, 32);
  return f;
}

// Flag byte, then the font when the flag is 1.
std::unique_ptr<TLogFont> ReadFontWithFlag(TIOCursor& c) {
  if (c.U8() != 1) return nullptr;
  return std::make_unique<TLogFont>(ReadLogFont(c));
}

// The font rulers and angles get when their record stores none: the
// template's, the given height, face "Arial".
std::unique_ptr<TLogFont> DefaultMeasureFont(TImagingVect& owner, int32_t height) {
  auto f = std::make_unique<TLogFont>(owner.Template.Font ? *owner.Template.Font : TLogFont{});
  f->lfHeight = height;
  std::memset(f->lfFaceName, 0, sizeof f->lfFaceName);
  SetLogFontFace(*f, "Arial");
  return f;
}

// Style bytes name a pen or brush style the canvas knows: another value
// cannot be drawn with, and is damage like an unknown kind.
uint8_t ReadPenStyle(TIOCursor& c, const char* what = "pen style") {
  const uint8_t v = c.U8();
  if (v > psInsideFrame) throw EIMVDamage(what);
  return v;
}

uint8_t ReadBrushStyle(TIOCursor& c, const char* what) {
  const uint8_t v = c.U8();
  if (v > bsDiagCross) throw EIMVDamage(what);
  return v;
}

int32_t ReadBitmapIndex(TIOCursor& c, int32_t slotCount, bool keep) {
  const int32_t idx = c.I32();
  // An index names a slot of the file or is -1.
  if (idx != -1 && (idx < 0 || idx >= slotCount)) throw EIMVDamage("bitmap index");
  return keep ? idx : -1;
}

// A text that is not UTF-8 was written by a program that stored CP1252.
std::string TextAsUtf8(std::string s, TIMVFileObjects& into) {
  if (IsValidUtf8(s)) return s;
  into.ConvertedText = true;
  return Cp1252ToUtf8(s);
}

// A memo text with its per-byte format indexes: a CP1252 text is converted
// and each source byte's index is copied to every byte of its UTF-8 form.
void MemoTextAsUtf8(std::string& text, std::vector<int32_t>* indexes, TIMVFileObjects& into) {
  if (IsValidUtf8(text)) return;
  into.ConvertedText = true;
  if (indexes == nullptr) {
    text = Cp1252ToUtf8(text);
    return;
  }
  std::string out;
  std::vector<int32_t> idx;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string one = Cp1252ToUtf8(std::string_view(&text[i], 1));
    out += one;
    idx.insert(idx.end(), one.size(), i < indexes->size() ? (*indexes)[i] : 0);
  }
  idx.push_back(0);
  text = std::move(out);
  *indexes = std::move(idx);
}

// The local record a read starts from: every field the version may leave
// unstored is 0, except those the format gives a value.
TIMVItemRecord FreshRecord() {
  TIMVItemRecord r;
  r.Transparency = 0;
  r.ShapeWidth = r.ShapeLength = 0;
  r.LabelBrushColor = 0;
  r.LabelBrushStyle = 0;
  r.LabelAtEnd = 0;
  r.LabelBorder = 0;
  r.PenWidth = 0;
  r.BrushColor = 0;
  r.BrushStyle = 0;
  r.ArcEnd = 0;
  r.BitmapIndex = -1;
  r.CharAngle = 0;
  r.Editable = 1;
  r.MemoBorderColor = 0;
  r.MemoUniformFormat = 1;
  r.Style = 0;
  r.RulerLabel = 0;
  for (TPoint& p : r.AnglePoints) p = {0, 0};
  return r;
}

void ReadPlugin(TIOCursor& c, TImagingVect& owner, TIMVItemRecord& r) {
  const std::string name = UpToNul(ReadStoredString(c));
  std::unique_ptr<TIMVPluginObject> plugin = CreatePluginObject(name);
  // The plug-in's data has no length: without its class the rest of the
  // stream cannot be found.
  if (!plugin) throw EIMVDamage("plugin");
  plugin->Owner = &owner;
  plugin->Created();
  if (auto* buf = dynamic_cast<TIOBufferCursor*>(&c)) {
    TIMMemStream s(buf->Here(), buf->Remaining());
    plugin->LoadFromStream(s);
    const int64_t used = s.GetPosition();
    if (used < 0 || !c.Has(used)) throw EIMVDamage("plugin");
    c.Skip(used);
  } else if (auto* sc = dynamic_cast<TIOStreamCursor*>(&c)) {
    plugin->LoadFromStream(sc->Stream());
    const int64_t at = sc->Stream().GetPosition() - sc->Base();
    if (at < sc->Position() || at > sc->Size()) throw EIMVDamage("plugin");
    c.Seek(at);
  } else {
    throw EIMVDamage("plugin");
  }
  r.Plugin = std::move(plugin);
}

}  // namespace
}  // namespace detail

bool IsIMVHeader(const uint8_t* h) {
  return h[0] == 'I' && h[1] == 'M' && h[2] == 'V' && h[3] >= kIMVFirstVersion && h[3] <= kIMVLastVersion;
}

void ParseObjectRecord(TIOCursor& c, uint8_t v, bool keep, int32_t slotCount, TImagingVect& owner,
                       TIMVFileObjects& into, int32_t depth) {
  using namespace detail;
  TIMVItemRecord r = FreshRecord();
  auto shadow = std::make_unique<TIMVSoftShadow>();
  if (v >= V('<')) c.I32();  // the writer's handle; handles are given anew
  r.X1 = c.I32();
  r.Y1 = c.I32();
  r.X2 = c.I32();
  r.Y2 = c.I32();
  r.Kind = c.U8();
  if (r.Kind > kLastItemKind) throw EIMVDamage("kind");
  if (v >= V('M')) r.KeepAspect = c.U8();
  if (v >= V('=')) {
    shadow->Enabled = c.U8();
    shadow->Radius = c.F64();
    shadow->OffsetX = c.I32();
    shadow->OffsetY = c.I32();
  } else {
    shadow->Enabled = 0;
    shadow->Radius = 3.0;
    shadow->OffsetX = 2;
    shadow->OffsetY = 2;
    r.Transparency = 255;
  }
  if (v >= V('O')) {
    shadow->Intensity = c.I32();
    shadow->ShadowColor.Blue = c.U8();
    shadow->ShadowColor.Green = c.U8();
    shadow->ShadowColor.Red = c.U8();
  }
  r.Shadow = std::move(shadow);
  r.Name = TextAsUtf8(UpToNul(ReadStoredString(c)), into);
  r.ObjectTag = c.I32();
  r.PenColor = c.I32();
  r.PenStyle = ReadPenStyle(c);
  r.PenWidth = c.I32();
  r.BrushColor = c.I32();
  r.BrushStyle = ReadBrushStyle(c, "brush style");
  r.Style = c.U8();
  if (v >= V('=')) r.Transparency = c.I32();
  if (v >= kVersion64) r.AndMode = c.U8();
  if (v >= V('I')) {
    const int32_t n = c.I32();
    if (n > 0) {
      if (!c.Has(n)) throw EIMVDamage("user data");
      r.UserData = c.ReadBytes(n);
    }
  }
  const uint16_t parts = KindDesc(r.Kind).RecordParts;
  int32_t nested = 0;
  if (parts & kRecContainer) {
    nested = c.I32();
    // Every record takes at least 29 bytes: a count beyond what is left is
    // damage, found before anything is read for it.
    if (nested < 0 || nested > c.Remaining() / 29) throw EIMVDamage("nested count");
    if (nested > 0 && depth + 1 > kMaxContainerDepth) throw EIMVDamage("nesting");
  }
  if (parts & kRecLabel) {
    r.LabelBrushColor = c.I32();
    r.LabelBrushStyle = ReadBrushStyle(c, "label brush style");
    r.LabelAtEnd = c.U8();
    if (v >= V('P')) r.LabelBorder = c.U8();
  }
  if (parts & kRecLineEnds) {
    r.StartShape = c.U8();
    r.EndShape = c.U8();
    r.ShapeWidth = c.I32();
    r.ShapeLength = c.I32();
  }
  if (parts & kRecArc) {
    r.ArcStart = c.F64();
    r.ArcEnd = c.F64();
  }
  if (parts & kRecPicture) {
    r.BitmapIndex = ReadBitmapIndex(c, slotCount, keep);
    if (v >= V('B')) r.BitmapBorder = c.U8();
    if (v >= V('F')) ReadStoredString(c);  // a text bitmap objects never use
  }
  if (parts & kRecText) {
    if (v >= V('4')) r.TextAlign = c.U8();
    if (v >= V('9')) r.AutoSize = c.U8();
    r.Text = std::make_unique<std::string>(TextAsUtf8(UpToNul(ReadStoredString(c)), into));
    r.Font = ReadFontWithFlag(c);
    if (v >= V('?')) {
      const int32_t n = c.I32();
      if (n > 0) {
        if (int64_t{n} * 16 + 4 > c.Remaining()) throw EIMVDamage("curve count");
        r.CurvePoints.resize(static_cast<size_t>(n));
        for (TIMVDPoint& p : r.CurvePoints) {
          p.X = c.F64();
          p.Y = c.F64();
        }
        r.CharAngle = c.I32();
      } else {
        r.CharAngle = -10;
      }
    }
  }
  if (parts & kRecMemo) {
    const int32_t n = c.I32();
    if (n < 0 || !c.Has(n)) throw EIMVDamage("string");
    std::string text = c.ReadString(n);
    // The format indexes count the bytes of the zero-terminated text.
    text = UpToNul(std::move(text));
    r.Font = ReadFontWithFlag(c);
    const bool hasIndexes = v >= kVersion67 ? c.U8() == 1 : true;
    if (hasIndexes) {
      if (int64_t{static_cast<int64_t>(text.size())} * 4 > c.Remaining()) throw EIMVDamage("format indexes");
      auto idx = std::make_unique<std::vector<int32_t>>(text.size() + 1, 0);
      for (size_t i = 0; i < text.size(); ++i) (*idx)[i] = c.I32();
      r.MemoCharFormats = std::move(idx);
    }
    const int32_t formats = c.I32();
    if (formats < 0 || int64_t{formats} * 280 > c.Remaining()) throw EIMVDamage("format count");
    r.MemoFormats.resize(static_cast<size_t>(formats));
    for (TIMCharFormat& f : r.MemoFormats) c.Read(&f, sizeof(TIMCharFormat));
    if (r.MemoCharFormats) {
      for (size_t i = 0; i < text.size(); ++i) {
        const int32_t k = (*r.MemoCharFormats)[i];
        if (k < 0 || k >= formats) throw EIMVDamage("format index");
      }
    }
    MemoTextAsUtf8(text, r.MemoCharFormats.get(), into);
    if (n > 0) r.Text = std::make_unique<std::string>(std::move(text));
    r.MemoUniformFormat = c.U8();
    r.AutoSize = c.U8();
    r.MemoLineSpacing = c.I32();
    r.MemoBorderColor = c.I32();
    r.MemoBorderStyle = ReadPenStyle(c, "memo border style");
    r.TextAlign = c.U8();
    r.MemoFixedLineHeight = c.I32();
    if (v >= V('I')) r.MemoHasBitmap = c.U8() != 0 ? 1 : 0;
    if (r.MemoHasBitmap != 0) {
      r.BitmapIndex = ReadBitmapIndex(c, slotCount, keep);
      if (v >= V('B')) r.BitmapBorder = c.U8();
    }
    if (v >= V('H'))
      for (double& m : r.MemoMargins) m = c.F64();
    if (v >= V('L')) r.MemoBackStyle = ReadBrushStyle(c, "memo background style");
  }
  r.Editable = v >= V('J') ? c.U8() : 1;
  if (parts & kRecRuler) {
    if (v >= V('5')) {
      r.RulerUnit = c.U8();
      r.RulerLabel = c.U8();
    }
    if (v >= V('A')) r.Font = ReadFontWithFlag(c);
    if (!r.Font) r.Font = DefaultMeasureFont(owner, 12);
  }
  if ((parts & kRecPolyline) && v >= V('8')) {
    const int32_t n = c.I32();
    if (n < 0 || int64_t{n} * 8 > c.Remaining()) throw EIMVDamage("point count");
    r.PolyPoints.resize(static_cast<size_t>(n));
    for (TPoint& p : r.PolyPoints) {
      p.X = c.I32();
      p.Y = c.I32();
    }
    r.PolyFrame.Left = c.I32();
    r.PolyFrame.Top = c.I32();
    r.PolyFrame.Right = c.I32();
    r.PolyFrame.Bottom = c.I32();
    if (v >= V(';')) r.PolyClosed = c.U8();
  }
  if (parts & kRecAngle) {
    if (v >= V(':'))
      for (TPoint& p : r.AnglePoints) {
        p.X = c.I32();
        p.Y = c.I32();
      }
    if (v >= V('K')) r.Font = ReadFontWithFlag(c);
    if (!r.Font) r.Font = DefaultMeasureFont(owner, 10);
  }
  if ((parts & kRecPlugin) && v >= V('N') && c.U8() == 1) ReadPlugin(c, owner, r);
  if (r.Kind == vikNone) {
    // A container adds no object of its own: its records follow.
    for (int32_t i = 0; i < nested; ++i) ParseObjectRecord(c, v, true, slotCount, owner, into, depth + 1);
    return;
  }
  into.Records.push_back(std::move(r));
}

namespace detail {
namespace {

class TByteWriter {
 public:
  explicit TByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void I32(int32_t v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    Raw(s.data(), s.size());
  }
  void Font(const std::unique_ptr<TLogFont>& f) {
    U8(f ? 1 : 0);
    if (f) Raw(f.get(), sizeof(TLogFont));
  }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace
}  // namespace detail

void SerializeObjectRecord(TImagingVect& owner, ObjectHandle handle, const TIMVItemRecord& r,
                           std::vector<uint8_t>& out) {
  using detail::UpToNul;
  detail::TByteWriter w(out);
  const TIMVSoftShadow shadow = r.Shadow ? *r.Shadow : TIMVSoftShadow{};
  w.I32(handle);
  w.I32(r.X1);
  w.I32(r.Y1);
  w.I32(r.X2);
  w.I32(r.Y2);
  w.U8(r.Kind);
  w.U8(r.KeepAspect);
  w.U8(shadow.Enabled);
  w.F64(shadow.Radius);
  w.I32(shadow.OffsetX);
  w.I32(shadow.OffsetY);
  w.I32(shadow.Intensity);
  w.U8(shadow.ShadowColor.Blue);
  w.U8(shadow.ShadowColor.Green);
  w.U8(shadow.ShadowColor.Red);
  w.Str(UpToNul(r.Name));
  w.I32(r.ObjectTag);
  w.I32(r.PenColor);
  // Styles are written as they are drawn: a byte no canvas knows (a
  // program may set any) as solid, which the reader accepts.
  w.U8(PenStyleOf(r.PenStyle));
  w.I32(r.PenWidth);
  w.I32(r.BrushColor);
  w.U8(BrushStyleOf(r.BrushStyle));
  w.U8(r.Style);
  w.I32(r.Transparency);
  w.U8(r.AndMode);
  w.I32(static_cast<int32_t>(r.UserData.size()));
  w.Raw(r.UserData.data(), r.UserData.size());
  const uint16_t parts = KindDesc(r.Kind).RecordParts;
  if (parts & kRecContainer) w.I32(0);  // a container without nested records
  if (parts & kRecLabel) {
    w.I32(r.LabelBrushColor);
    w.U8(BrushStyleOf(r.LabelBrushStyle));
    w.U8(r.LabelAtEnd);
    w.U8(r.LabelBorder);
  }
  if (parts & kRecLineEnds) {
    w.U8(r.StartShape);
    w.U8(r.EndShape);
    w.I32(r.ShapeWidth);
    w.I32(r.ShapeLength);
  }
  if (parts & kRecArc) {
    w.F64(r.ArcStart);
    w.F64(r.ArcEnd);
  }
  if (parts & kRecPicture) {
    w.I32(r.BitmapIndex);
    w.U8(r.BitmapBorder);
    w.Str(r.Text ? UpToNul(*r.Text) : std::string());
  }
  if (parts & kRecText) {
    w.U8(r.TextAlign);
    w.U8(r.AutoSize);
    w.Str(r.Text ? UpToNul(*r.Text) : std::string());
    w.Font(r.Font);
    w.I32(static_cast<int32_t>(r.CurvePoints.size()));
    if (!r.CurvePoints.empty()) {
      for (const TIMVDPoint& p : r.CurvePoints) {
        w.F64(p.X);
        w.F64(p.Y);
      }
      w.I32(r.CharAngle);
    }
  }
  if (parts & kRecMemo) {
    const std::string text = r.Text ? UpToNul(*r.Text) : std::string();
    w.Str(text);
    w.Font(r.Font);
    w.U8(r.MemoCharFormats ? 1 : 0);
    if (r.MemoCharFormats)
      for (size_t i = 0; i < text.size(); ++i)
        w.I32(i < r.MemoCharFormats->size() ? (*r.MemoCharFormats)[i] : 0);
    w.I32(static_cast<int32_t>(r.MemoFormats.size()));
    for (const TIMCharFormat& f : r.MemoFormats) w.Raw(&f, sizeof(TIMCharFormat));
    w.U8(r.MemoUniformFormat);
    w.U8(r.AutoSize);
    w.I32(r.MemoLineSpacing);
    w.I32(r.MemoBorderColor);
    w.U8(PenStyleOf(r.MemoBorderStyle));
    w.U8(r.TextAlign);
    w.I32(r.MemoFixedLineHeight);
    w.U8(r.MemoHasBitmap);
    if (r.MemoHasBitmap != 0) {
      w.I32(r.BitmapIndex);
      w.U8(r.BitmapBorder);
    }
    for (double m : r.MemoMargins) w.F64(m);
    w.U8(BrushStyleOf(r.MemoBackStyle));
  }
  w.U8(r.Editable);
  if (parts & kRecRuler) {
    w.U8(r.RulerUnit);
    w.U8(r.RulerLabel);
    w.Font(r.Font);
  }
  if (parts & kRecPolyline) {
    w.I32(static_cast<int32_t>(r.PolyPoints.size()));
    for (const TPoint& p : r.PolyPoints) {
      w.I32(p.X);
      w.I32(p.Y);
    }
    w.I32(r.PolyFrame.Left);
    w.I32(r.PolyFrame.Top);
    w.I32(r.PolyFrame.Right);
    w.I32(r.PolyFrame.Bottom);
    w.U8(r.PolyClosed);
  }
  if (parts & kRecAngle) {
    for (const TPoint& p : r.AnglePoints) {
      w.I32(p.X);
      w.I32(p.Y);
    }
    w.Font(r.Font);
  }
  if (parts & kRecPlugin) {
    w.U8(r.Plugin ? 1 : 0);
    if (r.Plugin) {
      w.Str(PluginClassName(*r.Plugin));
      TMemoryStream data;
      r.Plugin->SaveToStream(data);
      w.Raw(data.Memory(), static_cast<size_t>(data.GetSize()));
    }
  }
  (void)owner;
}

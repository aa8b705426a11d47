#include "imaging/view/vect/imvectrecord.h"

#include "imaging/view/vect/imvect.h"

const char* UnitName(uint8_t Unit) {
  static const char* const names[] = {"pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers"};
  const uint8_t u = Unit & 0x7F;
  return u < 8 ? names[u] : names[0];
}

TIMVItemRecord* TIMVPluginObject::Record() const {
  if (Owner == nullptr || Handle < 0 || Handle >= Owner->ObjectCount()) return nullptr;
  return Owner->GetRecord(Handle);
}

std::vector<TIMVPluginClassEntry>& PluginClassRegistry() {
  static std::vector<TIMVPluginClassEntry> registry;
  return registry;
}

std::unique_ptr<TIMVPluginObject> CreatePluginObject(const std::string& Name) {
  for (const TIMVPluginClassEntry& e : PluginClassRegistry())
    if (e.Name == Name) return e.Create ? e.Create() : nullptr;
  return nullptr;
}

std::string PluginClassName(const TIMVPluginObject& Object) {
  for (const TIMVPluginClassEntry& e : PluginClassRegistry())
    if (e.ClassRef != nullptr && *e.ClassRef == typeid(Object)) return e.Name;
  return {};
}

void FreePluginClassRegistry() { PluginClassRegistry().clear(); }

std::unique_ptr<std::string> StrNewCopy(const std::string* P) {
  return P ? std::make_unique<std::string>(*P) : nullptr;
}

TIMVItemRecord::TIMVItemRecord() = default;
TIMVItemRecord::~TIMVItemRecord() = default;
TIMVItemRecord::TIMVItemRecord(TIMVItemRecord&&) noexcept = default;
TIMVItemRecord& TIMVItemRecord::operator=(TIMVItemRecord&&) noexcept = default;

void FreeRecordParts(TIMVItemRecord& Record) {
  Record.Name.clear();
  Record.Font.reset();
  Record.Text.reset();
  Record.MemoCharFormats.reset();
  Record.MemoFormats.clear();
  Record.CurvePoints.clear();
  Record.PolyPoints.clear();
  Record.PolyFrame = {};
  Record.ScreenPoints.clear();
  Record.Shadow.reset();
  Record.Plugin.reset();
  Record.UserData.clear();
}

void CopyPlainFields(const TIMVItemRecord& s, TIMVItemRecord& d) {
  d.X1 = s.X1;
  d.Y1 = s.Y1;
  d.X2 = s.X2;
  d.Y2 = s.Y2;
  d.Kind = s.Kind;
  d.Transparency = s.Transparency;
  d.KeepAspect = s.KeepAspect;
  d.StartShape = s.StartShape;
  d.EndShape = s.EndShape;
  d.ShapeWidth = s.ShapeWidth;
  d.ShapeLength = s.ShapeLength;
  d.LabelBrushColor = s.LabelBrushColor;
  d.LabelBrushStyle = s.LabelBrushStyle;
  d.LabelAtEnd = s.LabelAtEnd;
  d.LabelBorder = s.LabelBorder;
  d.LabelBox = s.LabelBox;
  d.PenColor = s.PenColor;
  d.PenStyle = s.PenStyle;
  d.PenWidth = s.PenWidth;
  d.BrushColor = s.BrushColor;
  d.BrushStyle = s.BrushStyle;
  d.AndMode = s.AndMode;
  d.ArcStart = s.ArcStart;
  d.ArcEnd = s.ArcEnd;
  d.BitmapIndex = -1;
  d.BitmapBorder = s.BitmapBorder;
  d.TextAlign = s.TextAlign;
  d.AutoSize = s.AutoSize;
  d.MemoUniformFormat = s.MemoUniformFormat;
  d.CharAngle = s.CharAngle;
  d.Editable = s.Editable;
  d.MemoLineSpacing = s.MemoLineSpacing;
  d.MemoBorderColor = s.MemoBorderColor;
  d.MemoBorderStyle = s.MemoBorderStyle;
  d.MemoFixedLineHeight = s.MemoFixedLineHeight;
  d.MemoHasBitmap = s.MemoHasBitmap;
  for (int i = 0; i < 4; ++i) d.MemoMargins[i] = s.MemoMargins[i];
  d.MemoBackStyle = s.MemoBackStyle;
  d.ObjectTag = s.ObjectTag;
  d.Style = s.Style;
  d.RulerUnit = s.RulerUnit;
  d.RulerLabel = s.RulerLabel;
  d.PolyFrame = s.PolyFrame;
  d.PolyClosed = s.PolyClosed;
  for (int i = 0; i < 3; ++i) d.AnglePoints[i] = s.AnglePoints[i];
  d.DragStartRect = s.DragStartRect;
  d.DrawnBounds = s.DrawnBounds;
  d.DrawnPenWidth = s.DrawnPenWidth;
}

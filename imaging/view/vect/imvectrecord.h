// The object record of the vector-object layer: the kinds of objects, their
// style bits, soft shadows, the plug-in base class with its registry, and the
// deep copy and release of a record's owned parts. The control that keeps
// the records in its table is imvect.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/logfont.h"
#include "platform/ui/controls.h"

class TImagingVect;
class TStream;

// An object's handle is its index in the object table, given in creation
// order and never reused. The special values:
using ObjectHandle = int32_t;
inline constexpr ObjectHandle kHandleTemplate = -1;  // the template of new objects
inline constexpr ObjectHandle kHandleNewest = -2;    // the last object appended
inline constexpr ObjectHandle kHandleAll = -3;       // all objects; "no object" from a hit test
inline constexpr ObjectHandle kHandleNoGrip = -4;    // "no grip" from the grip test

// Stored in files as one byte: the numbers never change.
enum TIMVItemKind : uint8_t {
  vikNone = 0,
  vikLine = 1,
  vikBox = 2,
  vikEllipse = 3,
  vikArc = 4,
  vikBitmap = 5,
  vikText = 6,
  vikRuler = 7,
  vikPolyline = 8,
  vikAngle = 9,
  vikMemo = 10,
  vikLabelledLine = 11,
  vikPlugin = 12
};
inline constexpr uint8_t kLastItemKind = vikPlugin;

// What each kind does is its row in the table of kinds (imvectkinds.h).

// TIMVItemStyle: one byte of these bits.
enum : uint8_t { visSelectable = 1, visMoveable = 2, visSizeable = 4, visVisible = 8 };
inline constexpr uint8_t kAllItemStyles = visSelectable | visMoveable | visSizeable | visVisible;

// Measuring units; stored as a byte whose high bit carries nothing.
enum TIMUnits : uint8_t {
  imuPIXELS,
  imuINCHES,
  imuKM,
  imuMETERS,
  imuCENTIMETERS,
  imuMILLIMETERS,
  imuMICRONS,
  imuNANOMETERS
};
// The name the measure texts use ("pixels", "inches", "km", "mt", "cm",
// "mm", "microns", "nanometers"); the high bit is masked off, other values
// give "pixels".
const char* UnitName(uint8_t Unit);

// An angle point that has not been placed yet.
inline constexpr int32_t kAngleUnplaced = -1000000;

struct TIMVDPoint {
  double X = 0;
  double Y = 0;
};

struct TIMVSoftShadow {
  uint8_t Enabled = 0;
  double Radius = 3.0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t Intensity = 100;  // 0..100
  TIMRGB ShadowColor{};     // black
};

struct TIMVItemRecord;

// The base of objects that give a plug-in object its drawing and behaviour.
// The operations are seams: the layer calls them where a plug-in object is
// created, copied, stored, drawn or handled by the mouse.
class TIMVPluginObject {
 public:
  TIMVPluginObject() = default;
  virtual ~TIMVPluginObject() = default;
  TIMVPluginObject(const TIMVPluginObject&) = delete;
  TIMVPluginObject& operator=(const TIMVPluginObject&) = delete;

  // Called after the file reader made the object and set its owner.
  virtual void Created() {}
  // Never called by the layer; kept for plug-ins that use it.
  virtual void Reserved() {}
  virtual void SetHandle(ObjectHandle hobj) { Handle = hobj; }
  virtual void SaveToStream(TStream& Stream) {}
  virtual void LoadFromStream(TStream& Stream) {}
  // A new object of the same class and data; the owner and handle are set by
  // the caller.
  virtual std::unique_ptr<TIMVPluginObject> Clone() = 0;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {}
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {}
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y) {}
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void KeyDown(uint16_t& Key, TShiftState Shift) {}
  virtual void Draw(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, double ZoomX, double ZoomY,
                    bool DrawingAlpha) {}

  // The object's record, found again through the owner each time (the
  // table moves its records when it grows); nullptr without an owner.
  TIMVItemRecord* Record() const;

  TImagingVect* Owner = nullptr;
  ObjectHandle Handle = -1;
  int32_t Tag = 0;
};

using TIMVPluginFactory = std::function<std::unique_ptr<TIMVPluginObject>()>;

// The plug-in classes known by name. Nothing in the layer adds entries; a
// program registers its classes before it loads files that hold them.
struct TIMVPluginClassEntry {
  std::string Name;
  TIMVPluginFactory Create;
  const std::type_info* ClassRef = nullptr;
};
std::vector<TIMVPluginClassEntry>& PluginClassRegistry();
template <class T>
void RegisterPluginClass(const std::string& Name) {
  PluginClassRegistry().push_back({Name, [] { return std::make_unique<T>(); }, &typeid(T)});
}
// The object of the first entry named exactly Name (case matters), or nullptr.
std::unique_ptr<TIMVPluginObject> CreatePluginObject(const std::string& Name);
// The name of the first entry of the object's class, or "".
std::string PluginClassName(const TIMVPluginObject& Object);
void FreePluginClassRegistry();

// A new copy of a text, none for none.
std::unique_ptr<std::string> StrNewCopy(const std::string* P);

// One object. Owned parts live in unique_ptrs and vectors; "none" is a null
// pointer where the layer tells none from empty (a memo's text and format
// indexes, any font, the shadow, the plug-in). Coordinates are bitmap pixels.
struct TIMVItemRecord {
  TIMVItemRecord();
  ~TIMVItemRecord();
  TIMVItemRecord(TIMVItemRecord&&) noexcept;
  TIMVItemRecord& operator=(TIMVItemRecord&&) noexcept;
  TIMVItemRecord(const TIMVItemRecord&) = delete;
  TIMVItemRecord& operator=(const TIMVItemRecord&) = delete;

  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint8_t Kind = vikNone;
  int32_t Transparency = 255;  // alpha of pen and brush, 255 opaque
  std::vector<uint8_t> UserData;  // the caller's block; its size is the length
  uint8_t KeepAspect = 0;
  uint8_t StartShape = 0, EndShape = 0;  // 0 none, 1 and 2 two triangle forms
  int32_t ShapeWidth = 10, ShapeLength = 20;
  TColor LabelBrushColor = 0xFFFFFF;
  uint8_t LabelBrushStyle = bsSolid;
  uint8_t LabelAtEnd = 1;
  uint8_t LabelBorder = 1;  // 0 none, 1 rectangle, 2 rounded, 3 ellipse
  TRect LabelBox{0, 0, 0, 0};
  TColor PenColor = 0;
  uint8_t PenStyle = psSolid;
  int32_t PenWidth = 1;
  TColor BrushColor = 0xFFFFFF;
  uint8_t BrushStyle = bsClear;
  uint8_t AndMode = 0;
  double ArcStart = 0;
  double ArcEnd = 6.283185307179586;
  int32_t BitmapIndex = -1;  // slot of the shared bitmaps, -1 none
  uint8_t BitmapBorder = 0;
  std::unique_ptr<std::string> Text;  // UTF-8
  std::unique_ptr<TLogFont> Font;
  uint8_t TextAlign = 0;
  uint8_t AutoSize = 0;
  uint8_t MemoUniformFormat = 1;
  std::vector<TIMVDPoint> CurvePoints;  // relative to the rectangle, 0..1
  int32_t CharAngle = -10;              // tenths of a degree; -10 follows the curve
  uint8_t Editable = 1;
  std::unique_ptr<std::vector<int32_t>> MemoCharFormats;  // one format index per text byte
  std::vector<TIMCharFormat> MemoFormats;
  int32_t MemoLineSpacing = 0;
  TColor MemoBorderColor = 0xFFFFFF;
  uint8_t MemoBorderStyle = psSolid;
  int32_t MemoFixedLineHeight = 0;
  uint8_t MemoHasBitmap = 0;
  double MemoMargins[4] = {0, 0, 0, 0};  // left, top, right, bottom in percent
  uint8_t MemoBackStyle = bsSolid;
  std::string Name;
  int32_t ObjectTag = 0;
  uint8_t Style = kAllItemStyles;
  uint8_t RulerUnit = imuPIXELS;
  uint8_t RulerLabel = 2;
  std::vector<TPoint> PolyPoints;  // in their own frame
  TRect PolyFrame{0, 0, 0, 0};
  uint8_t PolyClosed = 0;
  std::vector<TPoint> ScreenPoints;  // client coordinates as last drawn
  TPoint AnglePoints[3] = {{kAngleUnplaced, kAngleUnplaced}, {kAngleUnplaced, kAngleUnplaced},
                           {kAngleUnplaced, kAngleUnplaced}};
  TRect DragStartRect{0, 0, 0, 0};
  TRect DrawnBounds{0, 0, 0, 0};
  int32_t DrawnPenWidth = 0;
  std::unique_ptr<TIMVSoftShadow> Shadow;
  std::unique_ptr<TIMVPluginObject> Plugin;
};

// Drops every owned part except the bitmap slot (the table releases that).
void FreeRecordParts(TIMVItemRecord& Record);
// Copies the plain fields of Source; the owned parts of Dest are left empty.
void CopyPlainFields(const TIMVItemRecord& Source, TIMVItemRecord& Dest);

// One descriptor per kind of vector object: how it is drawn, how far a point
// lies from it, where its grips are, how the mouse drags it into being,
// which owned parts a copy of it takes, and which parts its stored record
// carries. The layer asks the row of an object's kind instead of switching
// on the kind: a new kind is its functions and one row in imvectkinds.cpp.
#pragma once

#include <cstdint>

#include "imaging/view/vect/imvectrecord.h"

class TImagingVect;
struct TIMVDrawContext;

// Where the grips lie: the two ends of a line, the placed points of an
// angle, or the corners and edge middles of a box.
enum class TIMVGrips : uint8_t { Ends, Points, Box };

// What a creating drag shows: nothing, a line, a box, an ellipse, a box
// that may keep the template picture's aspect, the object itself drawn
// live, or a freehand line that adds points.
enum class TIMVGesture : uint8_t { None, Line, Rect, Ellipse, PictureRect, Live, Freehand };

// The owned parts an appended copy takes beside its name: none, text with
// font and curve, a memo's text with its formats, or the font alone.
enum class TIMVCopies : uint8_t { None, Text, Memo, Font };

// The in-place editor of the kind's text: none, the single-line editor, or
// the formatted text control.
enum class TIMVEditor : uint8_t { None, Line, Memo };

// Whether the object draws a shared picture: never, always, or when its
// MemoHasBitmap flag says so.
enum class TIMVPicture : uint8_t { None, Always, WhenFlagged };

// The kind-specific parts of a stored record, in the order they are stored.
// Those before the Editable byte:
inline constexpr uint16_t kRecContainer = 1 << 0;  // the nested count
inline constexpr uint16_t kRecLabel = 1 << 1;      // label box colour, style, place, border
inline constexpr uint16_t kRecLineEnds = 1 << 2;   // shapes at the ends and their size
inline constexpr uint16_t kRecArc = 1 << 3;        // start and end angle
inline constexpr uint16_t kRecPicture = 1 << 4;    // picture slot, border, unused text
inline constexpr uint16_t kRecText = 1 << 5;       // alignment, size rule, text, font, curve
inline constexpr uint16_t kRecMemo = 1 << 6;       // memo text, formats and layout
// and after it:
inline constexpr uint16_t kRecRuler = 1 << 7;     // unit, label, font
inline constexpr uint16_t kRecPolyline = 1 << 8;  // points, frame, closed
inline constexpr uint16_t kRecAngle = 1 << 9;     // the three points, font
inline constexpr uint16_t kRecPlugin = 1 << 10;   // the plug-in's class and data

struct TIMVKindDesc {
  uint8_t Kind;
  const char* Name;
  // The rectangle is two end points, never reordered when appended.
  bool KeepsEndPoints;
  // The rectangle is ordered when a drag of a grip ends.
  bool OrderedAfterDrag;
  TIMVGrips Grips;
  TIMVGesture Gesture;
  TIMVCopies Copies;
  TIMVEditor Editor;
  TIMVPicture Picture;
  // A transparency below 255 needs the work bitmap (text is blended there).
  bool TransparentViaWork;
  // Everything drawn lies within the box (and the points) grown by the pen
  // and the line ends, so that only that part of the work bitmap is used.
  bool DrawsInBox;
  // The kRec parts of its stored record.
  uint16_t RecordParts;
  // The kind's drawing into C (nullptr: nothing is drawn).
  void (*Draw)(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
  // The distance in bitmap pixels from (BX, BY); -1 for no object.
  double (*Distance)(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
};

// Whether the record refers to a slot of the shared pictures.
bool UsesSharedPicture(const TIMVItemRecord& R);

// The row of a kind; a kind past the last one gets a row that draws
// nothing, is hit anywhere in its rectangle and stores no parts of its own.
const TIMVKindDesc& KindDesc(uint8_t Kind);

// The kinds' functions, by subject (imvectdraw_kinds.cpp, imvectgeometry.cpp).
namespace vectkinds {
void DrawLine(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawBox(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawEllipse(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawArc(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawPicture(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawText(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawMemo(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawRuler(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawPolyline(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawAngle(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);
void DrawPlugin(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H);

double NoDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double LineDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double BoxDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double EllipseDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double ArcDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double SegmentDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double PolylineDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double AngleDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
double FilledRectDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);
}  // namespace vectkinds

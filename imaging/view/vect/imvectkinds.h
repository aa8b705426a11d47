// One descriptor per kind of vector object: how it is drawn, how far a point
// lies from it, where its grips are, how the mouse makes it, which owned
// parts a copy of it takes, and which parts its stored record carries. The
// layer asks the row of an object's kind instead of switching on the kind.
// Each kind (or family of kinds sharing code) keeps its row and its own
// functions in one file, imvectkind_<name>.cpp; imvectkinds.cpp lists the
// rows by kind number.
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

// A kind the mouse does not make.
inline constexpr int8_t kNotCreated = -1;

struct TIMVKindDesc {
  uint8_t Kind = 0;
  const char* Name = "";
  // The rectangle is two end points, never reordered when appended.
  bool KeepsEndPoints = false;
  // The rectangle is ordered when a drag of a grip ends.
  bool OrderedAfterDrag = true;
  TIMVGrips Grips = TIMVGrips::Box;
  TIMVGesture Gesture = TIMVGesture::None;
  TIMVCopies Copies = TIMVCopies::None;
  TIMVEditor Editor = TIMVEditor::None;
  TIMVPicture Picture = TIMVPicture::None;
  // A transparency below 255 needs the work bitmap (text is blended there).
  bool TransparentViaWork = false;
  // Everything drawn lies within the box (and the points) grown by the pen
  // and the line ends, so that only that part of the work bitmap is used.
  bool DrawsInBox = false;
  // Zoomed, the object covers whole zoomed pixels: its client box ends
  // where the next bitmap pixel begins.
  bool CoversZoomedPixels = false;
  // Its alpha through the work bitmap is its picture's own, not its
  // transparency drawn in gray.
  bool PictureAlpha = false;
  // The kRec parts of its stored record.
  uint16_t RecordParts = 0;
  // The interaction bit (TIMVInteractionItems) whose press makes it, or
  // kNotCreated; of several creation bits set, the one of the lowest rank
  // wins. A new kind takes the next free bit and a rank between those of
  // the kinds it should give way to and those it should win over.
  int8_t CreatedBy = kNotCreated;
  uint8_t CreationRank = 0;

  // The kind's drawing into C (nullptr: nothing is drawn).
  void (*Draw)(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H) = nullptr;
  // The distance in bitmap pixels from (BX, BY); -1 for no object.
  double (*Distance)(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY) = nullptr;
  // Grows the ordered bitmap box by what the drawing places outside the
  // rectangle (nullptr: nothing).
  void (*Reach)(TImagingVect& V, const TIMVItemRecord& R, int32_t& X1, int32_t& Y1, int32_t& X2,
                int32_t& Y2) = nullptr;
  // A kind made over several presses: each press of its creation (C the
  // clamped client point) returns True when the press was taken. nullptr:
  // a drag makes the object at the release.
  bool (*PressCreate)(TImagingVect& V, TShiftState Shift, TPoint C) = nullptr;
  // Between the presses of such a kind, a move of the mouse with no button
  // held.
  void (*MoveBetweenPresses)(TImagingVect& V, TShiftState Shift, TPoint P) = nullptr;
  // The Live gesture: the object being made, drawn on the window at the
  // mouse.
  void (*DrawLive)(TImagingVect& V) = nullptr;
};

// Whether the record refers to a slot of the shared pictures.
bool UsesSharedPicture(const TIMVItemRecord& R);

// The row of a kind; a kind past the last one gets a row that draws
// nothing, is hit anywhere in its rectangle and stores no parts of its own.
const TIMVKindDesc& KindDesc(uint8_t Kind);

// The kind whose creation comes first among the interaction bits set in
// Interactions, with its rank; false when no kind's bit is set.
bool FirstCreatedKind(uint32_t Interactions, uint8_t& Kind, uint8_t& Rank);

// The interaction bits that make objects, over all kinds.
uint32_t CreationInteractions();

// The plug-in object of a plug-in record (nullptr for other kinds).
TIMVPluginObject* RecordPlugin(const TIMVItemRecord& R);

// Shared by several kinds (imvectgeometry.cpp): the whole rectangle is hit.
double FilledRectDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY);

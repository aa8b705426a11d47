// Wang imaging annotations: the marks (lines, freehand strokes, text notes,
// embedded images) that document-imaging software stores in TIFF tag
// 32932. They are kept as objects and written back; nothing draws them.
//
// Tag data, integers int32 little-endian: 4 bytes, the byte-order flag, then
// records of type, size and payload. Type 2: a named block for all marks
// (read and dropped); type 5: a 164-byte mark-attributes record that starts
// a new mark; type 6: a named block of the current mark. A named block is an
// 8-byte zero-padded name, its data length (4 more bytes when the flag is
// 0) and the data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TIMBitmap;
class TIOParamsVals;

// Screen resolution the text heights of annotations are scaled by. The
// library runs headless, so it is the usual 96 dpi of a desktop screen.
inline constexpr int32_t kAnnotScreenDpi = 96;

// Size of the mark-attributes record; its first int32 is the mark type and
// a LOGFONTA starts at byte 48 (lfHeight its first int32).
inline constexpr int32_t kAnnotAttributesSize = 164;
inline constexpr int32_t kAnnotFontHeightOffset = 48;

struct TIMAnnotPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TIMAnnotPoint&, const TIMAnnotPoint&) = default;
};

// One annotation mark. Mark types: 1 embedded image; 2 and 12 other image
// marks; 3 straight line, 4 freehand line; 7 to 10 text marks.
class TIMImagingObject {
 public:
  TIMImagingObject();
  ~TIMImagingObject();
  TIMImagingObject(const TIMImagingObject&) = delete;
  TIMImagingObject& operator=(const TIMImagingObject&) = delete;

  std::array<uint8_t, kAnnotAttributesSize> Attributes{};
  std::vector<TIMAnnotPoint> Points;          // line marks
  std::optional<std::string> Text;            // text marks
  std::unique_ptr<TIMBitmap> Image;           // embedded-image marks

  int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }
  int32_t MarkType() const;
  void SetMarkType(int32_t Value);
  int32_t FontHeight() const;
  void SetFontHeight(int32_t Value);
};

class TIMImagingAnnot {
 public:
  explicit TIMImagingAnnot(TIOParamsVals* Parent = nullptr) : Parent(Parent) {}
  TIMImagingAnnot(const TIMImagingAnnot&) = delete;
  TIMImagingAnnot& operator=(const TIMImagingAnnot&) = delete;

  TIOParamsVals* Parent;  // not owned
  std::vector<std::unique_ptr<TIMImagingObject>> Objects;
  bool UserChanged = false;

  int32_t Count() const { return static_cast<int32_t>(Objects.size()); }
  void Clear() { Objects.clear(); }
  // Copies of Source's objects (attributes, points, text, image).
  void Assign(const TIMImagingAnnot& Source);
};

// Appends the marks of tag data Data[0, Length) to Annot. Every record and
// named block must lie inside the data; a mark whose data end inside one of
// its records is dropped and reading stops there. A text mark's font height
// is rescaled from its creation scale to this screen (a scale of 0 keeps
// the height). UserChanged := false.
void ReadAnnotations(TIMImagingAnnot& Annot, const void* Data, int64_t Length);
// The tag data for Annot's marks; empty when there are none. A text mark
// without text gets no text block.
std::vector<uint8_t> WriteAnnotations(const TIMImagingAnnot& Annot);

// Selections on the display control: the selection stream that undo and
// layer switching keep (little-endian), and the stack of saved selections.
// Field order: mask width and height, point count, points (X, Y), polygon
// box, Selected, the current layer's offset, mask depth, mask box, full
// flag, then the mask rows (height x row length bytes, bottom-up as held).
#include <algorithm>
#include <cstring>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "platform/classes.h"
#include "platform/codecs/pixelbudget.h"

using namespace selection_detail;

namespace {

// More points than this is no selection the view made (a full outline of
// the largest bitmap has far fewer corners worth keeping).
constexpr int64_t kMaxStreamPoints = int64_t{1} << 24;

void PutI32(std::vector<uint8_t>& b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Reads from the stream's position, never past what the stream holds.
class StreamCursor {
 public:
  explicit StreamCursor(TStream& s) : s_(s), left_(std::max<int64_t>(s.GetSize() - s.GetPosition(), 0)) {}
  int64_t Left() const { return left_; }
  bool Bytes(void* out, int64_t n) {
    if (n < 0 || n > left_ || s_.Read(out, n) != n) return false;
    left_ -= n;
    return true;
  }
  bool I32(int32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
    return true;
  }
  bool U8(uint8_t& v) { return Bytes(&v, 1); }

 private:
  TStream& s_;
  int64_t left_;
};

// Everything a selection stream holds, read and checked before any of it
// reaches the view.
struct StoredSelection {
  int32_t maskWidth = 0, maskHeight = 0;
  std::vector<TPoint> points;
  int32_t box[4] = {};
  uint8_t selected = 0;
  int32_t offsetX = 0, offsetY = 0;
  int32_t depth = 1;
  int32_t maskBox[4] = {};
  uint8_t allSet = 0;
  std::vector<uint8_t> rows;
  int32_t rowLength = 0;
};

bool Fail(std::string& why, const char* reason) {
  why = reason;
  return false;
}

bool ReadStored(TStream& stream, StoredSelection& s, std::string& why) {
  StreamCursor in(stream);
  if (!in.I32(s.maskWidth) || !in.I32(s.maskHeight)) return Fail(why, "truncated mask size");
  if (!WithinPixelBudget(s.maskWidth, s.maskHeight)) return Fail(why, "mask size");
  int32_t count = 0;
  if (!in.I32(count)) return Fail(why, "truncated point count");
  if (count < 0 || count > kMaxStreamPoints || int64_t{count} * 8 > in.Left()) return Fail(why, "point count");
  s.points.reserve(static_cast<size_t>(count) + kPointBlock);
  // Points are pixel corners of the stored mask, or breaks.
  auto onMask = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x <= s.maskWidth && y <= s.maskHeight; };
  for (int32_t i = 0; i < count; ++i) {
    TPoint p;
    if (!in.I32(p.X) || !in.I32(p.Y)) return Fail(why, "truncated points");
    if (!IsBreak(p) && !onMask(p.X, p.Y)) return Fail(why, "point");
    s.points.push_back(p);
  }
  for (int32_t& v : s.box)
    if (!in.I32(v)) return Fail(why, "truncated polygon box");
  if (!onMask(s.box[0], s.box[1]) || !onMask(s.box[2], s.box[3])) return Fail(why, "polygon box");
  if (!in.U8(s.selected)) return Fail(why, "truncated selected flag");
  if (s.selected > 1) return Fail(why, "selected flag");
  if (!in.I32(s.offsetX) || !in.I32(s.offsetY)) return Fail(why, "truncated layer offset");
  if (!in.I32(s.depth)) return Fail(why, "truncated mask depth");
  if (s.depth != 1 && s.depth != 8) return Fail(why, "mask depth");
  for (int32_t& v : s.maskBox)
    if (!in.I32(v)) return Fail(why, "truncated mask box");
  const bool emptyBox = s.maskBox[0] == TIMMask::MaxInt;
  if (!emptyBox && !(s.maskBox[0] >= 0 && s.maskBox[0] <= s.maskBox[2] && s.maskBox[2] < s.maskWidth &&
                     s.maskBox[1] >= 0 && s.maskBox[1] <= s.maskBox[3] && s.maskBox[3] < s.maskHeight))
    return Fail(why, "mask box");
  if (!in.U8(s.allSet)) return Fail(why, "truncated full flag");
  if (s.allSet > 1) return Fail(why, "full flag");
  const int64_t rowLength = (int64_t{s.maskWidth} * s.depth + 31) / 32 * 4;
  const int64_t rowBytes = rowLength * s.maskHeight;
  if (s.maskWidth == 0 || s.maskHeight == 0) {
    s.rowLength = 0;
    return true;
  }
  if (rowBytes > in.Left()) return Fail(why, "truncated mask rows");
  s.rowLength = static_cast<int32_t>(rowLength);
  s.rows.resize(static_cast<size_t>(rowBytes));
  if (!in.Bytes(s.rows.data(), rowBytes)) return Fail(why, "truncated mask rows");
  return true;
}

// The stored mask as a TIMMask of its own size.
void RestoreMask(TIMMask& mask, const StoredSelection& s) {
  mask.AllocateMask(s.maskWidth, s.maskHeight, s.depth);
  if (mask.Bits() != nullptr && !s.rows.empty())
    std::memcpy(mask.Bits(), s.rows.data(), std::min<size_t>(s.rows.size(), size_t(mask.RowLength) * mask.Height));
  if (s.maskBox[0] == TIMMask::MaxInt) {
    mask.X1 = mask.Y1 = TIMMask::MaxInt;
    mask.X2 = mask.Y2 = 0;
  } else {
    mask.X1 = s.maskBox[0];
    mask.Y1 = s.maskBox[1];
    mask.X2 = s.maskBox[2];
    mask.Y2 = s.maskBox[3];
  }
  mask.AllSet = s.allSet != 0;
}

// The content of `from` moved by (dx, dy) into `to` (what lands outside is
// lost).
void CopyShifted(const TIMMask& from, TIMMask& to, int64_t dx, int64_t dy) {
  if (from.IsEmpty()) return;
  for (int32_t y = from.Y1; y <= from.Y2; ++y) {
    const int64_t ty = y + dy;
    if (ty < 0 || ty >= to.Height) continue;
    for (int32_t x = from.X1; x <= from.X2; ++x) {
      const int64_t tx = x + dx;
      if (tx < 0 || tx >= to.Width) continue;
      const int32_t v = from.GetPixel(x, y);
      if (v != 0) to.SetPixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty), v);
    }
  }
}

}  // namespace

void TImagingView::SaveSelectionToStream(TStream& Stream) {
  const TIMMask& m = *SelectionMask;
  const auto& poly = SelectionPolygon();
  const bool hasRows = m.Bits() != nullptr && m.Width > 0 && m.Height > 0;
  std::vector<uint8_t> b;
  PutI32(b, hasRows ? m.Width : 0);
  PutI32(b, hasRows ? m.Height : 0);
  PutI32(b, static_cast<int32_t>(poly.Points.size()));
  for (const TPoint& p : poly.Points) PutI32(b, p.X), PutI32(b, p.Y);
  PutI32(b, poly.X1), PutI32(b, poly.Y1), PutI32(b, poly.X2), PutI32(b, poly.Y2);
  b.push_back(Selected ? 1 : 0);
  const TIMLayer* layer = CurrentLayer();
  PutI32(b, layer->OffsetX), PutI32(b, layer->OffsetY);
  PutI32(b, hasRows ? m.BitsPerPixel : SelectionMaskDepth);
  PutI32(b, m.X1), PutI32(b, m.Y1), PutI32(b, m.X2), PutI32(b, m.Y2);
  b.push_back(m.AllSet ? 1 : 0);
  Stream.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  if (hasRows) Stream.WriteBuffer(m.Bits(), int64_t{m.RowLength} * m.Height);
}

bool TImagingView::LoadSelectionFromStream(TStream& Stream, int32_t Placement) {
  StoredSelection s;
  SelectionLoadError.clear();
  if (!ReadStored(Stream, s, SelectionLoadError)) return false;
  // From here the stream is sound: the view takes it over.
  auto& poly = SelectionPolygon();
  poly.Points = std::move(s.points);
  poly.X1 = s.box[0];
  poly.Y1 = s.box[1];
  poly.X2 = s.box[2];
  poly.Y2 = s.box[3];
  Selected = s.selected != 0;
  SelectionMaskDepth = s.depth;
  RestoreMask(*SelectionMask, s);
  DisableUpdate();
  const int32_t w = IMBitmap->Width(), h = IMBitmap->Height();
  TIMMask& mask = *SelectionMask;
  if (Placement == 2) {
    // The selection keeps its place against the base image: moved by the
    // stored layer offset and back by the current one.
    poly.Points.clear();
    poly.X1 = poly.Y1 = poly.X2 = poly.Y2 = 0;
    TIMLayer* layer = CurrentLayer();
    TIMMask placed;
    placed.AllocateMask(w, h, s.depth);
    CopyShifted(mask, placed, int64_t{s.offsetX} - layer->OffsetX, int64_t{s.offsetY} - layer->OffsetY);
    mask.AllocateMask(w, h, s.depth);
    if (mask.Bits() != nullptr && placed.Bits() != nullptr)
      std::memcpy(mask.Bits(), placed.Bits(), size_t(mask.RowLength) * mask.Height);
    mask.RecheckFull();
    mask.RecalcBounds();
  } else if (w != mask.Width || h != mask.Height) {
    if (!mask.IsEmpty()) {
      if (Placement == 1) {
        // A selection reaching past the new right (bottom) edge is moved
        // so that it ends at the last column (row).
        const int32_t dx = mask.X2 >= w ? w - 1 - mask.X2 : 0;
        const int32_t dy = mask.Y2 >= h ? h - 1 - mask.Y2 : 0;
        if (dx != 0 || dy != 0) MoveSelection(dx, dy);
      }
    }
    if (mask.Bits() == nullptr)
      mask.AllocateMask(w, h, s.depth);  // a stored mask of no pixels: an empty one
    else
      mask.ChangeSize(w, h);
    mask.RecheckFull();
    mask.RecalcBounds();
    // Like every selection point, the kept outline lies on the bitmap.
    for (TPoint& p : poly.Points)
      if (!IsBreak(p)) p = TPoint{std::clamp(p.X, 0, w), std::clamp(p.Y, 0, h)};
    poly.X1 = std::clamp(poly.X1, 0, w);
    poly.X2 = std::clamp(poly.X2, 0, w);
    poly.Y1 = std::clamp(poly.Y1, 0, h);
    poly.Y2 = std::clamp(poly.Y2, 0, h);
  }
  if (mask.IsEmpty()) {
    DeSelect();
  } else {
    Selected = true;
    ShowSelection(true);
  }
  EnableUpdate();
  Update();
  return true;
}

void TImagingView::PushSelection() {
  TMemoryStream stream;
  SaveSelectionToStream(stream);
  const uint8_t* p = stream.Memory();
  SelectionStack.emplace_back(p, p + stream.GetSize());
}

bool TImagingView::PopSelection(bool Discard, int32_t Placement) {
  if (SelectionStack.empty()) return false;
  TMemoryStream stream;
  const auto& saved = SelectionStack.back();
  stream.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
  stream.SetPosition(0);
  const bool loaded = LoadSelectionFromStream(stream, Placement);
  if (Discard) SelectionStack.pop_back();
  return loaded;
}

#include "platform/ui/compose.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/classes.h"
#include "platform/codecs/pnglib.h"
#include "platform/sysmetrics.h"

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

void Fill(TBitmap& dest, const TRect& rect, const TRect& clip, TColor color) {
  const TRect r = Intersect(rect, clip);
  if (IsEmpty(r)) return;
  const TColor rgb = ColorToRGB(color);
  // One row by pixels, the others copied from it.
  uint8_t* first = dest.ScanLine(r.Top) + 3 * r.Left;
  for (int32_t x = 0; x < r.Width(); ++x) {
    first[3 * x] = GetBValue(rgb);
    first[3 * x + 1] = GetGValue(rgb);
    first[3 * x + 2] = GetRValue(rgb);
  }
  for (int32_t y = r.Top + 1; y < r.Bottom; ++y) std::copy_n(first, 3 * r.Width(), dest.ScanLine(y) + 3 * r.Left);
}

void Blit(TBitmap& dest, int32_t dx, int32_t dy, const TBitmap& src, const TRect& clip) {
  const TRect r = Intersect(TRect{dx, dy, dx + src.Width(), dy + src.Height()}, clip);
  if (IsEmpty(r)) return;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    std::copy_n(src.ScanLine(y - dy) + 3 * (r.Left - dx), 3 * (r.Right - r.Left), dest.ScanLine(y) + 3 * r.Left);
}

// A frame of `width` pixels inside `outer`: the top and left side in one
// colour, the bottom and right side in another.
void Frame(TBitmap& dest, TRect outer, const TRect& clip, int32_t width, TColor topLeft, TColor bottomRight) {
  for (int32_t i = 0; i < width; ++i) {
    Fill(dest, TRect{outer.Left, outer.Top, outer.Right, outer.Top + 1}, clip, topLeft);
    Fill(dest, TRect{outer.Left, outer.Top, outer.Left + 1, outer.Bottom}, clip, topLeft);
    Fill(dest, TRect{outer.Left, outer.Bottom - 1, outer.Right, outer.Bottom}, clip, bottomRight);
    Fill(dest, TRect{outer.Right - 1, outer.Top, outer.Right, outer.Bottom}, clip, bottomRight);
    outer = TRect{outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1};
  }
}

// A bar: track, and a thumb whose place and length follow range, page and
// position.
void Bar(TBitmap& dest, const TRect& area, const TRect& clip, const TScrollBarInfo& info, bool vertical) {
  Fill(dest, area, clip, clScrollBar);
  const int32_t length = vertical ? area.Height() : area.Width();
  int32_t offset = 0, thumb = 0;
  ScrollThumbSpan(info, length, offset, thumb);
  if (thumb <= 0) return;
  const TRect t = vertical ? TRect{area.Left, area.Top + offset, area.Right, area.Top + offset + thumb}
                           : TRect{area.Left + offset, area.Top, area.Left + offset + thumb, area.Bottom};
  Fill(dest, t, clip, clBtnFace);
  Frame(dest, t, clip, 1, clBtnHighlight, clBtnShadow);
}

void Compose(TWinControl& w, TBitmap& dest, int32_t x, int32_t y, const TRect& clip) {
  const TRect outer{x, y, x + w.Width(), y + w.Height()};
  const TRect visible = Intersect(outer, clip);
  if (IsEmpty(visible)) return;
  const TCreateParams& params = w.WindowParams();
  const int32_t frame = w.FrameWidth();
  if (params.ExStyle & WS_EX_CLIENTEDGE)
    Frame(dest, outer, visible, frame, clBtnShadow, clBtnHighlight);
  else if (frame > 0)
    Frame(dest, outer, visible, frame, clWindowFrame, clWindowFrame);
  const int32_t cx = x + frame, cy = y + frame;
  const int32_t cw = w.ClientWidth(), ch = w.ClientHeight();
  const int32_t bar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  if (w.ScrollBar(true).Shown) Bar(dest, TRect{cx + cw, cy, cx + cw + bar, cy + ch}, visible, w.ScrollBar(true), true);
  if (w.ScrollBar(false).Shown)
    Bar(dest, TRect{cx, cy + ch, cx + cw, cy + ch + hbar}, visible, w.ScrollBar(false), false);
  if (w.ScrollBar(true).Shown && w.ScrollBar(false).Shown)
    Fill(dest, TRect{cx + cw, cy + ch, cx + cw + bar, cy + ch + hbar}, visible, clBtnFace);
  const TRect client = Intersect(TRect{cx, cy, cx + cw, cy + ch}, visible);
  Blit(dest, cx, cy, w.Surface(), client);
  for (int32_t i = 0; i < w.ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(w.Controls(i));
    if (!child || !child->Visible() || !child->HandleAllocated()) continue;
    Compose(*child, dest, cx + child->Left(), cy + child->Top(), client);
  }
}

}  // namespace

void ScrollThumbSpan(const TScrollBarInfo& info, int32_t length, int32_t& offset, int32_t& thumb) {
  offset = thumb = 0;
  const int64_t range = static_cast<int64_t>(info.Max) - info.Min + 1;
  if (range <= 0 || length <= 0) return;
  const int64_t page = info.Page ? info.Page : 1;
  thumb = static_cast<int32_t>(std::clamp<int64_t>(length * page / range, 6, length));
  const int64_t span = std::max<int64_t>(range - page, 1);
  offset = static_cast<int32_t>(
      std::clamp<int64_t>((static_cast<int64_t>(info.Pos) - info.Min) * (length - thumb) / span, 0, length - thumb));
}

void ComposeWindowImage(TWinControl& window, TBitmap& dest) {
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(window.Width(), window.Height());
  const TRect all{0, 0, window.Width(), window.Height()};
  Fill(dest, all, all, clBtnFace);
  if (window.HandleAllocated()) Compose(window, dest, 0, 0, all);
}

bool SavePicturePng(const TBitmap& picture, const std::string& path) {
  if (picture.Empty() || picture.PixelFormat() != pf24bit) return false;
  const std::string temp = path + ".tmp";
  bool ok = false;
  try {
    TFileStream stream(temp, fmCreate);
    pnglib::TPngIO io;
    io.Stream = &stream;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (pnglib::CreateWriter(io, png, info)) {
      pnglib::TWriteHeader header;
      header.Width = static_cast<png_uint_32>(picture.Width());
      header.Height = static_cast<png_uint_32>(picture.Height());
      header.ColorType = PNG_COLOR_TYPE_RGB;
      header.Bgr = true;  // the surface rows are blue, green, red
      int passes = 1;
      ok = pnglib::WriteHeader(png, info, header, passes);
      std::vector<uint8_t> row(static_cast<size_t>(picture.Width()) * 3);
      for (int32_t y = 0; ok && y < picture.Height(); ++y) {
        std::copy_n(picture.ScanLine(y), row.size(), row.data());
        ok = pnglib::WriteRow(png, row.data());
      }
      ok = ok && pnglib::WriteEnd(png, info) && io.ShortWrite == 0;
    }
    pnglib::DestroyWriter(png, info);
  } catch (const std::exception&) {
    ok = false;
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) std::filesystem::remove(temp, ec);
  return ok && !ec;
}

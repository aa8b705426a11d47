// fuzz-link: qrcl_imaging_view
// Any program may put a block on the clipboard under "IMAGING TEXTMEMO": a
// paste of it must stay inside the block, keep the text well-formed UTF-8
// with one valid format per byte (the same for every byte of a sequence),
// what it pasted must copy out and read back unchanged, and the pasted
// formats must lay out and draw, also zoomed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/encoding.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Put(uint32_t format, const void* data, size_t size) {
  TGlobalHandle block = TGlobalHandle::Alloc(GMEM_MOVEABLE, size);
  if (!block) return;
  if (size > 0) std::memcpy(block.Lock(), data, size), block.Unlock();
  if (SetClipboardData(format, block.Handle()) != 0) block.Release();
}

void CheckModel(const TIMTextControl& c) {
  const size_t n = static_cast<size_t>(c.TextLength);
  Check(c.TextBuffer.size() == n && c.CharFormats.size() == n);
  for (const auto* cache : {&c.CharWidths, &c.CharHeights, &c.CharLeadings, &c.CharDescents, &c.CharX, &c.CharY})
    Check(cache->size() >= n + 1);
  Check(IsValidUtf8(c.TextBuffer));
  Check(c.TextBuffer.find('\r') == std::string::npos);
  Check(c.CaretPos >= 0 && c.CaretPos <= c.TextLength && c.CharStart(c.CaretPos) == c.CaretPos);
  int64_t used = 0;
  for (const TIMCharFormat& f : c.Formats) used += f.UseCount;
  Check(used == c.TextLength);
  for (int32_t p = 0; p < c.TextLength; p = c.NextCharPos(p)) {
    const int32_t index = c.CharFormats[static_cast<size_t>(p)];
    Check(index >= 0 && static_cast<size_t>(index) < c.Formats.size());
    for (int32_t b = p + 1; b < c.NextCharPos(p); ++b) Check(c.CharFormats[static_cast<size_t>(b)] == index);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupIMTextControl();
    SetFontEngine(CreateSyntheticFontEngine());
    return true;
  }();
  (void)started;
  ResetClipboard();
  TIMTextControl c;
  c.TextBuffer = "ab\xC3\xA9\ncd";
  c.Reset();
  // "b" and the two-byte letter are selected: the paste replaces them.
  c.SelStart = 1;
  c.SelEnd = 4;
  c.CaretPos = 4;
  Check(OpenClipboard());
  EmptyClipboard();
  Put(TextMemoClipboardFormat, data, size);
  Put(CF_TEXT, "plain\r\n", 8);
  CloseClipboard();
  uint16_t key = 'V';
  c.KeyDown(key, ssCtrl);
  CheckModel(c);

  // Everything copied reads back as the same bytes and formats.
  c.SelStart = 0;
  c.SelEnd = c.TextLength;
  key = 'C';
  c.KeyDown(key, ssCtrl);
  if (c.TextLength > 0) {
    Check(OpenClipboard());
    const HGLOBAL block = GetClipboardData(TextMemoClipboardFormat);
    const uint8_t* bytes = GlobalLock(block);
    Check(bytes != nullptr);
    std::string text;
    std::vector<TIMCharFormat> records;
    Check(DecodeTextMemoBlock(bytes, GlobalSize(block), text, records));
    GlobalUnlock(block);
    CloseClipboard();
    Check(text == c.TextBuffer);
    for (int32_t i = 0; i < c.TextLength; ++i) Check(SameCharFormat(records[static_cast<size_t>(i)], c.FormatOf(i)));
  }
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(96, 64);
  for (double zoom : {1.0, 2.5}) {
    c.Zoom = zoom;
    TIMCanvas canvas(target.Canvas(), false, false);
    c.Render(canvas, 0, 0, 96, 64);
  }
  c.CompactFormats();
  CheckModel(c);
  for (const TIMCharFormat& f : c.Formats) Check(f.UseCount > 0);
  ResetClipboard();
  return 0;
}

// The formatted text control's clipboard (plain UTF-8 text with CR LF line
// ends, and the "IMAGING TEXTMEMO" block with one format record per byte) and
// its font and colour dialogs.
#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/model/core/imutils.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/encoding.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"
#include "platform/ui/dialogs.h"

namespace detail {
namespace {

// Puts a copy of the bytes on the open clipboard under `format`.
void PutBlock(uint32_t format, const void* data, size_t size) {
  TGlobalHandle block = TGlobalHandle::Alloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  if (!block) return;
  if (uint8_t* bytes = block.Lock()) {
    std::memcpy(bytes, data, size);
    block.Unlock();
    // The clipboard owns the block once it took it.
    if (SetClipboardData(format, block.Handle()) != 0) block.Release();
  }
}

// Bytes of the well-formed UTF-8 sequence at `i`, 0 when none starts there.
size_t WellFormedLength(const std::string& text, size_t i) {
  const uint8_t b = static_cast<uint8_t>(text[i]);
  const size_t claimed = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (claimed == 0 || i + claimed > text.size()) return 0;
  return IsValidUtf8(std::string_view(text).substr(i, claimed)) ? claimed : 0;
}

}  // namespace
}  // namespace detail

void TIMTextControl::CopyToClipboard() {
  const int32_t s = CharStart(SelStart);
  const int32_t e = CharStart(SelEnd);
  if (!(s < e)) return;
  if (!OpenClipboardRetry()) return;
  EmptyClipboard();
  const std::string selected = TextBuffer.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
  std::string plain;
  plain.reserve(selected.size() + 16);
  for (char ch : selected) {
    if (ch == '\n') plain += '\r';
    plain += ch;
  }
  detail::PutBlock(CF_TEXT, plain.c_str(), plain.size() + 1);
  std::vector<TIMCharFormat> records;
  records.reserve(selected.size());
  for (int32_t i = s; i < e; ++i) {
    records.push_back(FormatOf(i));
    records.back().UseCount = 0;
  }
  const std::vector<uint8_t> block = EncodeTextMemoBlock(selected, records);
  if (TextMemoClipboardFormat != 0) detail::PutBlock(TextMemoClipboardFormat, block.data(), block.size());
  CloseClipboard();
}

void TIMTextControl::PasteFromClipboard() {
  if (!OpenClipboardRetry()) return;
  bool pasted = false;
  if (TextMemoClipboardFormat != 0 && IsClipboardFormatAvailable(TextMemoClipboardFormat)) {
    // Another program may have put anything under the name: a block that
    // does not hold all its records counts as absent.
    const HGLOBAL block = GetClipboardData(TextMemoClipboardFormat);
    if (const uint8_t* bytes = GlobalLock(block)) {
      std::string text;
      std::vector<TIMCharFormat> records;
      if (DecodeTextMemoBlock(bytes, GlobalSize(block), text, records)) {
        InsertFormattedText(text, records.data());
        pasted = true;
      }
      GlobalUnlock(block);
    }
  }
  if (!pasted && IsClipboardFormatAvailable(CF_TEXT)) {
    const HGLOBAL block = GetClipboardData(CF_TEXT);
    if (const uint8_t* bytes = GlobalLock(block)) {
      const size_t size = GlobalSize(block);
      const void* zero = std::memchr(bytes, 0, size);
      const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : size;
      InsertFormattedText(std::string(reinterpret_cast<const char*>(bytes), length), nullptr);
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
}

void TIMTextControl::InsertFormattedText(const std::string& Text, const TIMCharFormat* Records) {
  CaretPos = std::clamp(CaretPos, 0, TextLength);
  std::string bytes;
  std::vector<int32_t> indexes;
  bytes.reserve(Text.size());
  indexes.reserve(Text.size());
  int32_t index = -1;
  size_t i = 0;
  while (i < Text.size()) {
    // The text never holds a carriage return.
    if (Text[i] == '\r') {
      ++i;
      continue;
    }
    // One character: a well-formed sequence, or a single byte, which is
    // read as Windows-1252 as old memo texts are.
    size_t n = detail::WellFormedLength(Text, i);
    std::string ch;
    if (n > 0) {
      ch = Text.substr(i, n);
    } else {
      n = 1;
      ch = Cp1252ToUtf8(Text.substr(i, 1));
    }
    // The whole sequence takes its lead byte's record.
    if (Records) CurrentFormat = Records[i];
    if (index < 0 || !SameCharFormat(Formats[static_cast<size_t>(index)], CurrentFormat)) {
      index = FindFormat(CurrentFormat);
      if (index < 0) {
        Formats.push_back(CurrentFormat);
        Formats.back().UseCount = 0;
        index = static_cast<int32_t>(Formats.size() - 1);
      }
    }
    Formats[static_cast<size_t>(index)].UseCount += static_cast<int32_t>(ch.size());
    bytes += ch;
    indexes.insert(indexes.end(), ch.size(), index);
    i += n;
  }
  if (bytes.empty()) return;
  // The text stays far below 2 GiB, so that int32 positions hold.
  if (static_cast<uint64_t>(TextLength) + bytes.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max() / 2)) {
    for (size_t k = 0; k < indexes.size(); ++k) --Formats[static_cast<size_t>(indexes[k])].UseCount;
    return;
  }
  const size_t at = static_cast<size_t>(CaretPos);
  GrowBuffer(TextBuffer, static_cast<size_t>(TextLength) + bytes.size() + 1);
  TextBuffer.insert(at, bytes);
  if (CharFormats.size() < static_cast<size_t>(TextLength)) CharFormats.resize(static_cast<size_t>(TextLength), 0);
  GrowBuffer(CharFormats, (static_cast<size_t>(TextLength) + bytes.size() + 1) * sizeof(int32_t));
  CharFormats.insert(CharFormats.begin() + static_cast<std::ptrdiff_t>(at), indexes.begin(), indexes.end());
  TextLength += static_cast<int32_t>(bytes.size());
  GrowCaches();
  InvalidateMetrics(CaretPos, TextLength + 1 - CaretPos);
  CaretPos += static_cast<int32_t>(bytes.size());
}

void TIMTextControl::ExecuteFontDialog() {
  TFontDialog dialog(this);
  dialog.Font.Name = CurrentFormat.FontNameString();
  dialog.Font.SetHeight(CurrentFormat.FontHeight);
  dialog.Font.Style = CurrentFormat.Styles();
  dialog.Font.Color = CurrentFormat.FontColor;
  if (dialog.Execute()) SetFont(dialog.Font);
  Update();
}

void TIMTextControl::ExecuteBackColorDialog() {
  TColorDialog dialog(this);
  dialog.Color = CurrentFormat.BackColor;
  if (dialog.Execute()) SetBackColor(dialog.Color);
  Update();
}

#include "imaging/iocomponent/acquire/scanframes.h"

#include <algorithm>
#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"

namespace detail {
namespace {

// The most bytes one picture may take as the device sends it: the pixel
// budget at the largest sample layout (three 16-bit samples), so a device
// cannot make us hold more than the biggest picture we would accept.
constexpr int64_t kBytesPerBudgetPixel = 6;

int32_t Channels(int32_t format) { return format == sffRGB ? 3 : 1; }

// Bytes one line of `pixels` needs at least.
int64_t NeededLineBytes(int64_t pixels, int32_t format, int32_t depth) {
  return (pixels * Channels(format) * depth + 7) / 8;
}

// Sample `index` of a line of 1, 8 or 16-bit samples, scaled to 0..255 for
// 8-bit output (16-bit samples keep their high byte, 1-bit ones become 0/255).
inline uint8_t Sample8(const uint8_t* line, int64_t index, int32_t depth) {
  if (depth == 8) return line[index];
  if (depth == 16) {
    uint16_t v;
    std::memcpy(&v, line + 2 * index, 2);
    return static_cast<uint8_t>(v >> 8);
  }
  return (line[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
}

inline uint16_t Sample16(const uint8_t* line, int64_t index) {
  uint16_t v;
  std::memcpy(&v, line + 2 * index, 2);
  return v;
}

}  // namespace
}  // namespace detail

TScanFrameAssembler::TScanFrameAssembler(int64_t PixelBudget) : budget_(PixelBudget) {}

bool TScanFrameAssembler::Fail(const std::string& text) {
  error_ = text;
  inFrame_ = false;
  complete_ = false;
  return false;
}

int32_t TScanFrameAssembler::ColourSlot(int32_t format) const {
  return format == sffRed ? 0 : format == sffGreen ? 1 : format == sffBlue ? 2 : -1;
}

bool TScanFrameAssembler::BeginFrame(const TScanFrameParams& p) {
  using namespace detail;
  if (complete_) return Fail("the picture is already complete");
  if (inFrame_) return Fail("a frame began before the previous one ended");
  if (!error_.empty()) return false;
  if (p.Format < sffGray || p.Format > sffBlue) return Fail("unknown frame format " + std::to_string(p.Format));
  if (p.Depth != 1 && p.Depth != 8 && p.Depth != 16) return Fail("unsupported depth " + std::to_string(p.Depth));
  if (p.PixelsPerLine <= 0) return Fail("no pixels per line");
  if (p.Lines == 0 || p.Lines < -1) return Fail("invalid line count " + std::to_string(p.Lines));
  if (p.BytesPerLine <= 0 || p.BytesPerLine < NeededLineBytes(p.PixelsPerLine, p.Format, p.Depth))
    return Fail("bytes per line do not hold the pixels per line");
  const int64_t maxBytes = budget_ * kBytesPerBudgetPixel;
  if (p.Lines > 0) {
    if (!WithinPixelBudget(p.PixelsPerLine, p.Lines, budget_)) return Fail("the picture exceeds the pixel budget");
    if (int64_t{p.BytesPerLine} > maxBytes / p.Lines) return Fail("the frame's bytes exceed the budget");
  } else if (!WithinPixelBudget(p.PixelsPerLine, 1, budget_) || p.BytesPerLine > maxBytes) {
    return Fail("a line exceeds the pixel budget");
  }
  const int32_t slot = ColourSlot(p.Format);
  if (framesDone_ == 0) {
    threePass_ = slot >= 0;
    first_ = p;
  } else {
    // Later frames of a three-pass scan: one colour each, the same geometry.
    if (!threePass_ || slot < 0) return Fail("a further frame that is not a colour frame of a three-pass scan");
    if (received_[static_cast<size_t>(slot)]) return Fail("a colour frame came twice");
    if (p.PixelsPerLine != first_.PixelsPerLine || p.Depth != first_.Depth || p.BytesPerLine != first_.BytesPerLine)
      return Fail("the colour frames differ in geometry");
    if (p.Lines != -1 && p.Lines != lines_) return Fail("the colour frames differ in height");
  }
  current_ = p;
  std::vector<uint8_t>& store = data_[static_cast<size_t>(std::max(slot, 0))];
  // Memory is taken as the bytes arrive, never ahead of them: a device
  // that announces a large picture and sends little costs little.
  store.clear();
  frameBytes_ = 0;
  inFrame_ = true;
  return true;
}

bool TScanFrameAssembler::Feed(const uint8_t* Data, size_t Size) {
  if (!inFrame_) return error_.empty() ? Fail("data outside a frame") : false;
  if (Size == 0) return true;
  std::vector<uint8_t>& store = data_[static_cast<size_t>(std::max(ColourSlot(current_.Format), 0))];
  const int64_t bpl = current_.BytesPerLine;
  const int32_t knownLines = current_.Lines > 0 ? current_.Lines : (framesDone_ > 0 ? lines_ : -1);
  const int64_t have = static_cast<int64_t>(frameBytes_);
  if (static_cast<uint64_t>(Size) > static_cast<uint64_t>(INT64_MAX / 2)) return Fail("a block too large");
  const int64_t total = have + static_cast<int64_t>(Size);
  if (knownLines > 0 && total > bpl * knownLines) return Fail("the device sent more data than the frame holds");
  // A known height is its own limit; an unknown one stops at the budget.
  const int64_t maxLines =
      knownLines > 0 ? knownLines
                     : std::min<int64_t>({budget_ / current_.PixelsPerLine,
                                          budget_ * detail::kBytesPerBudgetPixel / bpl, INT32_MAX});
  const int64_t linesNeeded = (total + bpl - 1) / bpl;
  if (linesNeeded > maxLines) return Fail("the picture of unknown length exceeds the pixel budget");
  // Grow in steps of whole lines (at least doubling), never past the limit.
  if (static_cast<size_t>(total) > store.capacity()) {
    const int64_t haveLines = static_cast<int64_t>(store.capacity()) / bpl;
    const int64_t stepLines = std::max<int64_t>((linesNeeded + kGrowLines - 1) / kGrowLines * kGrowLines, haveLines * 2);
    store.reserve(static_cast<size_t>(std::min(stepLines, maxLines) * bpl));
  }
  store.insert(store.end(), Data, Data + Size);
  frameBytes_ = static_cast<size_t>(total);
  return true;
}

bool TScanFrameAssembler::EndFrame() {
  if (!inFrame_) return error_.empty() ? Fail("a frame ended that had not begun") : false;
  const int64_t bpl = current_.BytesPerLine;
  const int64_t have = static_cast<int64_t>(frameBytes_);
  const int32_t knownLines = current_.Lines > 0 ? current_.Lines : (framesDone_ > 0 ? lines_ : -1);
  if (knownLines > 0) {
    if (have != bpl * knownLines) return Fail("short read: the frame ended early");
  } else {
    if (have == 0) return Fail("the frame of unknown length brought no lines");
    if (have % bpl != 0) return Fail("short read: the last line is incomplete");
  }
  const int32_t lines = static_cast<int32_t>(have / bpl);
  if (framesDone_ == 0) lines_ = lines;
  inFrame_ = false;
  ++framesDone_;
  const int32_t slot = ColourSlot(current_.Format);
  if (slot < 0) {
    complete_ = true;
  } else {
    received_[static_cast<size_t>(slot)] = true;
    const bool all = received_[0] && received_[1] && received_[2];
    if (all) complete_ = true;
    else if (current_.LastFrame) return Fail("the three-pass scan ended without all colour frames");
  }
  return true;
}

int32_t TScanFrameAssembler::Percent() const {
  if (complete_) return 100;
  const int32_t frames = threePass_ ? 3 : 1;
  int64_t within = 0;
  if (inFrame_) {
    const int32_t knownLines = current_.Lines > 0 ? current_.Lines : (framesDone_ > 0 ? lines_ : -1);
    if (knownLines > 0)
      within = static_cast<int64_t>(frameBytes_) * 100 / (int64_t{current_.BytesPerLine} * knownLines);
    else
      within = 50;
  }
  return static_cast<int32_t>((framesDone_ * 100 + within) / frames);
}

void TScanFrameAssembler::ConvertRow(int32_t row, uint8_t* dest) const {
  using namespace detail;
  const int32_t width = first_.PixelsPerLine;
  const int32_t depth = first_.Depth;
  const size_t offset = static_cast<size_t>(int64_t{first_.BytesPerLine} * row);
  if (!threePass_ && first_.Format == sffGray) {
    const uint8_t* line = data_[0].data() + offset;
    if (depth == 1) {
      // The device's 1 is black; ours is white. Bits past the last pixel stay 0.
      const int32_t bytes = (width + 7) / 8;
      for (int32_t i = 0; i < bytes; ++i) dest[i] = static_cast<uint8_t>(~line[i]);
      if (width % 8) dest[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    } else {
      std::memcpy(dest, line, static_cast<size_t>(width) * (depth / 8));
    }
    return;
  }
  // Colour: red, green, blue from one interleaved line or three lines.
  const uint8_t* lines[3];
  int64_t stride;
  int64_t base[3];
  if (threePass_) {
    for (int c = 0; c < 3; ++c) {
      lines[c] = data_[static_cast<size_t>(c)].data() + offset;
      base[c] = 0;
    }
    stride = 1;
  } else {
    for (int c = 0; c < 3; ++c) {
      lines[c] = data_[0].data() + offset;
      base[c] = c;
    }
    stride = 3;
  }
  if (depth == 16) {
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint16_t v = Sample16(lines[c], x * stride + base[c]);
        std::memcpy(dest + (static_cast<size_t>(x) * 3 + c) * 2, &v, 2);
      }
    return;
  }
  for (int32_t x = 0; x < width; ++x) {
    uint8_t* px = dest + static_cast<size_t>(x) * 3;
    px[2] = Sample8(lines[0], x * stride + base[0], depth);
    px[1] = Sample8(lines[1], x * stride + base[1], depth);
    px[0] = Sample8(lines[2], x * stride + base[2], depth);
  }
}

std::unique_ptr<TIMBitmap> TScanFrameAssembler::TakeBitmap() {
  if (!complete_) {
    if (error_.empty()) error_ = "the picture is not complete";
    return nullptr;
  }
  TIMPixelFormatKind format;
  if (!threePass_ && first_.Format == sffGray)
    format = first_.Depth == 1 ? im1g : first_.Depth == 8 ? im8g : im16gray;
  else
    format = first_.Depth == 16 ? imRGB48 : im24RGB;
  auto bitmap = std::make_unique<TIMBitmap>();
  if (!bitmap->AllocateImage(first_.PixelsPerLine, lines_, format)) {
    error_ = "out of memory for the scanned picture";
    return nullptr;
  }
  for (int32_t y = 0; y < lines_; ++y) ConvertRow(y, bitmap->RowPointer(y));
  for (auto& d : data_) std::vector<uint8_t>().swap(d);
  complete_ = false;
  return bitmap;
}

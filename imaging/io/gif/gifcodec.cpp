#include "imaging/io/gif/gifcodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/io/common/imencode.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/files.h"

namespace gifcodec_detail {

// Colour tables are always looked up through 256 zero-filled entries, so
// that an index past the file's table (or a frame without any table) gives
// black instead of reading beyond it.
using TColorTable = std::array<TIMRGB, 256>;

void Percent(ProgressRecord& Progress, int32_t value) {
  if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, value);
}

void ReadTable(TIOCursor& cur, int32_t sizeBits, TColorTable& table) {
  table.fill(TIMRGB{});
  const int32_t entries = 2 << sizeBits;
  for (int32_t i = 0; i < entries; ++i) {
    table[i].Red = cur.U8();
    table[i].Green = cur.U8();
    table[i].Blue = cur.U8();
  }
}

// Skips data sub-blocks up to the terminator or the end of the data.
void SkipSubBlocks(TIOCursor& cur) {
  while (cur.Has(1)) {
    const uint8_t len = cur.U8();
    if (len == 0) return;
    if (!cur.Has(len)) {
      cur.Seek(cur.Size());
      return;
    }
    cur.Skip(len);
  }
}

// Reads the sub-blocks of an extension; each block's bytes go to `block`.
template <class Block>
void ReadSubBlocks(TIOCursor& cur, Block&& block) {
  while (cur.Has(1)) {
    const uint8_t len = cur.U8();
    if (len == 0) return;
    const int64_t take = cur.Has(len) ? len : cur.Remaining();
    block(cur.ReadString(take));
    if (take < len) return;
  }
}

using TGraphicControl = TGifFrameIndex::TControl;

struct TFrameDescriptor {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  uint8_t Flags = 0;
};

// The image descriptor's 9 bytes after its 0x2C.
TFrameDescriptor ReadDescriptor(TIOCursor& cur) {
  const std::vector<uint8_t> descriptor = cur.ReadBytes(9);
  TIOBufferCursor desc(descriptor);
  TFrameDescriptor frame;
  frame.Left = desc.U16();
  frame.Top = desc.U16();
  frame.Width = desc.U16();
  frame.Height = desc.U16();
  frame.Flags = desc.U8();
  return frame;
}

// The parameters the header gives, whichever frame is read; the
// background colour is the global table's (SetBackgroundParam), once it is
// read.
void SetHeaderParams(const TGifFrameIndex& index, TIOParamsVals& Params) {
  Params.GifVersion = index.Version;
  Params.GifWinWidth = index.ScreenWidth;
  Params.GifWinHeight = index.ScreenHeight;
  Params.GifRatio = index.Ratio;
  Params.SetDpiX(DefaultDpiX);
  Params.SetDpiY(DefaultDpiY);
  Params.SamplesPerPixel = 1;
}
void SetBackgroundParam(const TGifFrameIndex& index, TIOParamsVals& Params) {
  if (index.ScreenFlags & 0x80) Params.GifBackground = index.Global[index.BackgroundIndex];
}

// Turns rows of palette indexes into the bitmap's rows and the mask: im8p
// keeps the indexes, im24RGB takes each index's table colour, im1g packs
// eight indexes a byte; pixels of the transparent index get mask value 0
// (the mask is made at the first such pixel).
class TFrameRows final : public TGifRowSink {
 public:
  TFrameRows(TIMBitmap& bitmap, TIMPixelFormatKind format, const TColorTable& table, int32_t width, int32_t height,
             std::unique_ptr<TIMMask>* mask, int32_t transparentIndex)
      : bitmap_(bitmap), format_(format), width_(width), height_(height), mask_(mask),
        transparentIndex_(transparentIndex) {
    // Each colour as the 4 bytes blue, green, red, and one that the next
    // pixel overwrites.
    for (size_t i = 0; i < table.size(); ++i) colors_[i] = static_cast<uint32_t>(PackRGB(table[i]));
    if (format_ != im8p) scratch_.resize(static_cast<size_t>(width));
  }

  // Row y from `src` (Width indexes).
  void Put(int32_t y, const uint8_t* src) {
    if (format_ == im8p) {
      uint8_t* row = bitmap_.RowPointer(y);
      std::memcpy(row, src, static_cast<size_t>(width_));
      MarkTransparent(y, row);
    } else {
      Expand(y, src);
    }
  }

  // The decoder's sink: im8p rows are decoded in place, others by way of
  // one row of indexes.
  uint8_t* Row(int32_t y) override { return format_ == im8p ? (row_ = bitmap_.RowPointer(y)) : scratch_.data(); }
  void Done(int32_t y) override {
    if (format_ == im8p) MarkTransparent(y, row_);
    else Expand(y, scratch_.data());
  }

  // Unless transparent pixels were found, no mask.
  void FinishMask() {
    if (mask_ == nullptr) return;
    if (!maskMade_) {
      mask_->reset();
      return;
    }
    (*mask_)->RecheckFull();
    if ((*mask_)->AllSet) mask_->reset();
  }

 private:
  void Expand(int32_t y, const uint8_t* src) {
    uint8_t* row = bitmap_.RowPointer(y);
    if (format_ == im24RGB) {
      const int32_t last = width_ - 1;
      for (int32_t x = 0; x < last; ++x) std::memcpy(row + 3 * static_cast<size_t>(x), &colors_[src[x]], 4);
      const uint32_t c = colors_[src[last]];
      uint8_t* p = row + 3 * static_cast<size_t>(last);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    } else {
      std::fill(row, row + (width_ + 7) / 8, 0);
      for (int32_t x = 0; x < width_; ++x)
        if (src[x] == 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    MarkTransparent(y, src);
  }

  void MarkTransparent(int32_t y, const uint8_t* src) {
    if (transparentIndex_ < 0) return;
    const auto t = static_cast<uint8_t>(transparentIndex_);
    if (std::memchr(src, t, static_cast<size_t>(width_)) == nullptr) return;
    if (!maskMade_) {
      std::unique_ptr<TIMMask>& mask = *mask_;
      if (!mask) mask = std::make_unique<TIMMask>();
      mask->AllocateMask(width_, height_, 8);
      mask->FillWithValue(255);
      maskMade_ = true;
    }
    TIMMask& mask = **mask_;
    for (int32_t x = 0; x < width_; ++x)
      if (src[x] == t) mask.SetPixel(x, y, 0);
  }

  TIMBitmap& bitmap_;
  TIMPixelFormatKind format_;
  int32_t width_;
  int32_t height_;
  std::unique_ptr<TIMMask>* mask_;  // null: no mask wanted
  int32_t transparentIndex_;        // -1: no transparency
  bool maskMade_ = false;
  std::array<uint32_t, 256> colors_{};
  std::vector<uint8_t> scratch_;
  uint8_t* row_ = nullptr;
};

// The interlace pass (1 to 4) that row `done` of the code stream, counted
// from 0, belongs to in a frame of `height` rows.
int32_t InterlacePassOf(int32_t done, int32_t height) {
  static constexpr int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr int32_t kStep[4] = {8, 8, 4, 2};
  int64_t before = 0;
  for (int32_t pass = 0; pass < 4; ++pass) {
    if (height > kStart[pass]) before += (int64_t{height} - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (done < before) return pass + 1;
  }
  return 4;
}

// Where the chosen frame's image data ended, when they ended before its
// last row was whole.
struct TShortFrame {
  bool Short = false;
  int32_t RowsDecoded = 0;
  int32_t Height = 0;
  bool Interlaced = false;
};

// Image data that end before the frame's last pixel leave a frame whose
// rest is index 0: a picture, but a damaged one, as the other readers say
// of data cut short. The rows are counted in the order the data hold them
// (for an interlaced frame, pass after pass).
void NoteShortFrame(int32_t rowsDecoded, int32_t height, bool interlaced) {
  std::string where = "the data end after row " + std::to_string(rowsDecoded) + " of " + std::to_string(height);
  if (!interlaced) {
    NoteDamagedData(kIOTagDataEndRow, where, {rowsDecoded, height});
    return;
  }
  const int32_t pass = InterlacePassOf(rowsDecoded, height);
  where += " in pass " + std::to_string(pass) + " of 4";
  NoteDamagedData(kIOTagDataEndPass, where, {pass, 4});
}

// Decodes the chosen frame (the cursor stands at its code-size byte) and
// fills the parameters, the bitmap and the mask; `shortFrame` tells where
// data that end early ended. With the library's own LZW decoder rows go
// straight into the bitmap as they are decoded (a frame that then fails
// leaves the bitmap partly filled); another decoder fills an index buffer
// first.
void ReadFrame(TIOStreamCursor& cur, TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
               ProgressRecord& Progress, bool ParamsOnly, std::unique_ptr<TIMMask>& Mask, bool NoMask,
               const TFrameDescriptor& frame, const TGraphicControl& gce, const TColorTable& table,
               int32_t tableBits, TShortFrame& shortFrame) {
  Percent(Progress, 30);
  CheckAborting(Progress);
  Params.GifTranspColor = table[gce.TransparentIndex];
  Params.GifXPos = frame.Left;
  Params.GifYPos = frame.Top;
  Params.Width = frame.Width;
  Params.Height = frame.Height;
  Params.GifDelayTime = gce.Delay;
  Params.GifTransparent = gce.Flags & 1;
  Params.GifInterlaced = (frame.Flags & 0x40) ? 1 : 0;
  Params.GifAction = static_cast<uint8_t>((gce.Flags >> 2) & 7);

  auto setPalette = [&] {
    Params.BitsPerSample = tableBits + 1;
    Params.SetPalette(table.data(), 1 << Params.BitsPerSample);
  };
  if (ParamsOnly) {
    if (cur.Has(1)) cur.Skip(1);
    SkipSubBlocks(cur);
    setPalette();
    return;
  }

  // A frame of width or height 0 has nothing to decode (and would keep an
  // interlaced decoder from ever finishing its rows); the index buffer
  // stays within the pixel budget and what the LZW data can hold.
  CheckImageHeader(frame.Width, frame.Height, 8, cur.Remaining(),
                   TIOImageLimits{65535, 65535, kGifMaxPixelsPerDataByte});
  const TIMRGB black{0, 0, 0};
  const TIMRGB white{255, 255, 255};
  const bool twoLevel = tableBits == 0 && table[0] == black && table[1] == white;
  const TIMPixelFormatKind format = twoLevel ? im1g : (Params.IsNativePixelFormat ? im8p : im24RGB);
  const bool huge = !twoLevel && (frame.Width > 65000 || frame.Height > 65000);
  const bool interlaced = Params.GifInterlaced != 0;
  auto fillBitmap = [&] {
    if (!Bitmap.AllocateImage(frame.Width, frame.Height, format)) FailRead(kIOTagAlloc);
    if (format == im8p) {
      const int32_t entries = 1 << (tableBits + 1);
      for (int32_t i = 0; i < entries; ++i) Bitmap.SetPaletteEntry(i, table[i]);
      Bitmap.QuantizeColors = entries;
    }
    return TFrameRows(Bitmap, format, table, frame.Width, frame.Height, NoMask ? nullptr : &Mask,
                      Params.GifTransparent != 0 && !NoMask ? gce.TransparentIndex : -1);
  };

  TGifLzwDecodeProc decode = Params.GifLzwDecompress ? Params.GifLzwDecompress : DefaultGifDecodeProc;
  const int64_t before = Stream.GetPosition();
  if (decode == &GifLzwDecode && !huge) {
    TGifLzwData data;
    if (!GifLzwCollect(Stream, int64_t{frame.Width} * frame.Height, data)) FailRead("bad-lzw");
    TFrameRows rows = fillBitmap();
    int32_t rowsDecoded = 0;
    if (!GifLzwDecodeRows(data, frame.Height, frame.Width, interlaced, rows, true, &rowsDecoded)) {
      Stream.SetPosition(before);
      FailRead("bad-lzw");
    }
    if (rowsDecoded < frame.Height) shortFrame = TShortFrame{true, rowsDecoded, frame.Height, interlaced};
    cur.Seek(Stream.GetPosition() - cur.Base());
    setPalette();
    Percent(Progress, 70);
    CheckAborting(Progress);
    rows.FinishMask();
    return;
  }

  std::vector<uint8_t> indexes = ZeroBuffer(int64_t{frame.Width} * frame.Height);
  if (decode != nullptr) decode(Stream, frame.Height, frame.Width, interlaced, indexes.data());
  if (decode == nullptr || Stream.GetPosition() == before) FailRead("bad-lzw");
  cur.Seek(Stream.GetPosition() - cur.Base());
  Percent(Progress, 70);
  CheckAborting(Progress);
  setPalette();
  if (huge && cur.Remaining() < 2000) FailRead("huge-frame");
  TFrameRows rows = fillBitmap();
  for (int32_t y = 0; y < frame.Height; ++y) rows.Put(y, indexes.data() + static_cast<size_t>(y) * frame.Width);
  rows.FinishMask();
}

// Writes the bytes collected in `out`; a short write sets `failed`.
void Flush(TStream& stream, std::vector<uint8_t>& out, uint8_t& failed) {
  if (!out.empty()) WriteWithErrorFlag(stream, failed, out.data(), static_cast<int32_t>(out.size()));
  out.clear();
}

void Put16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

int32_t PackedColor(const TIMRGB& c) { return c.Red * 65536 + c.Green * 256 + c.Blue; }

}  // namespace gifcodec_detail

using namespace gifcodec_detail;

bool ReadGifPictureSize(TStream& Stream, TIOPictureSize& Size) {
  const int64_t start = Stream.GetPosition();
  // The signature and the logical screen's width and height.
  uint8_t h[10] = {};
  const bool read = Stream.Read(h, sizeof h) == sizeof h;
  Stream.SetPosition(start);
  if (!read || std::memcmp(h, "GIF8", 4) != 0) return false;
  Size.Width = h[6] | (h[7] << 8);
  Size.Height = h[8] | (h[9] << 8);
  Size.BitsPerPixel = 32;
  return true;
}

void GifReadStream(TStream& Stream, TIMBitmap& Bitmap, int32_t& ImageCount, TIOParamsVals& Params,
                   ProgressRecord& Progress, bool ParamsOnly, std::unique_ptr<TIMMask>& Mask, bool NoMask,
                   TGifFrameIndex* Index) {
  ImageCount = 0;
  Percent(Progress, 0);
  if (IsAborting(Progress)) return;
  TShortFrame shortFrame;
  TGifFrameIndex own;
  TGifFrameIndex& index = Index != nullptr ? *Index : own;
  index = TGifFrameIndex{};
  const bool read = GuardReader(Progress, [&] {
    TIOStreamCursor cur(Stream);
    index.Size = cur.Size();
    const std::string head = cur.ReadString(13);
    if (head.compare(0, 3, "GIF") != 0) FailRead("bad-magic");
    index.Version = head.substr(0, 6) + std::string(1, '\0');
    TIOBufferCursor screen(head.data() + 6, 7);
    index.ScreenWidth = screen.U16();
    index.ScreenHeight = screen.U16();
    index.ScreenFlags = screen.U8();
    index.BackgroundIndex = screen.U8();
    index.Ratio = screen.U8();
    SetHeaderParams(index, Params);
    if (index.ScreenFlags & 0x80) ReadTable(cur, index.ScreenFlags & 7, index.Global);
    SetBackgroundParam(index, Params);
    if (cur.AtEnd()) FailRead(kIOTagTruncated);
    // The graphic control values since the last frame: they apply to the
    // next one.
    TGraphicControl gce;
    while (!IsAborting(Progress)) {
      if (cur.AtEnd()) break;
      const uint8_t kind = cur.U8();
      if (kind == 0x3B) break;
      if (kind == 0x21) {
        if (cur.AtEnd()) break;
        const uint8_t label = cur.U8();
        if (label == 0xF9) {
          bool first = true;
          ReadSubBlocks(cur, [&](const std::string& b) {
            if (first && b.size() >= 4) {
              gce.Flags = static_cast<uint8_t>(b[0]);
              gce.Delay = static_cast<uint16_t>(static_cast<uint8_t>(b[1]) | (static_cast<uint8_t>(b[2]) << 8));
              gce.TransparentIndex = static_cast<uint8_t>(b[3]);
            }
            first = false;
          });
        } else if (label == 0xFE) {
          ReadSubBlocks(cur, [&](const std::string& b) {
            const std::string text = b.substr(0, b.find('\0'));
            if (!text.empty()) {
              Params.GifComments.Add(text);
              index.Comments.push_back(text);
            }
          });
        } else {
          SkipSubBlocks(cur);
        }
      } else if (kind == 0x2C) {
        const int64_t at = cur.Position();
        const TFrameDescriptor frame = ReadDescriptor(cur);
        TColorTable local{};
        const bool hasLocal = (frame.Flags & 0x80) != 0;
        if (hasLocal) ReadTable(cur, frame.Flags & 7, local);
        if (ImageCount == Params.GifImageIndex) {
          ReadFrame(cur, Stream, Bitmap, Params, Progress, ParamsOnly, Mask, NoMask, frame, gce,
                    hasLocal ? local : index.Global, hasLocal ? (frame.Flags & 7) : (index.ScreenFlags & 7),
                    shortFrame);
        } else {
          if (cur.Has(1)) cur.Skip(1);
          SkipSubBlocks(cur);
        }
        index.Frames.push_back(TGifFrameIndex::TFrame{at, gce});
        gce = TGraphicControl{};
        ++ImageCount;
      }
    }
  });
  // Only a read that succeeded says its picture is damaged.
  if (read && shortFrame.Short) NoteShortFrame(shortFrame.RowsDecoded, shortFrame.Height, shortFrame.Interlaced);
  Params.SetAllImageCounts(ImageCount);
  if (!IsAborting(Progress)) Percent(Progress, 100);
}

void GifReadIndexedFrame(TStream& Stream, const TGifFrameIndex& Index, int32_t Frame, TIMBitmap& Bitmap,
                         TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly,
                         std::unique_ptr<TIMMask>& Mask, bool NoMask, bool Comments) {
  Percent(Progress, 0);
  if (IsAborting(Progress)) return;
  TShortFrame shortFrame;
  const bool read = GuardReader(Progress, [&] {
    SetHeaderParams(Index, Params);
    SetBackgroundParam(Index, Params);
    if (Comments)
      for (const std::string& text : Index.Comments) Params.GifComments.Add(text);
    if (Frame < 0 || static_cast<size_t>(Frame) >= Index.Frames.size()) return;
    const TGifFrameIndex::TFrame& entry = Index.Frames[static_cast<size_t>(Frame)];
    TIOStreamCursor cur(Stream);
    cur.Seek(entry.Descriptor);
    const TFrameDescriptor frame = ReadDescriptor(cur);
    TColorTable local{};
    const bool hasLocal = (frame.Flags & 0x80) != 0;
    if (hasLocal) ReadTable(cur, frame.Flags & 7, local);
    ReadFrame(cur, Stream, Bitmap, Params, Progress, ParamsOnly, Mask, NoMask, frame, entry.Control,
              hasLocal ? local : Index.Global, hasLocal ? (frame.Flags & 7) : (Index.ScreenFlags & 7), shortFrame);
  });
  if (read && shortFrame.Short) NoteShortFrame(shortFrame.RowsDecoded, shortFrame.Height, shortFrame.Interlaced);
  Params.SetAllImageCounts(static_cast<int32_t>(Index.Frames.size()));
  if (!IsAborting(Progress)) Percent(Progress, 100);
}

void GifWriteStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  Percent(Progress, 0);
  if (IsAborting(Progress)) return;
  const int32_t width = Bitmap.Width();
  const int32_t height = Bitmap.Height();
  // An empty image has no frame to write, and GIF sizes are 16 bits.
  if (Bitmap.IsEmpty() || width > 65535 || height > 65535) return SetAborting(Progress);
  int32_t bits = Params.BitsPerSample;
  if (bits < 1 || bits > 8) bits = 8;
  std::unique_ptr<TIMBitmap> owned;
  TIMBitmap* work = &Bitmap;
  if (bits == 1) {
    TIMRGB c0, c1;
    work = OneBitWorkImage(Bitmap, owned, c0, c1);
  } else if (Bitmap.GetPixelFormat() != im8p && Bitmap.GetPixelFormat() != im24RGB &&
             !(Bitmap.GetPixelFormat() == im8g && bits == 8)) {
    // A GIF holds palette indices only: gray levels at full depth go
    // through a gray palette as they are; every other layout is written
    // from its colours.
    work = WorkImageIn(Bitmap, im24RGB, owned);
  }
  const TIMPixelFormatKind format = work->GetPixelFormat();
  if (format != im1g && format != im8p && format != im8g && format != im24RGB) return SetAborting(Progress);

  // With one bit per pixel both entries are colours: the alpha channel is
  // not written (the image bits are 0 and 1 and would reach the reserved
  // entry).
  const bool alpha = Bitmap.HasAlphaBitmap() && bits > 1;
  int32_t entries = 1 << bits;
  if (alpha) {
    --entries;
    Params.GifTransparent = 1;
  }
  std::array<TIMRGB, 256> palette{};
  std::vector<uint8_t> indexes(static_cast<size_t>(width) * height);
  std::unique_ptr<TIMQuantizer> quantizer;
  if (format == im1g) {
    palette[0] = TIMRGB{0, 0, 0};
    palette[1] = TIMRGB{255, 255, 255};
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = work->RowPointer(y);
      for (int32_t x = 0; x < width; ++x)
        indexes[static_cast<size_t>(y) * width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  } else if (format == im8g) {
    // A gray palette: without alpha entry v is level v, so each sample is
    // its own index; with alpha the levels of the opaque pixels in order,
    // up to the 255 entries left (further levels take the nearest entry).
    std::array<int32_t, 256> slot{};
    slot.fill(-1);
    int32_t used = 0;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = work->RowPointer(y);
      for (int32_t x = 0; x < width; ++x) {
        if (alpha && Bitmap.GetAlphaAt(x, y) != 255) continue;
        const uint8_t v = row[x];
        if (slot[v] >= 0) continue;
        if (!alpha) {
          slot[v] = v;
        } else if (used < entries) {
          slot[v] = used++;
        } else {
          continue;
        }
        palette[slot[v]] = TIMRGB{v, v, v};
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = work->RowPointer(y);
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t v = row[x];
        int32_t index;
        if (alpha && Bitmap.GetAlphaAt(x, y) != 255)
          index = entries;
        else if (slot[v] >= 0)
          index = slot[v];
        else
          index = NearestPaletteIndex(palette.data(), used, PackedColor(TIMRGB{v, v, v}));
        indexes[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
      }
    }
  } else {
    quantizer = std::make_unique<TIMQuantizer>(*work, palette.data(), entries);
    auto indexOf = [&](const TIMRGB& c) {
      const int32_t i = quantizer->ColorIndex(c);
      return static_cast<uint8_t>(i < 0 || i >= entries ? 0 : i);
    };
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = work->RowPointer(y);
      for (int32_t x = 0; x < width; ++x) {
        uint8_t index;
        if (alpha && Bitmap.GetAlphaAt(x, y) != 255) {
          index = static_cast<uint8_t>(entries);
        } else if (format == im8p) {
          TIMRGB c;
          work->GetPaletteEntry(row[x], c);
          index = row[x] < entries ? row[x] : indexOf(c);
        } else {
          index = indexOf(TIMRGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]});
        }
        indexes[static_cast<size_t>(y) * width + x] = index;
      }
    }
  }
  Percent(Progress, 30);
  if (IsAborting(Progress)) return;

  auto nearest = [&](const TIMRGB& c) {
    if (format == im24RGB) {
      const int32_t i = quantizer->ColorIndex(c);
      return i < 0 || i >= entries ? 0 : i;
    }
    return NearestPaletteIndex(palette.data(), entries, PackedColor(c));
  };
  uint8_t failed = 0;
  std::vector<uint8_t> out;
  std::string version = Params.GifVersion.substr(0, 6);
  version.resize(6, ' ');
  out.insert(out.end(), version.begin(), version.end());
  Put16(out, width);
  Put16(out, height);
  out.push_back(static_cast<uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(static_cast<uint8_t>(nearest(Params.GifBackground)));
  out.push_back(0);
  for (int32_t i = 0; i < (1 << bits); ++i) {
    out.push_back(palette[i].Red);
    out.push_back(palette[i].Green);
    out.push_back(palette[i].Blue);
  }
  const int32_t transparentIndex = alpha ? entries : nearest(Params.GifTranspColor);
  out.insert(out.end(), {0x21, 0xF9, 4});
  out.push_back(static_cast<uint8_t>(((Params.GifAction & 7) << 2) | (Params.GifTransparent ? 1 : 0)));
  Put16(out, Params.GifDelayTime);
  out.push_back(static_cast<uint8_t>(transparentIndex));
  out.push_back(0);
  out.push_back(0x2C);
  Put16(out, Params.GifXPos);
  Put16(out, Params.GifYPos);
  Put16(out, width);
  Put16(out, height);
  out.push_back(Params.GifInterlaced ? 0x40 : 0);
  Flush(Stream, out, failed);
  Percent(Progress, 70);
  if (failed) return SetAborting(Progress);

  TGifLzwEncodeProc encode = Params.GifLzwCompress ? Params.GifLzwCompress : DefaultGifEncodeProc;
  if (encode == nullptr) return SetAborting(Progress);
  try {
    encode(Stream, height, width, Params.GifInterlaced != 0, indexes.data(), bits);
  } catch (...) {
    return SetAborting(Progress);
  }
  // A comment extension without sub-blocks makes giflib refuse the file:
  // it is written only when there is a line to carry.
  std::vector<uint8_t> comment;
  for (int32_t i = 0; i < Params.GifComments.Count(); ++i) {
    const std::string& line = Params.GifComments[i];
    if (line.empty()) continue;
    const size_t n = line.size() < 255 ? line.size() : 255;
    comment.push_back(static_cast<uint8_t>(n));
    comment.insert(comment.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (!comment.empty()) {
    out.insert(out.end(), {0x21, 0xFE});
    out.insert(out.end(), comment.begin(), comment.end());
    out.push_back(0);
  }
  out.push_back(0x3B);
  Flush(Stream, out, failed);
  if (failed) return SetAborting(Progress);
  Percent(Progress, 100);
}

bool GifWriteFile(const std::string& FileName, TIMBitmap& Bitmap, TIOParamsVals& Params,
                  ProgressRecord& Progress) {
  TMemoryStream memory;
  GifWriteStream(memory, Bitmap, Params, Progress);
  if (IsAborting(Progress)) return false;
  const std::string_view data(reinterpret_cast<const char*>(memory.Memory()),
                              static_cast<size_t>(memory.GetSize()));
  if (AtomicReplaceFile(FileName, data)) return true;
  SetAborting(Progress);
  return false;
}

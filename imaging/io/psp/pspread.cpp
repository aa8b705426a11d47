// Paint Shop Pro reading: the block walk, the general image attributes, the
// palette, the composite image bank and the layer bank, and the picture a
// viewer shows: the stored composite when there is one of the canvas size,
// else the visible raster layers laid over each other.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/psp/pspchannel.h"
#include "imaging/io/psp/pspcodec.h"
#include "imaging/io/psp/pspformat.h"
#include "platform/sysutils.h"

using namespace pspformat;
using namespace pspchannel;

namespace pspread_detail {

struct TBlock {
  uint16_t Id = 0;
  int64_t InitLen = 0;  // version 3: the length of the first chunk
  int64_t Start = 0;    // offset of the data in the file
  int64_t End = 0;      // offset just past the data
};

struct TFile {
  const std::vector<uint8_t>& Data;
  int32_t Major = 0;

  int64_t HeaderSize() const { return Major == 3 ? 14 : 10; }

  // The blocks lying one after another in [from, end). A block whose data
  // reaches past `end` is refused; a tail too short for a block header is
  // ignored.
  std::vector<TBlock> Blocks(int64_t from, int64_t end) const {
    std::vector<TBlock> out;
    TIOBufferCursor cur(Data.data(), end);
    cur.Seek(from);
    while (cur.Remaining() >= HeaderSize()) {
      if (std::memcmp(cur.Take(4), kBlockMagic, 4) != 0) FailRead("bad-block");
      TBlock b;
      b.Id = cur.U16LE();
      if (Major == 3) b.InitLen = cur.U32LE();
      const int64_t length = cur.U32LE();
      b.Start = cur.Position();
      if (length > cur.Remaining()) FailRead(kIOTagTruncated);
      cur.Skip(length);
      b.End = cur.Position();
      if (b.InitLen > length) FailRead("bad-block");
      out.push_back(b);
    }
    return out;
  }

  // The chunk at `at` inside the block ending at `end`: version 4 and later
  // start it with its length (which counts itself), version 3 gives its
  // length in the block header (`v3Length`). The cursor covers the fields;
  // `next` is where what follows the chunk begins.
  TIOBufferCursor Chunk(int64_t at, int64_t end, int64_t v3Length, int64_t& next) const {
    TIOBufferCursor block(Data.data(), end);
    block.Seek(at);
    if (Major == 3) {
      TIOBufferCursor fields = block.Sub(v3Length);
      next = block.Position();
      return fields;
    }
    const int64_t length = block.U32LE();
    if (length < 4) FailRead("bad-chunk");
    TIOBufferCursor fields = block.Sub(length - 4);
    next = block.Position();
    return fields;
  }
  TIOBufferCursor FirstChunk(const TBlock& b, int64_t& next) const { return Chunk(b.Start, b.End, b.InitLen, next); }

  TChannelData ReadChannel(const TBlock& b) const {
    int64_t next = 0;
    TIOBufferCursor f = FirstChunk(b, next);
    TChannelData c;
    const int64_t stored = f.U32LE();
    f.U32LE();  // unpacked length: the plane's size tells
    c.Dib = f.U16LE();
    c.Type = f.U16LE();
    if (stored > b.End - next) FailRead(kIOTagTruncated);
    c.Bytes = Data.data() + next;
    c.Length = stored;
    return c;
  }
};

// Where a bitmap (a layer or the composite) sits, and its channels.
struct TBitmapPart {
  int64_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t Opacity = 255;
  bool Visible = true;
  int32_t Depth = 24;
  int32_t Compression = kCompNone;
  std::vector<TIMRGB> Palette;  // its own, for depths up to 8; else the image's
  std::array<TChannelData, 4> Color{};  // red, green, blue; [0] alone for palette images
  std::array<bool, 4> HasColor{};
  TChannelData Mask{};
  bool HasMask = false;
  int64_t ChannelBytes = 0;
};

struct TImage {
  int64_t Width = 0, Height = 0;
  int32_t Depth = 0;
  int32_t Compression = 0;
  bool Greyscale = false;
  double Resolution = 0;
  int32_t Metric = 0;
  std::vector<TIMRGB> Palette;
  std::vector<TBitmapPart> Layers;
  bool HasComposite = false;
  TBitmapPart Composite;
};

// The palette block: entries as blue, green, red and a spare byte; at most
// 256 are kept.
std::vector<TIMRGB> ReadPalette(const TFile& f, const TBlock& b) {
  int64_t next = 0;
  TIOBufferCursor chunk = f.FirstChunk(b, next);
  const int64_t count = chunk.U32LE();
  TIOBufferCursor entries(f.Data.data(), b.End);
  entries.Seek(next);
  if (count > entries.Remaining() / 4) FailRead(kIOTagTruncated);
  std::vector<TIMRGB> out;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* e = entries.Take(4);
    if (i < 256) out.push_back(TIMRGB{e[0], e[1], e[2]});
  }
  return out;
}

void AddChannel(TBitmapPart& part, const TChannelData& c, bool composite) {
  const uint16_t colorDib = composite ? kDibComposite : kDibImage;
  const uint16_t maskDib = composite ? kDibCompositeTransMask : kDibTransMask;
  if (c.Dib == colorDib && c.Type <= kChannelBlue) {
    if (!part.HasColor[c.Type]) {
      part.Color[c.Type] = c;
      part.HasColor[c.Type] = true;
      part.ChannelBytes += c.Length;
    }
  } else if (c.Dib == maskDib && c.Type == kChannelComposite && !part.HasMask) {
    part.Mask = c;
    part.HasMask = true;
    part.ChannelBytes += c.Length;
  }
}

// One layer block: the information chunk (name, type, rectangles, opacity,
// visibility), in version 4 and later a bitmap chunk, then channel blocks.
// Non-raster layers are left out.
void ReadLayer(const TFile& f, const TBlock& b, TImage& image) {
  int64_t next = 0;
  TIOBufferCursor info = f.FirstChunk(b, next);
  if (f.Major == 3) {
    info.Skip(256);
  } else {
    info.Skip(info.U16LE());
  }
  const uint8_t type = info.U8();
  const int64_t left = info.I32(), top = info.I32();
  info.Skip(8);  // right and bottom: the saved rectangle gives the size
  const int64_t savedLeft = info.I32(), savedTop = info.I32(), savedRight = info.I32(), savedBottom = info.I32();
  TBitmapPart part;
  part.Opacity = info.U8();
  info.U8();  // blending mode: every mode is laid on as normal
  part.Visible = info.U8() != 0;
  if (!IsRasterLayer(f.Major, type)) return;
  // Only the saved rectangle, given inside the layer's rectangle, is stored.
  part.Left = left + savedLeft;
  part.Top = top + savedTop;
  part.Width = savedRight - savedLeft;
  part.Height = savedBottom - savedTop;
  part.Depth = image.Depth;
  part.Compression = image.Compression;
  if (f.Major >= 4) {
    // Newer files put an extension block before the bitmap chunk.
    TIOBufferCursor peek(f.Data.data(), b.End);
    peek.Seek(next);
    if (peek.Remaining() >= 4 && std::memcmp(peek.Here(), kBlockMagic, 4) == 0) {
      peek.Skip(6);
      peek.Skip(peek.U32LE());
      next = peek.Position();
    }
    f.Chunk(next, b.End, 0, next);  // bitmap and channel counts
  }
  for (const TBlock& sub : f.Blocks(next, b.End))
    if (sub.Id == kChannelBlock) AddChannel(part, f.ReadChannel(sub), false);
  image.Layers.push_back(std::move(part));
}

// The composite image bank: attribute blocks each followed by the image
// (or a thumbnail, or JPEG data) they describe. The first full composite
// is kept.
void ReadCompositeBank(const TFile& f, const TBlock& b, TImage& image) {
  int64_t next = 0;
  f.FirstChunk(b, next);
  bool haveAttributes = false;
  TBitmapPart part;
  uint16_t kind = 1;
  for (const TBlock& sub : f.Blocks(next, b.End)) {
    if (image.HasComposite) return;
    if (sub.Id == kCompositeAttributesBlock) {
      int64_t after = 0;
      TIOBufferCursor a = f.FirstChunk(sub, after);
      part = TBitmapPart{};
      part.Width = a.I32();
      part.Height = a.I32();
      part.Depth = a.U16LE();
      part.Compression = a.U16LE();
      a.U16LE();  // planes
      a.U32LE();  // colours
      kind = a.U16LE();
      haveAttributes = true;
    } else if (sub.Id == kCompositeImageBlock && haveAttributes) {
      haveAttributes = false;
      if (kind != kCompositeIsImage) continue;
      int64_t after = 0;
      f.FirstChunk(sub, after);  // bitmap and channel counts
      for (const TBlock& c : f.Blocks(after, sub.End)) {
        if (c.Id == kColorBlock) part.Palette = ReadPalette(f, c);
        if (c.Id == kChannelBlock) AddChannel(part, f.ReadChannel(c), true);
      }
      image.Composite = std::move(part);
      image.HasComposite = true;
    }
  }
}

void ReadAttributes(const TFile& f, const TBlock& b, TImage& image) {
  int64_t next = 0;
  TIOBufferCursor a = f.FirstChunk(b, next);
  image.Width = a.I32();
  image.Height = a.I32();
  image.Resolution = a.F64();
  image.Metric = a.U8();
  image.Compression = a.U16LE();
  image.Depth = a.U16LE();
  a.U16LE();  // planes
  a.U32LE();  // colours
  image.Greyscale = a.U8() != 0;
}

// The file's image as blocks tell it.
TImage ReadStructure(const TFile& f) {
  TImage image;
  bool haveAttributes = false;
  for (const TBlock& b : f.Blocks(kFileHeaderSize, static_cast<int64_t>(f.Data.size()))) {
    if (!haveAttributes) {
      // The general image attributes come first; everything else depends on them.
      if (b.Id != kImageBlock) FailRead("bad-header");
      ReadAttributes(f, b, image);
      haveAttributes = true;
      if (!KnownDepth(image.Depth, image.Greyscale)) FailRead("bad-depth");
      if (image.Compression > kCompLz77) FailRead("bad-compression");
      continue;
    }
    switch (b.Id) {
      case kColorBlock: image.Palette = ReadPalette(f, b); break;
      case kLayerStartBlock:
        for (const TBlock& layer : f.Blocks(b.Start, b.End))
          if (layer.Id == kLayerBlock) ReadLayer(f, layer, image);
        break;
      case kCompositeBankBlock: ReadCompositeBank(f, b, image); break;
      default: break;
    }
  }
  if (!haveAttributes) FailRead("bad-header");
  return image;
}

bool HasColorData(const TBitmapPart& part) {
  if (IsRgbDepth(part.Depth)) return part.HasColor[1] && part.HasColor[2] && part.HasColor[3];
  return part.HasColor[0];
}

// The stored composite serves when it covers the canvas with colour data in
// a depth and compression this reader knows.
bool UsableComposite(const TImage& image) {
  const TBitmapPart& c = image.Composite;
  if (!image.HasComposite || c.Width != image.Width || c.Height != image.Height) return false;
  if (c.Compression > kCompLz77) return false;
  if (!KnownDepth(c.Depth, image.Greyscale)) return false;
  return HasColorData(c);
}

// A palette of 2^depth entries (256 at most): the file's, then gray for the
// rest (a gray image may come without palette).
std::vector<TIMRGB> FullPalette(const std::vector<TIMRGB>& given, int32_t depth) {
  const int32_t n = depth >= 8 ? 256 : 1 << depth;
  std::vector<TIMRGB> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
    out[static_cast<size_t>(i)] = TIMRGB{v, v, v};
  }
  std::copy_n(given.begin(), std::min(given.size(), out.size()), out.begin());
  return out;
}

// The canvas as blue, green, red, alpha per pixel.
struct TPaintCanvas {
  int64_t Width, Height;
  std::vector<uint8_t> Pixels;
};

// Lays one decoded bitmap over the canvas: normal blending with the pixel's
// alpha times the part's opacity. Pixels outside the canvas are cut off.
void LayOver(TPaintCanvas& canvas, const TBitmapPart& part, const std::vector<TIMRGB>& palette,
             const std::array<std::vector<uint8_t>, 4>& planes, const std::vector<uint8_t>& mask,
             const ProgressRecord& Progress) {
  const int64_t x0 = std::max<int64_t>(0, part.Left), x1 = std::min(canvas.Width, part.Left + part.Width);
  const int64_t y0 = std::max<int64_t>(0, part.Top), y1 = std::min(canvas.Height, part.Top + part.Height);
  for (int64_t y = y0; y < y1; ++y) {
    CheckAborting(Progress);
    for (int64_t x = x0; x < x1; ++x) {
      const size_t at = static_cast<size_t>((y - part.Top) * part.Width + (x - part.Left));
      TIMRGB c;
      if (IsRgbDepth(part.Depth))
        c = TIMRGB{planes[3][at], planes[2][at], planes[1][at]};
      else
        c = palette[planes[0][at]];
      const int32_t a = (mask.empty() ? 255 : mask[at]) * part.Opacity;  // 0 .. 255 * 255
      uint8_t* d = canvas.Pixels.data() + 4 * static_cast<size_t>(y * canvas.Width + x);
      const int32_t da = d[3] * (255 * 255 - a) / 255;  // what shows through, 0 .. 255 * 255
      const int32_t outA = a + da;
      if (outA == 0) {
        // Fully clear: the colour is kept for whoever ignores alpha.
        d[0] = c.Blue;
        d[1] = c.Green;
        d[2] = c.Red;
        continue;
      }
      auto mix = [&](uint8_t src, uint8_t dst) {
        return static_cast<uint8_t>((int64_t{src} * a + int64_t{dst} * da + outA / 2) / outA);
      };
      d[0] = mix(c.Blue, d[0]);
      d[1] = mix(c.Green, d[1]);
      d[2] = mix(c.Red, d[2]);
      d[3] = static_cast<uint8_t>((outA + 127) / 255);
    }
  }
}

// Decodes the part's planes (checked against the pixel budget and the bytes
// there) and lays them over the canvas.
void Paint(TPaintCanvas& canvas, const TBitmapPart& part, const TImage& image, const ProgressRecord& Progress) {
  if (!part.Visible || part.Opacity == 0 || !HasColorData(part)) return;
  if (part.Width <= 0 || part.Height <= 0) return;
  if (part.Left >= canvas.Width || part.Top >= canvas.Height || part.Left + part.Width <= 0 ||
      part.Top + part.Height <= 0)
    return;
  const int64_t pixels = CheckImageHeader(part.Width, part.Height, part.Depth, part.ChannelBytes,
                                          TIOImageLimits{0, 0, kChannelMaxRatio});
  codec_detail::CheckCodecPixelBudget(pixels);
  const int32_t sampleBits = SampleBits(part.Depth);
  std::array<std::vector<uint8_t>, 4> planes;
  for (int32_t i = 0; i < 4; ++i)
    if (part.HasColor[static_cast<size_t>(i)] && IsRgbDepth(part.Depth) == (i > 0))
      planes[static_cast<size_t>(i)] = DecodeChannel(part.Color[static_cast<size_t>(i)], part.Compression, part.Width,
                                                     part.Height, sampleBits, Progress);
  std::vector<uint8_t> mask;
  // The transparency mask has the colour channels' sample size.
  if (part.HasMask)
    mask = DecodeChannel(part.Mask, part.Compression, part.Width, part.Height, std::max(8, sampleBits), Progress);
  // Gray images show their samples as they are, whatever palette they carry.
  const bool gray = image.Greyscale && part.Depth >= 8;
  const std::vector<TIMRGB> palette =
      FullPalette(gray ? std::vector<TIMRGB>{} : part.Palette.empty() ? image.Palette : part.Palette, part.Depth);
  LayOver(canvas, part, palette, planes, mask, Progress);
}

void SetParams(const TImage& image, TIOParamsVals& Params) {
  Params.Width = static_cast<int32_t>(image.Width);
  Params.Height = static_cast<int32_t>(image.Height);
  Params.BitsPerSample = SampleBits(image.Depth);
  Params.SamplesPerPixel = IsRgbDepth(image.Depth) ? 3 : 1;
  Params.FreePalette();
  if (image.Depth <= 8 && !image.Greyscale && !image.Palette.empty())
    Params.SetPalette(image.Palette.data(), static_cast<int32_t>(image.Palette.size()));
  long double dpi = image.Resolution;
  if (image.Metric == kMetricCm) dpi *= 2.54L;
  if (image.Metric != kMetricInch && image.Metric != kMetricCm) dpi = 0;
  // A resolution that is no number or out of any sensible range is not kept.
  const bool usable = std::isfinite(static_cast<double>(dpi)) && dpi >= 1 && dpi <= 100000;
  Params.SetDpiX(usable ? static_cast<int32_t>(Round(dpi)) : DefaultDpiX);
  Params.SetDpiY(usable ? static_cast<int32_t>(Round(dpi)) : DefaultDpiY);
}

}  // namespace pspread_detail

using namespace pspread_detail;

bool IsPspStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  char head[kSignatureLength];
  const bool got = Stream.Read(head, kSignatureLength) == kSignatureLength;
  Stream.SetPosition(start);
  return got && std::memcmp(head, kSignature, kSignatureLength) == 0;
}

void ReadPsp(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly,
             std::unique_ptr<TIMMask>& AlphaMask) {
  GuardReader(Progress, [&] {
    std::vector<uint8_t> data;
    {
      TIOStreamCursor whole(Stream);
      CheckWholeFileBytes(whole.Size(), "Paint Shop Pro");
      data = whole.ReadBytes(whole.Size());
    }
    TIOBufferCursor head(data);
    if (head.ReadString(kSignatureLength) != std::string(kSignature, kSignatureLength)) FailRead("bad-magic");
    head.Seek(32);
    TFile file{data};
    file.Major = head.U16LE();
    head.U16LE();  // minor version
    if (file.Major < 3) FailRead("bad-version");

    const TImage image = ReadStructure(file);
    // Channels of the best compression give about 1040 pixels per byte; a
    // canvas far beyond what the file could fill is damage.
    const int64_t pixels = CheckImageHeader(image.Width, image.Height, 24, static_cast<int64_t>(data.size()),
                                            TIOImageLimits{0, 0, kChannelMaxRatio});
    codec_detail::CheckCodecPixelBudget(pixels);
    SetParams(image, Params);
    if (ParamsOnly) return;

    TPaintCanvas canvas{image.Width, image.Height, {}};
    canvas.Pixels = ZeroBuffer(CheckedMul(pixels, 4));
    // Where nothing is painted the canvas is clear white.
    for (size_t i = 0; i < canvas.Pixels.size(); i += 4) std::memset(&canvas.Pixels[i], 255, 3);
    ProgressStart(Progress, 2);
    if (UsableComposite(image)) {
      Paint(canvas, image.Composite, image, Progress);
    } else {
      bool any = false;
      for (const TBitmapPart& layer : image.Layers) {
        Paint(canvas, layer, image, Progress);
        any = any || HasColorData(layer);
      }
      if (!any) FailRead("no-raster");
    }
    ProgressAdvance(Progress);

    const int32_t w = static_cast<int32_t>(image.Width), h = static_cast<int32_t>(image.Height);
    if (!Bitmap.AllocateImage(w, h, im24RGB)) FailRead(kIOTagAlloc);
    bool clear = false;
    for (size_t i = 3; i < canvas.Pixels.size(); i += 4) clear = clear || canvas.Pixels[i] != 255;
    if (clear) {
      if (!AlphaMask) AlphaMask = std::make_unique<TIMMask>();
      AlphaMask->AllocateMask(w, h, 8);
      AlphaMask->AllSet = false;
    } else {
      AlphaMask.reset();
    }
    for (int32_t y = 0; y < h; ++y) {
      CheckAborting(Progress);
      const uint8_t* src = canvas.Pixels.data() + 4 * static_cast<size_t>(y) * static_cast<size_t>(w);
      uint8_t* row = Bitmap.RowPointer(y);
      for (int32_t x = 0; x < w; ++x) std::memcpy(row + 3 * x, src + 4 * x, 3);
      if (clear) {
        uint8_t* a = AlphaMask->RowPointer(y);
        for (int32_t x = 0; x < w; ++x) a[x] = src[4 * x + 3];
      }
    }
    if (clear) AlphaMask->RecalcBounds();
    ProgressAdvance(Progress);
  });
}

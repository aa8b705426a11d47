// PSD writing: header, palette, resources, layer records with their
// channels, and the merged image, all PackBits-compressed.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "imaging/io/common/imencode.h"
#include "imaging/io/common/iocmykprofile.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/psd/psdformat.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/transform/imresample.h"

using namespace psdformat;

namespace psdwrite_detail {

// The file is assembled in memory; numbers big-endian, lengths patched.
struct TOut {
  std::vector<uint8_t> B;
  void U8(uint32_t v) { B.push_back(uint8_t(v)); }
  void U16(uint32_t v) { U8(v >> 8), U8(v); }
  void U32(uint32_t v) { U16(v >> 16), U16(v); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    B.insert(B.end(), b, b + n);
  }
  size_t Mark() {  // a 32-bit length to patch
    U32(0);
    return B.size();
  }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) B[at - 4 + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  }
  void Close(size_t mark) { Patch32(mark, uint32_t(B.size() - mark)); }
  void Patch16(size_t at, uint32_t v) {
    B[at] = uint8_t(v >> 8);
    B[at + 1] = uint8_t(v);
  }
};

int32_t ModeOf(TIMPixelFormatKind f) {
  switch (f) {
    case im1g: return kModeBitmap;
    case im8p: return kModeIndexed;
    case im8g:
    case im16gray: return kModeGray;
    case im24RGB:
    case imRGB48:
    case im32RGBX: return kModeRGB;
    case imCMYK: return kModeCMYK;
    case imCIELab: return kModeLab;
    default: return -1;
  }
}

// The format a bitmap is written in for the file's mode and depth.
TIMPixelFormatKind FileFormat(int32_t mode, int32_t depth) {
  switch (mode) {
    case kModeBitmap: return im1g;
    case kModeGray: return depth == 16 ? im16gray : im8g;
    case kModeIndexed: return im8p;
    case kModeRGB: return depth == 16 ? imRGB48 : im24RGB;
    case kModeCMYK: return imCMYK;
    default: return imCIELab;
  }
}

struct TWriter {
  TOut& Out;
  int32_t Mode, Depth, Channels;
  TIMPixelFormatKind Format;

  // One channel plane of `b` into `plane` (row bytes each row).
  std::vector<uint8_t> PlaneRow(TIMBitmap& b, int32_t c, int32_t y) const {
    const int32_t w = b.Width();
    const uint8_t* row = b.RowPointer(y);
    std::vector<uint8_t> out(size_t((int64_t(w) * Depth + 7) / 8));
    if (c < 0) {  // alpha
      const uint8_t* a = b.GetAlphaBitmap()->RowPointer(y);
      for (int32_t x = 0; x < w; ++x)
        if (Depth == 16) {
          out[size_t(2 * x)] = out[size_t(2 * x + 1)] = a[x];
        } else if (Depth == 8) {
          out[size_t(x)] = a[x];
        }
      return out;
    }
    switch (Format) {
      case im1g:
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(~row[i]);
        break;
      case im8g:
      case im8p:
        std::memcpy(out.data(), row, out.size());
        break;
      case im24RGB:
        for (int32_t x = 0; x < w; ++x) out[size_t(x)] = row[3 * x + (2 - c)];
        break;
      case imCMYK:
        for (int32_t x = 0; x < w; ++x) out[size_t(x)] = row[4 * x + c];
        break;
      case imCIELab:
        for (int32_t x = 0; x < w; ++x) out[size_t(x)] = uint8_t(row[3 * x + c] + (c == 0 ? 0 : 128));
        break;
      case im16gray:
      case imRGB48: {
        const int32_t n = Format == im16gray ? 1 : 3;
        for (int32_t x = 0; x < w; ++x) {
          uint16_t v;
          std::memcpy(&v, row + 2 * (n * x + c), 2);
          out[size_t(2 * x)] = uint8_t(v >> 8);
          out[size_t(2 * x + 1)] = uint8_t(v);
        }
        break;
      }
      default:
        break;
    }
    return out;
  }

  // Compression word, row table and packed rows of the listed channels
  // (one block for the merged image, one per channel for layers).
  // The planes `ids` of b, PackBits compressed behind one row table.
  // With `afterPlane` it is told the index of each plane written.
  void Planes(TIMBitmap& b, const std::vector<int32_t>& ids,
              const std::function<void(size_t)>& afterPlane = nullptr) {
    const int32_t h = b.Height();
    Out.U16(1);
    const size_t table = Out.B.size();
    for (size_t i = 0; i < ids.size() * size_t(h); ++i) Out.U16(0);
    size_t entry = table;
    for (size_t k = 0; k < ids.size(); ++k) {
      for (int32_t y = 0; y < h; ++y) {
        const std::vector<uint8_t> row = PlaneRow(b, ids[k], y);
        const std::vector<uint8_t> packed = PsdPackBits(row.data(), int64_t(row.size()));
        Out.Patch16(entry, uint32_t(packed.size()));
        entry += 2;
        Out.Bytes(packed.data(), packed.size());
      }
      if (afterPlane) afterPlane(k);
    }
  }

  void MaskPlane(TIMBitmap& m) {
    TWriter gray{Out, kModeGray, 8, 1, im8g};
    gray.Planes(m, {0});
  }
};

void Resource(TOut& out, int32_t id, const void* data, size_t size) {
  if (out.B.size() % 2) out.U8(0);
  out.Bytes("8BIM", 4);
  out.U16(uint32_t(id));
  out.U16(0);  // empty name
  out.U32(uint32_t(size));
  out.Bytes(data, size);
  if (size % 2) out.U8(0);
}

// Alpha planes are written at 8 and 16 bits only.
inline bool Depth8or16(int32_t depth) { return depth == 8 || depth == 16; }

// Copies made for the file live as long as the writing.
using TOwned = std::vector<std::unique_ptr<TIMBitmap>>;

TIMBitmap* Keep(TOwned& owned, std::unique_ptr<TIMBitmap> b) {
  owned.push_back(std::move(b));
  return owned.back().get();
}

// A layer's bitmap as the file takes it: at the layer's shown size (nearest
// pixel, or the layer's own filter when it asks for one) and in `format`.
// The caller's bitmap is never changed: resampling greys the transparent
// pixels of its source, so it works on a copy.
TIMBitmap* FileBitmap(const TPsdLayer& layer, TIMPixelFormatKind format, TOwned& owned) {
  TIMBitmap* b = layer.Bitmap.get();
  const int64_t w = layer.GetWidth(), h = layer.GetHeight();
  if (w <= 0 || h <= 0) FailRead("bad-layer-size");
  if (w > kPsdMaxSide || h > kPsdMaxSide) FailRead(kIOTagFormatLimit);
  if (w != b->Width() || h != b->Height()) {
    if (w * h > kIOPixelBudget) FailRead(kIOTagBudget);
    auto source = std::make_unique<TIMBitmap>();
    source->AssignFrom(*b);
    auto scaled = std::make_unique<TIMBitmap>();
    if (!scaled->AllocateImage(int32_t(w), int32_t(h), source->CurrentPixelFormat())) FailRead(kIOTagAlloc);
    ResampleBitmap(*source, *scaled, layer.UseScaleFilter ? layer.ScaleFilter : rfNone);
    b = Keep(owned, std::move(scaled));
  }
  if (b->CurrentPixelFormat() != format) {
    // A resampled bitmap is already a copy of our own.
    if (b == layer.Bitmap.get()) {
      auto copy = std::make_unique<TIMBitmap>();
      copy->AssignFrom(*b);
      b = Keep(owned, std::move(copy));
    }
    b->ChangePixelFormat(format);
  }
  return b;
}

// The thumbnail resource: a 28-byte header (format 1 = JPEG RGB, width,
// height, row bytes, decoded size, JPEG size, 24 bits per pixel, 1 plane)
// and the thumbnail as JPEG.
std::vector<uint8_t> ThumbnailResource(TIMBitmap& thumbnail) {
  TIMBitmap rgb;
  rgb.AssignFrom(thumbnail);
  if (rgb.CurrentPixelFormat() != im24RGB) rgb.ChangePixelFormat(im24RGB);
  TMemoryStream jpeg;
  TIOParamsVals fresh;
  std::atomic<uint8_t> abort{0};
  ProgressRecord quiet;
  quiet.Aborting = &abort;
  WriteJpegStream(jpeg, rgb, fresh, quiet);
  if (abort != 0) FailRead("thumbnail-failed");
  const uint32_t w = uint32_t(rgb.Width()), h = uint32_t(rgb.Height());
  TOut r;
  r.U32(1);
  r.U32(w);
  r.U32(h);
  r.U32(w * 3);
  r.U32(w * h * 3);
  r.U32(uint32_t(jpeg.GetSize()));
  r.U16(24);
  r.U16(1);
  r.Bytes(jpeg.Memory(), size_t(jpeg.GetSize()));
  return std::move(r.B);
}

// The file header and the colour mode data (the palette of an indexed
// image, three planes of 256 entries).
void WriteHeaderAndColorMode(TOut& out, TIMBitmap& merged, int32_t mode, int32_t depth, int32_t channels) {
  out.Bytes("8BPS", 4);
  out.U16(1);
  for (int i = 0; i < 6; ++i) out.U8(0);
  out.U16(uint32_t(channels));
  out.U32(uint32_t(merged.Height()));
  out.U32(uint32_t(merged.Width()));
  out.U16(uint32_t(depth));
  out.U16(uint32_t(mode));
  if (mode == kModeIndexed) {
    out.U32(768);
    for (int part = 0; part < 3; ++part)
      for (int i = 0; i < 256; ++i) {
        TIMRGB c{};
        merged.GetPaletteEntry(i, c);
        out.U8(part == 0 ? c.Red : part == 1 ? c.Green : c.Blue);
      }
  } else {
    out.U32(0);
  }
}

// Resolution, the transparent index, IPTC, ICC profile, thumbnail and XMP,
// the section padded to an even length.
void WriteResources(TOut& out, TIOParamsVals& Params, int32_t mode) {
  const size_t resources = out.Mark();
  {
    TOut r;
    r.U32(uint32_t(Params.DpiX) << 16), r.U16(1), r.U16(1);
    r.U32(uint32_t(Params.DpiY) << 16), r.U16(1), r.U16(1);
    Resource(out, kResResolution, r.B.data(), r.B.size());
  }
  if (mode == kModeIndexed) {
    const uint8_t index[2] = {0, 255};
    Resource(out, kResTransparentIndex, index, 2);
  }
  const std::vector<uint8_t> iptc = Params.IptcRecords.BuildBlock(false);
  if (!iptc.empty()) Resource(out, kResIptc, iptc.data(), iptc.size());
  // CMYK channels go out as the picture holds them: the profile their ink
  // values are in travels with them.
  const TIMICC* profile = mode == kModeCMYK ? CmykProfileToEmbed(Params, true) : Params.InputICCProfile.get();
  if (profile != nullptr && profile->RawLength() > 0)
    Resource(out, kResIcc, profile->RawData(), size_t(profile->RawLength()));
  if (Params.ExifThumbnail && !Params.ExifThumbnail->IsEmpty()) {
    const std::vector<uint8_t> thumb = ThumbnailResource(*Params.ExifThumbnail);
    Resource(out, kResThumbnail, thumb.data(), thumb.size());
  }
  if (!Params.XmpPacket.empty()) {
    std::string x = Params.XmpPacket;
    x.push_back('\0');
    Resource(out, kResXmp, x.data(), x.size());
  }
  if (out.B.size() % 2) out.U8(0);
  out.Close(resources);
}

// One layer as written: its bitmap in the file's format, and the mask
// layer behind it with its bitmap.
struct TLayerEntry {
  TIMBitmap* Bitmap;
  const TPsdLayer* Layer;
  TIMBitmap* Mask;
  const TPsdLayer* MaskLayer;
};

// Every non-mask layer in the file's format at its shown size; without
// layers the merged image stands for the one layer.
std::vector<TLayerEntry> LayerEntries(const TPsdLayerList* Layers, TIMBitmap* merged, TIMPixelFormatKind format,
                                      TOwned& owned, const TPsdLayer& standIn) {
  std::vector<TLayerEntry> entries;
  if (Layers == nullptr || Layers->empty()) {
    entries.push_back({merged, &standIn, nullptr, nullptr});
    return entries;
  }
  for (size_t i = 0; i < Layers->size(); ++i) {
    const TPsdLayer& l = (*Layers)[i];
    if (l.MaskLayer || l.Bitmap->IsEmpty()) continue;
    TLayerEntry e{FileBitmap(l, format, owned), &l, nullptr, nullptr};
    if (i + 1 < Layers->size() && (*Layers)[i + 1].MaskLayer && !(*Layers)[i + 1].Bitmap->IsEmpty()) {
      e.MaskLayer = &(*Layers)[i + 1];
      e.Mask = FileBitmap(*e.MaskLayer, im8g, owned);
    }
    entries.push_back(e);
  }
  return entries;
}

// The channel ids of a layer's colour data: transparency (-1) first when
// it has one, then the colour channels.
std::vector<int32_t> LayerChannelIds(const TLayerEntry& e, int32_t channels, int32_t depth) {
  std::vector<int32_t> ids;
  if (e.Bitmap->HasAlphaBitmap() && Depth8or16(depth)) ids.push_back(-1);
  for (int32_t c = 0; c < channels; ++c) ids.push_back(c);
  return ids;
}

// One layer record: bounds, channel list (each length left to be patched
// once the channel is written; its place goes into `lengths`), blend mode,
// opacity, visibility, the mask's bounds and the padded name.
void WriteLayerRecord(TOut& out, const TLayerEntry& e, int32_t channels, int32_t depth, std::vector<size_t>& lengths) {
  out.U32(uint32_t(e.Layer->OffsetY));
  out.U32(uint32_t(e.Layer->OffsetX));
  out.U32(uint32_t(e.Layer->OffsetY + e.Bitmap->Height()));
  out.U32(uint32_t(e.Layer->OffsetX + e.Bitmap->Width()));
  std::vector<int32_t> ids = LayerChannelIds(e, channels, depth);
  if (e.Mask) ids.push_back(-2);
  out.U16(uint32_t(ids.size()));
  for (int32_t id : ids) {
    out.U16(uint32_t(uint16_t(int16_t(id))));
    lengths.push_back(out.Mark());
  }
  out.Bytes("8BIMnorm", 8);
  out.U8(uint32_t(std::clamp(e.Layer->Opacity, 0, 255)));
  out.U8(0);
  out.U8(e.Layer->Visible ? 0 : 2);
  out.U8(0);
  const size_t extra = out.Mark();
  if (e.Mask) {
    out.U32(20);
    out.U32(uint32_t(e.MaskLayer->OffsetY));
    out.U32(uint32_t(e.MaskLayer->OffsetX));
    out.U32(uint32_t(e.MaskLayer->OffsetY + e.Mask->Height()));
    out.U32(uint32_t(e.MaskLayer->OffsetX + e.Mask->Width()));
    out.U32(0);
  } else {
    out.U32(0);
  }
  out.U32(0);  // blending ranges
  const std::string name = e.Layer->Name.substr(0, 255);
  out.U8(uint32_t(name.size()));
  out.Bytes(name.data(), name.size());
  while ((out.B.size() - extra) % 4) out.U8(1);
  out.Close(extra);
}

// One layer's channel data, each channel's length patched into its record.
void WriteLayerChannels(TOut& out, TWriter& wr, const TLayerEntry& e, int32_t channels, int32_t depth,
                        const std::vector<size_t>& lengths) {
  size_t n = 0;
  for (int32_t id : LayerChannelIds(e, channels, depth)) {
    const size_t start = out.B.size();
    wr.Planes(*e.Bitmap, {id});
    out.Patch32(lengths[n++], uint32_t(out.B.size() - start));
  }
  if (e.Mask) {
    const size_t start = out.B.size();
    wr.MaskPlane(*e.Mask);
    out.Patch32(lengths[n++], uint32_t(out.B.size() - start));
  }
}

// The layer and mask section: the records, then every layer's channels.
void WriteLayerSection(TOut& out, TWriter& wr, const std::vector<TLayerEntry>& entries, int32_t channels,
                       int32_t depth, bool mergedAlpha, ProgressRecord& Progress) {
  const size_t section = out.Mark();
  const size_t info = out.Mark();
  // A negative count says the merged image's first extra channel is its
  // transparency (readers leave that channel out of the composite otherwise).
  const auto layerCount = int16_t(entries.size());
  out.U16(uint32_t(uint16_t(mergedAlpha ? int16_t(-layerCount) : layerCount)));
  std::vector<std::vector<size_t>> lengths(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) WriteLayerRecord(out, entries[k], channels, depth, lengths[k]);
  for (size_t k = 0; k < entries.size(); ++k) {
    WriteLayerChannels(out, wr, entries[k], channels, depth, lengths[k]);
    if (Progress.OnProgress)
      Progress.OnProgress(Progress.Sender, int32_t(k * 100 / std::max<size_t>(entries.size(), 1)));
  }
  if ((out.B.size() - info) % 2) out.U8(0);
  out.Close(info);
  out.U32(0);  // global layer mask info
  out.Close(section);
}

// The bytes to the stream in pieces a single write can take.
void WriteOut(TStream& Stream, const TOut& out) {
  uint8_t failed = 0;
  for (size_t at = 0; at < out.B.size() && failed == 0; at += size_t(1) << 30) {
    const size_t n = std::min(out.B.size() - at, size_t(1) << 30);
    WriteWithErrorFlag(Stream, failed, out.B.data() + at, int32_t(n));
  }
  if (failed != 0) FailRead("write-failed");
}

}  // namespace psdwrite_detail

std::vector<uint8_t> PsdPackBits(const uint8_t* Data, int64_t Length) {
  std::vector<uint8_t> out, literal;
  auto flush = [&] {
    if (literal.empty()) return;
    out.push_back(uint8_t(literal.size() - 1));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
  };
  int64_t i = 0;
  while (i < Length) {
    int64_t run = 1;
    while (i + run < Length && run < 128 && Data[i + run] == Data[i]) ++run;
    if (run >= 4) {
      flush();
      out.push_back(uint8_t(1 - run));
      out.push_back(Data[i]);
    } else {
      for (int64_t k = 0; k < run; ++k) {
        literal.push_back(Data[i]);
        if (literal.size() == 128) flush();
      }
    }
    i += run;
  }
  flush();
  return out;
}

void WritePsdStream(TStream& Stream, TIOParamsVals& Params, ProgressRecord& Progress, TIMBitmap& Bitmap,
                    const TPsdLayerList* Layers) {
  using namespace psdwrite_detail;
  GuardReader(Progress, [&] {
    TIMBitmap* merged = &Bitmap;
    std::unique_ptr<TIMBitmap> rgb;
    if (Bitmap.CurrentPixelFormat() == im32RGBX) {
      rgb = std::make_unique<TIMBitmap>();
      rgb->AssignFrom(Bitmap);
      rgb->ChangePixelFormat(im24RGB);
      merged = rgb.get();
    }
    const int32_t mode = ModeOf(merged->CurrentPixelFormat());
    if (mode < 0 || merged->IsEmpty()) FailRead("no-colour-mode");
    if (merged->Width() > kPsdMaxSide || merged->Height() > kPsdMaxSide) FailRead(kIOTagFormatLimit);
    const int32_t channels = merged->GetChannelCount();
    const int32_t depth = merged->GetBitsPerPixel() / channels;
    // The merged image carries the alpha channel behind the colour channels,
    // so programs that show only the composite see the transparency (an
    // indexed image keeps its transparent index instead).
    const bool mergedAlpha = merged->HasAlphaBitmap() && Depth8or16(depth) && mode != kModeIndexed;
    const int32_t mergedChannels = channels + (mergedAlpha ? 1 : 0);
    TOut out;
    TWriter wr{out, mode, depth, channels, FileFormat(mode, depth)};
    WriteHeaderAndColorMode(out, *merged, mode, depth, mergedChannels);
    WriteResources(out, Params, mode);
    TOwned owned;
    const TPsdLayer standIn;
    const std::vector<TLayerEntry> entries = LayerEntries(Layers, merged, wr.Format, owned, standIn);
    WriteLayerSection(out, wr, entries, channels, depth, mergedAlpha, Progress);
    // The merged image. A caller that hands layers over sees its progress
    // channel by channel; without layers the whole save is the merged image
    // and reports nothing of its own.
    std::vector<int32_t> all;
    for (int32_t c = 0; c < channels; ++c) all.push_back(c);
    if (mergedAlpha) all.push_back(-1);
    const bool report = Layers != nullptr && !Layers->empty() && Progress.OnProgress;
    wr.Planes(*merged, all, report ? std::function<void(size_t)>([&](size_t c) {
      Progress.OnProgress(Progress.Sender, int32_t(c * 100 / size_t(mergedChannels)));
    }) : nullptr);
    WriteOut(Stream, out);
  });
}

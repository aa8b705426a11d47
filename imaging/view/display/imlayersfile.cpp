// Reading the layers file into a checked staging copy.
#include "imaging/view/display/imlayersfile.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/view/display/imlayer.h"
#include "platform/codecs/inflate.h"

namespace {

// Bytes of a layer record of this version without its name and extra data.
int64_t RecordBytes(int32_t version) {
  int64_t n = 1 + 1 + 4 + 4 + 4 + 1 + 1 + 1 + 8 + 1 + 1 + 4 + 4 + 8;  // version 1 and 2, image position included
  if (version >= 3) n += 1 + 1 + 1 + 4 + 4 + 1;  // magnify source, filters, name length, extra size, mask
  if (version >= 4) n += 1;                      // selectable
  if (version >= 6) n += 1;                      // grey others
  return n;
}

// Reads little-endian fields one after another; Ok turns false at the first
// one the stream cannot give whole.
struct TFieldReader {
  TStream& S;
  bool Ok = true;
  bool Take(void* p, int64_t n) {
    if (Ok && S.Read(p, n) != n) Ok = false;
    return Ok;
  }
  template <class T>
  T Get() {
    T v{};
    if (!Take(&v, sizeof(v))) v = T{};
    return v;
  }
  int64_t Left() { return S.GetSize() - S.GetPosition(); }
};

struct TReadFailure {
  const char* Reason;
};

// The record fields of the file table, in order.
void ReadRecord(TFieldReader& r, int32_t version, const TIMLayersFileLimits& limits, TIMLayersFileLayer& l) {
  l.Visible = r.Get<uint8_t>();
  l.ShowFrame = r.Get<uint8_t>();
  l.Opacity = std::clamp(r.Get<int32_t>(), 0, 255);
  l.OffsetX = r.Get<int32_t>();
  l.OffsetY = r.Get<int32_t>();
  l.ClipToImage = r.Get<uint8_t>();
  l.Pinned = r.Get<uint8_t>();
  l.Magnify = r.Get<uint8_t>();
  l.Magnification = r.Get<double>();
  l.MagnifyShape = r.Get<uint8_t>();
  if (version >= 3) l.MagnifySource = r.Get<uint8_t>();
  l.BlendOperation = r.Get<uint8_t>();
  l.Width = r.Get<int32_t>();
  l.Height = r.Get<int32_t>();
  if (!r.Ok) throw TReadFailure{"record"};
  if (!WithinPixelBudget(l.Width, l.Height, limits.PixelBudget)) throw TReadFailure{"size"};
  if (version >= 3) {
    l.ScaleFilter = r.Get<uint8_t>();
    l.UseScaleFilter = r.Get<uint8_t>();
    const int32_t nameLength = r.Get<int32_t>();
    if (!r.Ok) throw TReadFailure{"record"};
    if (nameLength < 0 || nameLength > limits.MaxNameBytes || nameLength > r.Left()) throw TReadFailure{"name"};
    l.Name.resize(static_cast<size_t>(nameLength));
    r.Take(l.Name.data(), nameLength);
    const int32_t extraSize = r.Get<int32_t>();
    if (!r.Ok) throw TReadFailure{"record"};
    if (extraSize > limits.MaxExtraDataBytes || extraSize > r.Left()) throw TReadFailure{"extra"};
    if (extraSize > 0) {
      l.ExtraData.resize(static_cast<size_t>(extraSize));
      r.Take(l.ExtraData.data(), extraSize);
    }
    l.MaskLayer = r.Get<uint8_t>();
  }
  if (version >= 4) l.Selectable = r.Get<uint8_t>();
  if (version >= 6) l.GreyOthers = r.Get<uint8_t>();
  const uint32_t low = r.Get<uint32_t>();
  const uint32_t high = r.Get<uint32_t>();
  if (!r.Ok) throw TReadFailure{"record"};
  // Positions are kept below 4 GiB: the high half is always 0.
  if (high != 0 || static_cast<int64_t>(low) > r.S.GetSize()) throw TReadFailure{"position"};
  l.ImagePosition = low;
}

// Codec -1: an int32 N, then N bytes of zlib data inflating to a raw bitmap.
std::unique_ptr<TIMBitmap> ReadRawImage(TStream& s, const TIMLayersFileLimits& limits) {
  TFieldReader r{s};
  const int32_t n = r.Get<int32_t>();
  if (!r.Ok || n < 0 || n > r.Left()) throw TReadFailure{"data"};
  std::vector<uint8_t> packed(static_cast<size_t>(n));
  if (!r.Take(packed.data(), n)) throw TReadFailure{"data"};
  // The raw format holds at most 8 bytes a pixel (alpha included) besides a
  // header and a palette.
  TInflateOptions options;
  options.MaxOutput = limits.PixelBudget * 8 + 65536;
  std::vector<uint8_t> raw;
  if (InflateAll(packed.data(), n, raw, options) != TInflateStatus::StreamEnd) throw TReadFailure{"inflate"};
  auto image = std::make_unique<TIMBitmap>();
  if (!image->LoadRawImage(raw.data(), raw.size(), nullptr)) throw TReadFailure{"raw"};
  if (!WithinPixelBudget(image->Width(), image->Height(), limits.PixelBudget)) throw TReadFailure{"budget"};
  return image;
}

// Another codec: the I/O component reads a picture of that file kind. What
// it cannot read is no damage of the layers file: the layer keeps its bitmap.
std::unique_ptr<TIMBitmap> ReadCodecImage(TStream& s, int32_t codec, bool mask, TImagingIO& io,
                                          const TIMLayersFileLimits& limits) {
  auto image = std::make_unique<TIMBitmap>();
  try {
    io.AttachIMBitmap(image.get());
    io.SetNativePixelFormat(mask);
    io.AbortFlag.store(0);
    io.LoadStreamAs(s, codec);
  } catch (const std::exception&) {
    io.AttachIMBitmap(nullptr);
    return nullptr;
  }
  io.AttachIMBitmap(nullptr);
  if (image->IsEmpty() || !WithinPixelBudget(image->Width(), image->Height(), limits.PixelBudget)) return nullptr;
  return image;
}

}  // namespace

bool ReadLayersFile(TStream& Stream, TIMLayersFile& File, std::string& Error, const TIMLayersFileLimits& Limits) {
  File = TIMLayersFile{};
  Error.clear();
  try {
    TFieldReader r{Stream};
    char magic[13] = {};
    r.Take(magic, 13);
    if (!r.Ok || std::memcmp(magic, kLayersFileMagic, 13) != 0) throw TReadFailure{"magic"};
    File.Version = r.Get<int32_t>();
    File.Codec = r.Get<int32_t>();
    const int32_t count = r.Get<int32_t>();
    if (!r.Ok) throw TReadFailure{"header"};
    if (File.Version <= 0) throw TReadFailure{"version"};
    if (count < 0 || count > r.Left() / RecordBytes(File.Version)) throw TReadFailure{"count"};
    File.Layers.resize(static_cast<size_t>(count));
    std::unique_ptr<TImagingIO> io;
    for (TIMLayersFileLayer& layer : File.Layers) {
      ReadRecord(r, File.Version, Limits, layer);
      const int64_t next = Stream.GetPosition();
      Stream.SetPosition(layer.ImagePosition);
      if (File.Codec == kLayersCodecRaw) {
        layer.Image = ReadRawImage(Stream, Limits);
      } else {
        if (!io) io = std::make_unique<TImagingIO>();
        layer.Image = ReadCodecImage(Stream, File.Codec, layer.MaskLayer != 0, *io, Limits);
      }
      Stream.SetPosition(next);
    }
    return true;
  } catch (const TReadFailure& failure) {
    Error = failure.Reason;
  } catch (const std::bad_alloc&) {
    Error = "memory";
  } catch (const std::exception&) {
    Error = "stream";
  }
  File.Layers.clear();
  return false;
}

void ApplyLayersFileRecord(int32_t Version, const TIMLayersFileLayer& Record, TIMLayer& Layer) {
  Layer.Visible = Record.Visible;
  Layer.ShowFrame = Record.ShowFrame;
  Layer.Opacity = Record.Opacity;
  Layer.OffsetX = Record.OffsetX;
  Layer.OffsetY = Record.OffsetY;
  Layer.ClipToImage = Record.ClipToImage;
  Layer.Pinned = Record.Pinned;
  Layer.Magnify = Record.Magnify;
  Layer.Magnification = Record.Magnification;
  Layer.MagnifyShape = Record.MagnifyShape;
  Layer.BlendOperation = Record.BlendOperation;
  Layer.Width = Record.Width;
  Layer.Height = Record.Height;
  if (Version >= 3) {
    Layer.MagnifySource = Record.MagnifySource;
    Layer.ScaleFilter = static_cast<TResampleFilter>(Record.ScaleFilter);
    Layer.UseScaleFilter = Record.UseScaleFilter;
    Layer.Name = Record.Name;
    Layer.ExtraDataSize = static_cast<int32_t>(Record.ExtraData.size());
    Layer.ExtraData.reset();
    if (!Record.ExtraData.empty()) {
      Layer.ExtraData = std::make_unique<uint8_t[]>(Record.ExtraData.size());
      std::memcpy(Layer.ExtraData.get(), Record.ExtraData.data(), Record.ExtraData.size());
    }
    Layer.MaskLayer = Record.MaskLayer;
  }
  if (Version >= 4) Layer.Selectable = Record.Selectable;
  if (Version >= 6) Layer.GreyOthers = Record.GreyOthers;
  Layer.ClientRect = TRect{};
}

// Reading the layers file into a checked staging copy.
#include "imaging/view/display/imlayersfile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/imstreams.h"
#include "imaging/io/wrappers/ioformats.h"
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

// Codec -1: an int32 N, then N bytes of zlib data inflating to a raw bitmap
// of at most `budget` pixels.
std::unique_ptr<TIMBitmap> ReadRawImage(TStream& s, int64_t budget) {
  TFieldReader r{s};
  const int32_t n = r.Get<int32_t>();
  if (!r.Ok || n < 0 || n > r.Left()) throw TReadFailure{"data"};
  std::vector<uint8_t> packed(static_cast<size_t>(n));
  if (!r.Take(packed.data(), n)) throw TReadFailure{"data"};
  // The raw format holds at most 8 bytes a pixel (alpha included) besides a
  // header and a palette.
  TInflateOptions options;
  options.MaxOutput = budget * 8 + 65536;
  std::vector<uint8_t> raw;
  if (InflateAll(packed.data(), n, raw, options) != TInflateStatus::StreamEnd) throw TReadFailure{"inflate"};
  auto image = std::make_unique<TIMBitmap>();
  if (!image->LoadRawImage(raw.data(), raw.size(), nullptr)) throw TReadFailure{"raw"};
  if (!WithinPixelBudget(image->Width(), image->Height(), budget)) throw TReadFailure{"budget"};
  return image;
}

// Another codec: the I/O component reads a picture of that file kind. What
// it cannot read is no damage of the layers file: the layer keeps its
// bitmap. A picture that could not be made for want of memory or budget
// is a load that failed: that layer would silently stay empty.
std::unique_ptr<TIMBitmap> ReadCodecImage(TStream& s, int32_t codec, bool mask, TImagingIO& io, int64_t budget) {
  auto image = std::make_unique<TIMBitmap>();
  struct TDetach {
    TImagingIO& Io;
    ~TDetach() { Io.AttachIMBitmap(nullptr); }
  } detach{io};
  try {
    io.AttachIMBitmap(image.get());
    io.SetNativePixelFormat(mask);
    io.AbortFlag.store(0);
    io.LoadStreamAs(s, codec);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return nullptr;
  }
  if (io.AbortFlag.load() != 0) {
    const std::string& tag = LastIOErrorTag();
    if (tag == kIOTagAlloc) throw TReadFailure{"memory"};
    if (tag == kIOTagBudget) throw TReadFailure{"budget"};
  }
  if (image->IsEmpty()) return nullptr;
  if (!WithinPixelBudget(image->Width(), image->Height(), budget)) throw TReadFailure{"budget"};
  return image;
}

// Where each layer's picture may read: from its position up to the next
// position another layer's picture starts at, or the end of the file. So
// every byte of picture data is read for one layer only, and each reader's
// own test of its data against the size it decodes to holds for the file
// as a whole. Two pictures at one position would make the same bytes
// decode twice over (a few records could then cost gigabytes): such a file
// is refused.
std::vector<int64_t> PictureEnds(const std::vector<TIMLayersFileLayer>& layers, int64_t fileSize) {
  std::vector<int64_t> starts;
  starts.reserve(layers.size());
  for (const TIMLayersFileLayer& l : layers) starts.push_back(l.ImagePosition);
  std::sort(starts.begin(), starts.end());
  if (std::adjacent_find(starts.begin(), starts.end()) != starts.end()) throw TReadFailure{"shared"};
  std::vector<int64_t> ends;
  ends.reserve(layers.size());
  for (const TIMLayersFileLayer& l : layers) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), l.ImagePosition);
    ends.push_back(next == starts.end() ? fileSize : *next);
  }
  return ends;
}

// The pixels of the file's layers together, against the one budget.
void CountPixels(int64_t& pixels, int64_t width, int64_t height, int64_t budget) {
  if (!WithinPixelBudget(width, height, budget - pixels)) throw TReadFailure{"budget"};
  pixels += width * height;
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
    for (TIMLayersFileLayer& layer : File.Layers) ReadRecord(r, File.Version, Limits, layer);
    const std::vector<int64_t> ends = PictureEnds(File.Layers, Stream.GetSize());
    // All layers of the file share one pixel budget. Sizes their headers
    // state are counted before any picture is decoded, so a file whose
    // layers cannot all be made is refused before it takes their memory;
    // every decoded picture is counted again as it is.
    const TIOFormatRow* row = File.Codec == kLayersCodecRaw ? nullptr : FindFormatRow(File.Codec);
    int64_t stated = 0;
    for (size_t i = 0; row != nullptr && row->PictureSize != nullptr && i < File.Layers.size(); ++i) {
      TIMStreamWindow window(Stream, ends[i]);
      window.SetPosition(File.Layers[i].ImagePosition);
      TIOPictureSize size;
      bool known = false;
      try {
        known = row->PictureSize(window, size);
      } catch (const std::exception&) {
        known = false;
      }
      if (known) CountPixels(stated, size.Width, size.Height, Limits.PixelBudget);
    }
    int64_t pixels = 0;
    std::unique_ptr<TImagingIO> io;
    for (size_t i = 0; i < File.Layers.size(); ++i) {
      TIMLayersFileLayer& layer = File.Layers[i];
      TIMStreamWindow window(Stream, ends[i]);
      window.SetPosition(layer.ImagePosition);
      const int64_t left = Limits.PixelBudget - pixels;
      if (File.Codec == kLayersCodecRaw) {
        layer.Image = ReadRawImage(window, left);
      } else {
        if (!io) io = std::make_unique<TImagingIO>();
        layer.Image = ReadCodecImage(window, File.Codec, layer.MaskLayer != 0, *io, left);
      }
      if (layer.Image) CountPixels(pixels, layer.Image->Width(), layer.Image->Height(), Limits.PixelBudget);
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

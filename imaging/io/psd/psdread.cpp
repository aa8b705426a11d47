// PSD reading: header, colour mode data, image resources, layer records and
// their channel planes, and the merged image.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/ioblank.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/impackbits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/psd/psdformat.h"
#include "imaging/model/bitmap/imalphafill.h"
#include "imaging/model/colour/imicc.h"

using namespace psdformat;

namespace psdread_detail {

// The most bytes one byte of PackBits data yields (a 2-byte run of 128).
constexpr int64_t kPackBitsRatio = 64;

struct TReader {
  TIOParamsVals& Params;
  ProgressRecord& Progress;
  TPsdHeader Header;
  std::vector<TIMRGB> Palette;  // 256 entries or empty
  int32_t TransparentIndex = -1;
  bool ThumbnailLoaded = false;

  // The bitmap format the colour mode and depth decode into.
  TIMPixelFormatKind FormatFor() const {
    const int d = Header.Depth;
    switch (Header.Mode) {
      case kModeBitmap:
        return d == 1 ? im1g : imNoFormat;
      case kModeGray:
      case kModeDuotone:
        return d == 8 ? im8g : d == 16 ? im16gray : imNoFormat;
      case kModeIndexed:
        return d == 8 ? im8p : imNoFormat;
      case kModeRGB:
        return d == 8 ? im24RGB : d == 16 ? imRGB48 : imNoFormat;
      case kModeCMYK:
        return (d == 8 || d == 16) ? imCMYK : imNoFormat;
      case kModeLab:
        return (d == 8 || d == 16) ? imCIELab : imNoFormat;
      default:
        return imNoFormat;
    }
  }

  // Colour channels of the mode (the next id is the alpha channel).
  int32_t ColourChannels() const {
    switch (Header.Mode) {
      case kModeRGB:
      case kModeLab:
        return 3;
      case kModeCMYK:
        return 4;
      default:
        return 1;
    }
  }

  // Allocates `bitmap` (keeping it when size and format are unchanged) and
  // decodes one plane of `rows` into it. False when the mode and depth give
  // no format (the plane is not used). Raw planes must be in the data unless
  // the caller has checked them (`rawChecked`: the merged image, whose
  // missing end reads as zeros once the shortfall was found tolerable).
  bool ReadChannel(TIOCursor& cur, TIMBitmap& bitmap, int32_t width, int32_t height, int32_t channelId,
                   uint16_t compression, const uint16_t* rowCounts, bool asGrayPlane, bool rawChecked = false) {
    const TIMPixelFormatKind format = asGrayPlane ? im8g : FormatFor();
    if (format == imNoFormat || width <= 0 || height <= 0) return false;
    if (compression > 1) return false;
    if (compression == 1 || !rawChecked) {
      // A plane the data cannot hold is refused before its memory is asked for.
      const int64_t planeBytes = CheckedMul((int64_t(width) * (asGrayPlane ? 8 : Header.Depth) + 7) / 8, height);
      const int64_t ratio = compression == 0 ? 1 : kPackBitsRatio;
      if (planeBytes > CheckedMul(cur.Remaining(), ratio)) FailRead(compression == 0 ? kIOTagTruncated : kIOTagRatio);
    }
    if (bitmap.Width() != width || bitmap.Height() != height || bitmap.CurrentPixelFormat() != format) {
      AllocateBlankImage(bitmap, width, height, format);
      if (format == im8p) {
        for (int i = 0; i < 256; ++i)
          bitmap.SetPaletteEntry(i, Palette.empty() ? TIMRGB{uint8_t(i), uint8_t(i), uint8_t(i)} : Palette[size_t(i)]);
      }
    }
    const int32_t depth = asGrayPlane ? 8 : Header.Depth;
    const int64_t rowBytes = (int64_t(width) * depth + 7) / 8;
    std::vector<uint8_t> row = ZeroBuffer(rowBytes);
    // A PackBits row's bytes (a row count is 16 bits).
    std::vector<uint8_t> packed(compression == 1 ? 65535 : 0);
    const int32_t colour = asGrayPlane ? 1 : ColourChannels();
    const bool isAlpha = !asGrayPlane && (channelId == -1 || channelId == colour);
    if (!asGrayPlane && !isAlpha && (channelId < 0 || channelId >= colour)) return false;
    if (isAlpha && depth != 8 && depth != 16) return false;  // alpha planes are bytes or words
    TIMBitmap* alpha = isAlpha || (format == im8p && TransparentIndex >= 0) ? bitmap.GetAlphaBitmap() : nullptr;
    for (int32_t y = 0; y < height; ++y) {
      CheckAborting(Progress);
      if (compression == 0) {
        cur.ReadPadded(row.data(), rowBytes);
      } else {
        const int64_t count = rowCounts[y];
        cur.Read(packed.data(), count);
        UnpackBits(packed.data(), count, row.data(), rowBytes);
      }
      if (isAlpha) {
        uint8_t* dst = alpha->RowPointer(y);
        for (int32_t x = 0; x < width; ++x) dst[x] = depth == 16 ? row[size_t(2 * x)] : row[size_t(x)];
        continue;
      }
      uint8_t* dst = bitmap.RowPointer(y);
      PlaceRow(format, depth, channelId, row.data(), dst, width);
      if (format == im8p && alpha != nullptr) {
        uint8_t* a = alpha->RowPointer(y);
        for (int32_t x = 0; x < width; ++x) a[x] = dst[x] == TransparentIndex ? 0 : 255;
      }
    }
    return true;
  }

  static void PlaceRow(TIMPixelFormatKind format, int32_t depth, int32_t ch, const uint8_t* src, uint8_t* dst,
                       int32_t width) {
    const bool wide = depth == 16;
    switch (format) {
      case im1g:
        for (int64_t i = 0; i < (int64_t(width) + 7) / 8; ++i) dst[i] = uint8_t(~src[i]);
        break;
      case im8g:
      case im8p:
        std::memcpy(dst, src, size_t(width));
        break;
      case im16gray:
        for (int32_t x = 0; x < width; ++x) {
          const uint16_t v = uint16_t((src[2 * x] << 8) | src[2 * x + 1]);
          std::memcpy(dst + 2 * x, &v, 2);
        }
        break;
      case im24RGB:  // blue, green, red
        for (int32_t x = 0; x < width; ++x) dst[3 * x + (2 - ch)] = src[x];
        break;
      case imRGB48:  // words red, green, blue
        for (int32_t x = 0; x < width; ++x) {
          const uint16_t v = uint16_t((src[2 * x] << 8) | src[2 * x + 1]);
          std::memcpy(dst + 6 * x + 2 * ch, &v, 2);
        }
        break;
      case imCMYK:
        for (int32_t x = 0; x < width; ++x) dst[4 * x + ch] = wide ? src[2 * x] : src[x];
        break;
      case imCIELab:
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t v = wide ? src[2 * x] : src[x];
          dst[3 * x + ch] = ch == 0 ? v : uint8_t(int(v) - 128);
        }
        break;
      default:
        break;
    }
  }

  void ReadColourModeData(TIOCursor& cur) {
    const int64_t length = cur.U32BE();
    if (length != 768) {
      cur.Skip(length);
    } else {
      const std::vector<uint8_t> table = cur.ReadBytes(768);
      const uint8_t* p = table.data();
      Palette.resize(256);
      for (int i = 0; i < 256; ++i) Palette[size_t(i)] = TIMRGB{p[512 + i], p[256 + i], p[i]};
    }
  }

  void HandleResource(int32_t id, const uint8_t* p, int64_t size, TIMBitmap* bitmap, bool& loadLayers) {
    switch (id) {
      case kResResolution:
        if (size >= 16) {
          TIOBufferCursor r(p, size, false);
          const uint32_t h = r.U32();
          r.Skip(4);
          const uint32_t v = r.U32();
          Params.SetDpiX(int32_t(h >> 16));
          Params.SetDpiY(int32_t(v >> 16));
        }
        break;
      case kResIptc:
        Params.IptcRecords.ParseBlock(p, size);
        break;
      case kResThumbnail:
        if (size > 28) ReadThumbnail(p + 28, size - 28, bitmap, loadLayers);
        break;
      case kResIcc:
        Params.GetInputICCProfile().LoadFromBuffer(p, size);
        break;
      case kResTransparentIndex:
        if (size >= 2) TransparentIndex = (p[0] << 8) | p[1];
        break;
      case kResXmp:
        Params.XmpPacket.assign(reinterpret_cast<const char*>(p), size_t(size));
        break;
      default:
        break;
    }
  }

  void ReadThumbnail(const uint8_t* p, int64_t size, TIMBitmap* bitmap, bool& loadLayers) {
    TMemoryStream jpeg;
    jpeg.Write(p, size);
    jpeg.SetPosition(0);
    TIOParamsVals fresh;
    std::atomic<uint8_t> abort{0};
    ProgressRecord quiet;
    quiet.Aborting = &abort;
    TIMBitmap& thumb = Params.GetExifThumbnailBitmap();
    ReadJpegStream(jpeg, thumb, fresh, quiet, {.DiscardIccMarkers = true, .ReadIcc = true});
    if (abort != 0) {
      Params.ExifThumbnail.reset();
      return;
    }
    if (Params.GetExifThumbnail != 0 && bitmap != nullptr) {
      bitmap->AssignFrom(thumb);
      loadLayers = false;
      ThumbnailLoaded = true;
    }
  }

  void ReadResources(TIOCursor& cur, TIMBitmap* bitmap, bool& loadLayers) {
    const int64_t length = cur.U32BE();
    const std::vector<uint8_t> bytes = cur.ReadBytes(std::min<int64_t>(length, cur.Remaining()));
    TIOBufferCursor section(bytes, false);
    while (section.Remaining() >= 12) {
      if (section.Position() & 1) section.Skip(1);
      if (section.Remaining() < 12 || section.ReadString(4) != "8BIM") break;
      const int32_t id = section.U16BE();
      const int64_t nameLength = section.U8();
      const int64_t namePadded = (nameLength + 1 + 1) / 2 * 2 - 1;  // with the length byte, even
      if (section.Remaining() < namePadded + 4) break;
      section.Skip(namePadded);
      const int64_t size = section.U32BE();
      if (size <= 0 || size > section.Remaining()) break;
      const uint8_t* data = section.Take(size);
      HandleResource(id, data, size, bitmap, loadLayers);
    }
  }

  struct TRecordChannel {
    int32_t Id;
    int64_t Length;
  };
  struct TRecord {
    TPsdRect Rect{};
    TPsdRect MaskRect{};
    bool HasMask = false;
    std::vector<TRecordChannel> Channels;
  };

  static TPsdRect ReadRect(TIOBufferCursor& cur) {
    TPsdRect r;
    r.Top = cur.I32();
    r.Left = cur.I32();
    r.Bottom = cur.I32();
    r.Right = cur.I32();
    return r;
  }

  // Refuses negative rectangles and sides past the format; returns the
  // pixel count.
  static int64_t CheckRect(const TPsdRect& r) {
    const int64_t w = int64_t(r.Right) - r.Left, h = int64_t(r.Bottom) - r.Top;
    if (w < 0 || h < 0) FailRead("bad-layer-rect");
    if (w > kPsdMaxSide * 10LL || h > kPsdMaxSide * 10LL) FailRead(kIOTagFormatLimit);
    return w * h;
  }

  // The layer section: its bytes after the length (held in memory while the
  // layers are read).
  void ReadLayers(TIOBufferCursor& section, bool loadLayers, TPsdLayerList& list) {
    if (section.Size() < 4) return;
    const int64_t infoLength = section.U32BE();
    if (infoLength < 2) return;
    TIOBufferCursor info = section.Sub(infoLength);
    const int64_t count = std::abs(int32_t(info.I16()));
    if (count > 1 && !loadLayers) return;
    std::vector<TRecord> records;
    const size_t first = list.size();
    // However the reading ends (aborted, damaged data), layers that got no
    // image leave the list, with the mask right after them.
    struct TDropEmpty {
      TPsdLayerList& List;
      size_t First;
      ~TDropEmpty() {
        for (size_t k = First; k < List.size();) {
          if (List[k].Bitmap->IsEmpty()) {
            const bool maskNext = !List[k].MaskLayer && k + 1 < List.size() && List[k + 1].MaskLayer;
            List.erase(List.begin() + ptrdiff_t(k), List.begin() + ptrdiff_t(k + (maskNext ? 2 : 1)));
          } else {
            ++k;
          }
        }
      }
    } dropEmpty{list, first};
    int64_t totalPixels = 0;
    for (int64_t i = 0; i < count; ++i) {
      TRecord rec;
      rec.Rect = ReadRect(info);
      totalPixels += CheckRect(rec.Rect);
      const int64_t channels = info.U16BE();
      if (channels * 6 > info.Remaining()) FailRead(kIOTagTruncated);
      for (int64_t c = 0; c < channels; ++c) {
        const int32_t id = info.I16();
        rec.Channels.push_back({id, int64_t(info.U32BE())});
      }
      info.Skip(4);  // "8BIM"
      info.Skip(4);  // blend mode key
      TPsdLayer layer;
      layer.Opacity = info.U8();
      layer.ClipToImage = info.U8() == 0;
      const uint8_t flags = info.U8();
      layer.Visible = (flags & 2) == 0;
      info.Skip(1);
      const int64_t extraLength = info.U32BE();
      TIOBufferCursor extra = info.Sub(extraLength);
      if (extra.Remaining() >= 4) {
        const int64_t maskLength = extra.U32BE();
        TIOBufferCursor mask = extra.Sub(maskLength);
        if (maskLength >= 16) {
          rec.MaskRect = ReadRect(mask);
          totalPixels += CheckRect(rec.MaskRect);
          rec.HasMask = true;
        }
      }
      if (extra.Remaining() >= 4) extra.Skip(extra.U32BE());  // blending ranges
      if (extra.Remaining() >= 1) {
        const int64_t nameLength = extra.U8();
        layer.Name = extra.ReadString(std::min<int64_t>(nameLength, std::min<int64_t>(1023, extra.Remaining())));
      }
      if (totalPixels > kIOPixelBudget) FailRead(kIOTagBudget);
      layer.OffsetX = rec.Rect.Left;
      layer.OffsetY = rec.Rect.Top;
      list.push_back(std::move(layer));
      records.push_back(std::move(rec));
    }
    // Channel image data, record by record; a user mask becomes its own
    // layer right after the layer it belongs to.
    size_t at = first;
    for (int64_t i = 0; i < count; ++i) {
      const TRecord& rec = records[size_t(i)];
      TPsdLayer* layer = &list[at];
      TPsdLayer* maskLayer = nullptr;
      for (const TRecordChannel& ch : rec.Channels) {
        TIOBufferCursor plane = info.Sub(ch.Length);
        if (ch.Length < 2) continue;
        const uint16_t compression = plane.U16BE();
        const bool isMask = ch.Id == -2;
        if (isMask && !rec.HasMask) continue;
        const TPsdRect& r = isMask ? rec.MaskRect : rec.Rect;
        const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
        if (w <= 0 || h <= 0) continue;
        std::vector<uint16_t> counts;
        if (compression == 1) counts = ReadRowCounts(plane, h);
        if (isMask) {
          if (maskLayer == nullptr) {
            TPsdLayer m;
            m.MaskLayer = true;
            m.Visible = false;
            m.OffsetX = r.Left;
            m.OffsetY = r.Top;
            list.insert(list.begin() + ptrdiff_t(at + 1), std::move(m));
            layer = &list[at];
            maskLayer = &list[at + 1];
          }
          ReadChannel(plane, *maskLayer->Bitmap, w, h, 0, compression, counts.data(), true);
        } else {
          ReadChannel(plane, *layer->Bitmap, w, h, ch.Id, compression, counts.data(), false);
        }
      }
      at += maskLayer != nullptr ? 2 : 1;
      // Layer i of count done: i / count x 100 (the first layer reports 0).
      if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, int32_t(i * 100 / std::max<int64_t>(count, 1)));
      CheckAborting(Progress);
    }
  }

  static std::vector<uint16_t> ReadRowCounts(TIOCursor& cur, int64_t rows) {
    if (rows * 2 > cur.Remaining()) FailRead(kIOTagTruncated);
    const std::vector<uint8_t> bytes = cur.ReadBytes(rows * 2);
    std::vector<uint16_t> counts(static_cast<size_t>(rows));
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return counts;
  }

  // The merged image, read from the file a row at a time: nothing of the
  // file is held but one row.
  void ReadMerged(TIOCursor& cur, TIMBitmap& bitmap) {
    // A colour mode and depth without a pixel format, or a compression
    // without a decoder, would give no picture at all.
    if (FormatFor() == imNoFormat)
      FailRead("colour-space", "colour mode " + std::to_string(Header.Mode) + " with " +
                                   std::to_string(Header.Depth) + " bits");
    const uint16_t compression = cur.U16BE();
    if (compression > 1) FailRead("bad-compression", "compression " + std::to_string(compression), {compression});
    const int64_t rows = int64_t(Header.Height) * Header.Channels;
    const int64_t planeBytes = CheckedMul((Header.Width * Header.Depth + 7) / 8, Header.Height);
    std::vector<uint16_t> counts;
    if (compression == 1) {
      counts = ReadRowCounts(cur, rows);
    } else {
      // Every channel's plane, used or not, lies in the file.
      CheckRawDataPresent(CheckedMul(planeBytes, Header.Channels), cur.Remaining());
    }
    ProgressStart(Progress, Header.Channels);
    for (int32_t c = 0; c < Header.Channels; ++c) {
      CheckAborting(Progress);
      const uint16_t* table = compression == 1 ? counts.data() + int64_t(c) * Header.Height : nullptr;
      // A channel the format does not use is passed over.
      if (!ReadChannel(cur, bitmap, Header.Width, Header.Height, c, compression, table, false, true)) {
        int64_t skip = 0;
        if (compression == 1) {
          for (int32_t y = 0; y < Header.Height; ++y) skip += table[y];
        } else {
          skip = std::min(planeBytes, cur.Remaining());
        }
        cur.Skip(skip);
      }
      ProgressRow(Progress, c);
    }
  }
};

}  // namespace psdread_detail

bool IsPsdStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t raw[kHeaderSize];
  const bool ok = Stream.Read(raw, kHeaderSize) == kHeaderSize && ParseHeader(raw).Valid();
  Stream.SetPosition(start);
  return ok;
}

bool ReadPsdPictureSize(TStream& Stream, TIOPictureSize& Size) {
  const int64_t start = Stream.GetPosition();
  uint8_t raw[kHeaderSize];
  const bool read = Stream.Read(raw, kHeaderSize) == kHeaderSize;
  Stream.SetPosition(start);
  if (!read) return false;
  const TPsdHeader h = ParseHeader(raw);
  if (!h.Valid()) return false;
  Size.Width = h.Width;
  Size.Height = h.Height;
  Size.BitsPerPixel = h.Channels * h.Depth;
  return true;
}

void ReadPsdStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool LoadLayers, TPsdLayerList* LayerList) {
  if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, 0);
  GuardReader(Progress, [&] {
    CheckAborting(Progress);  // the caller may stop at the first report
    // The file is read section by section: the merged image a row at a
    // time, the sections before it (and the layers, when asked for) held
    // while they are read.
    TIOStreamCursor cur(Stream, -1, false);
    uint8_t raw[kHeaderSize];
    cur.Read(raw, kHeaderSize);
    psdread_detail::TReader reader{Params, Progress, ParseHeader(raw), {}, -1, false};
    const TPsdHeader& h = reader.Header;
    if (!h.Valid()) FailRead("bad-header");
    CheckImageHeader(h.Width, h.Height, 1, 0, TIOImageLimits{kPsdMaxSide, kPsdMaxSide, 0});
    Params.Width = h.Width;
    Params.Height = h.Height;
    Params.BitsPerSample = h.Depth;
    Params.SamplesPerPixel = h.Channels;
    Params.SetDpiX(96);
    Params.SetDpiY(96);

    // A bitmap wrapping a class-library bitmap is decoded aside first.
    std::unique_ptr<TIMBitmap> aside;
    TIMBitmap& target = Bitmap.VclBitmapWrapped() ? *(aside = std::make_unique<TIMBitmap>()) : Bitmap;

    reader.ReadColourModeData(cur);
    bool loadLayers = LoadLayers;
    reader.ReadResources(cur, &target, loadLayers);
    {
      const int64_t length = cur.U32BE();
      const int64_t start = cur.Position();
      // A file of several layers read without them passes over the section.
      bool wanted = LayerList != nullptr;
      if (wanted && !loadLayers && length >= 6) {
        const int64_t infoLength = cur.U32BE();
        wanted = infoLength < 2 || std::abs(int32_t(cur.I16())) <= 1;
        cur.Seek(start);
      }
      if (wanted) {
        if (length > kIOMaxWholeFileBytes)
          FailRead(kIOTagTooLarge, "PSD layer data of " + std::to_string(length) +
                                       " bytes are larger than the 1 GiB they may take in memory");
        const std::vector<uint8_t> bytes = cur.ReadBytes(length);
        TIOBufferCursor section(bytes, false);
        reader.ReadLayers(section, loadLayers, *LayerList);
      } else {
        cur.Skip(length);
      }
    }
    if ((!loadLayers || LayerList == nullptr || LayerList->empty()) && !reader.ThumbnailLoaded) {
      reader.ReadMerged(cur, target);
      if (target.IsEmpty()) FailRead("no-image", "the merged image holds no channel of the picture");
    }
    AlphaChannelFilled(target);
    if (LayerList != nullptr)
      for (TPsdLayer& layer : *LayerList)
        if (layer.Bitmap) AlphaChannelFilled(*layer.Bitmap);

    if (Params.IsNativePixelFormat == 0) {
      auto toRgb = [](TIMBitmap& b) {
        const TIMPixelFormatKind f = b.CurrentPixelFormat();
        if (!b.IsEmpty() && f != im24RGB && f != im1g) b.ChangePixelFormat(im24RGB);
      };
      if (LayerList != nullptr)
        for (TPsdLayer& layer : *LayerList)
          if (!layer.MaskLayer) toRgb(*layer.Bitmap);
      toRgb(target);
    }
    if (aside) Bitmap.AssignFrom(*aside);
  });
}

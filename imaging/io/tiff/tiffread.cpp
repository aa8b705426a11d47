#include "imaging/io/tiff/tiffread.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/tiff/tiffjpeg.h"
#include "imaging/io/tiff/tiffstrips.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/mask/immask.h"
#include "platform/classes.h"

int64_t TiffPixelBudget = kIOPixelBudget;

namespace detail {
namespace {

int32_t ClampInt(int64_t v, int32_t def) { return v < 0 || v > INT32_MAX ? def : static_cast<int32_t>(v); }

void FillVars(const TiffIfdContext& c, TTIFFVars& v) {
  v.ImageWidth = ClampInt(GetTagValue(256, 0, c), 0);
  v.ImageLength = ClampInt(GetTagValue(257, 0, c), 0);
  v.SamplesPerPixel = ClampInt(GetTagValue(277, 1, c), 0);
  const int64_t rps = GetTagValue(278, v.ImageLength, c);
  v.RowsPerStrip = rps <= 0 || rps >= 0xFFFFFFFFll || rps > INT32_MAX ? v.ImageLength : static_cast<int32_t>(rps);
  v.TileWidth = ClampInt(GetTagValue(322, -1, c), 0);
  v.TileLength = ClampInt(GetTagValue(323, -1, c), 0);
  if (FindTag(322, c) < 0) v.TileWidth = -1;
  if (FindTag(323, c) < 0) v.TileLength = -1;
  v.Photometric = static_cast<uint16_t>(GetTagValue(262, 2, c));
  v.PlanarConfig = static_cast<uint16_t>(GetTagValue(284, 1, c));
  v.Orientation = static_cast<uint16_t>(GetTagValue(274, 1, c));
  v.Compression = static_cast<uint16_t>(GetTagValue(259, 1, c));
  v.StripOffsets = GetTagArray(273, c);
  v.StripByteCounts = GetTagArray(279, c);
  v.TileOffsets = GetTagArray(324, c);
  v.TileByteCounts = GetTagArray(325, c);
  v.ResolutionUnit = ClampInt(GetTagValue(296, 2, c), 2);
  v.XResolution = GetTagRational(282, c);
  v.YResolution = GetTagRational(283, c);
  v.Predictor = ClampInt(GetTagValue(317, 1, c), 1);
  v.JPEGTables = GetTagBytes(347, c);
  v.T4Options = ClampInt(GetTagValue(v.Compression == 4 ? 293 : 292, 0, c), 0);
  v.FillOrder = ClampInt(GetTagValue(266, 1, c), 1);
  v.XPosition = GetTagRational(286, c);
  v.YPosition = GetTagRational(287, c);
  GetTagString(269, v.DocumentName, c);
  GetTagString(270, v.ImageDescription, c);
  GetTagString(285, v.PageName, c);
  v.PageNumber = ClampInt(GetTagValueAt(297, 0, c), 0);
  v.PageCount = ClampInt(GetTagValueAt(297, 1, c), 0);
  GetTagString(305, v.Software, c);
  GetTagString(315, v.Artist, c);
  v.YCbCrSubsamplingH = ClampInt(GetTagValueAt(530, 0, c), 2);
  v.YCbCrSubsamplingV = ClampInt(GetTagValueAt(530, 1, c), 2);
  if (v.YCbCrSubsamplingH == 0) v.YCbCrSubsamplingH = 2;
  if (v.YCbCrSubsamplingV == 0) v.YCbCrSubsamplingV = 2;
  v.JPEGProc = ClampInt(GetTagValue(512, 0, c), 0);
  v.JPEGInterchangeFormat = GetTagValue(513, 0, c);
  v.JPEGInterchangeFormatLength = GetTagValue(514, 0, c);
  v.ExtraSamples = ClampInt(GetTagValue(338, 0, c), 0);
  v.LittleEndian = c.LittleEndian;
  ReadColorMap(c, v);
}

bool SupportedBits(int32_t bits) { return (bits >= 1 && bits <= 8) || bits == 16; }

// Reads the block at Base + offset: `size` bytes (0 or past the stream: up
// to the end of the stream), into a zero-filled buffer of at least `need`
// bytes. False when the offset lies outside the stream.
bool ReadBlock(TStream& stream, const TiffIfdContext& c, int64_t offset, int64_t size, int64_t need,
               std::vector<uint8_t>& buf) {
  const int64_t pos = c.Base + offset;
  if (offset < 0 || pos < 0 || pos >= c.StreamSize) return false;
  const int64_t avail = c.StreamSize - pos;
  if (size <= 0 || size > avail) size = avail;
  // The buffer is reused from strip to strip: only what the stream does not
  // fill is zeroed.
  const int64_t total = std::max(size, need);
  buf.resize(static_cast<size_t>(total));
  stream.Seek(pos, TSeekOrigin::soBeginning);
  const int64_t got = std::max<int64_t>(stream.Read(buf.data(), size), 0);
  if (got < total) std::memset(buf.data() + got, 0, static_cast<size_t>(total - got));
  return true;
}

void ReadStrips(TStream& stream, TTiffDirectories& d, TIMBitmap& bitmap, ProgressRecord& progress) {
  TTIFFVars& v = d.Vars;
  const int64_t count = static_cast<int64_t>(v.StripOffsets.size());
  progress.Step = 100.0 / v.ImageLength;
  progress.StripStep = 100.0 / static_cast<double>(count);
  progress.Value = 0;
  const int64_t rps = std::max<int64_t>(v.RowsPerStrip, 1);
  auto stripSize = [&v](int64_t i) { return i < static_cast<int64_t>(v.StripByteCounts.size()) ? v.StripByteCounts[static_cast<size_t>(i)] : 0; };
  std::vector<uint8_t> buf;
  if (v.PlanarConfig != 2) {
    const int64_t rowBytes = TiffRowBytes(v.SamplesPerPixel, v.ImageWidth, v.BitsPerSample);
    for (int64_t i = 0; i < count; ++i) {
      CheckAborting(progress);
      const int64_t first = i * rps;
      if (first >= v.ImageLength) break;  // strips past the last row
      const int64_t rows = std::min(rps, v.ImageLength - first);
      const int64_t need = v.Compression == 1 ? rowBytes * rows : 0;
      if (!ReadBlock(stream, d.Image, v.StripOffsets[static_cast<size_t>(i)], stripSize(i), need, buf)) continue;
      ConvertStripRows(v, bitmap, static_cast<int32_t>(first), progress, static_cast<int32_t>(rows), v.ImageWidth,
                       buf.data(), static_cast<int64_t>(buf.size()), 0);
    }
    return;
  }
  const int64_t bands = count / 3;
  const int64_t rowBytes = TiffRowBytes(1, v.ImageWidth, v.BitsPerSample);
  std::vector<uint8_t> planes[3];
  for (int64_t i = 0; i < bands; ++i) {
    CheckAborting(progress);
    const int64_t first = i * rps;
    if (first >= v.ImageLength) break;
    const int64_t rows = std::min(rps, v.ImageLength - first);
    const int64_t need = v.Compression == 1 ? rowBytes * rows : 0;
    bool ok = true;
    for (int p = 0; p < 3; ++p) {
      const int64_t s = p * bands + i;
      ok = ok && ReadBlock(stream, d.Image, v.StripOffsets[static_cast<size_t>(s)], stripSize(s), need, planes[p]);
    }
    if (!ok) continue;
    uint8_t* const data[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    const int64_t sizes[3] = {static_cast<int64_t>(planes[0].size()), static_cast<int64_t>(planes[1].size()),
                              static_cast<int64_t>(planes[2].size())};
    ConvertPlanarRgbRows(v, bitmap, static_cast<int32_t>(first), progress, static_cast<int32_t>(rows), v.ImageWidth,
                         data, sizes);
  }
}

void ReadTiles(TStream& stream, TTiffDirectories& d, TIMBitmap& bitmap, ProgressRecord& progress) {
  TTIFFVars& v = d.Vars;
  if (v.PlanarConfig == 2) {
    FailRead("planar-tiles");
  }
  if (v.PlanarConfig != 1) return;
  const int64_t count = static_cast<int64_t>(v.TileOffsets.size());
  progress.Step = 100.0 / v.ImageLength;
  progress.StripStep = 100.0 / static_cast<double>(count);
  progress.Value = 0;
  const int64_t across = (int64_t{v.ImageWidth} + v.TileWidth - 1) / v.TileWidth;
  const int64_t down = (int64_t{v.ImageLength} + v.TileLength - 1) / v.TileLength;
  const int64_t rowBytes = TiffRowBytes(v.SamplesPerPixel, v.TileWidth, v.BitsPerSample);
  std::vector<uint8_t> buf;
  for (int64_t i = 0; i < count; ++i) {
    CheckAborting(progress);
    const int64_t tx = i % across;
    const int64_t ty = i / across;
    if (ty >= down) break;
    const int64_t size = i < static_cast<int64_t>(v.TileByteCounts.size()) ? v.TileByteCounts[static_cast<size_t>(i)] : 0;
    const int64_t need = v.Compression == 1 ? rowBytes * v.TileLength : 0;
    if (!ReadBlock(stream, d.Image, v.TileOffsets[static_cast<size_t>(i)], size, need, buf)) continue;
    ConvertStripRows(v, bitmap, static_cast<int32_t>(ty * v.TileLength), progress, v.TileLength, v.TileWidth,
                     buf.data(), static_cast<int64_t>(buf.size()), static_cast<int32_t>(tx * v.TileWidth));
  }
}

// Tile sides: positive and no larger than the image side rounded up to a
// multiple of 16 (or 512, which common writers use on small images), so
// that one tile's buffer stays near the image's size.
bool TileSideOk(int32_t tile, int32_t side) {
  const int64_t limit = std::max<int64_t>((int64_t{side} + 15) / 16 * 16, 512);
  return tile > 0 && tile <= limit;
}

}  // namespace
}  // namespace detail

using namespace detail;

bool LoadTiffDirectories(TStream& Stream, const TTiffReadOptions& Options, TTiffDirectories& Dirs,
                         ProgressRecord& Progress) {
  const int64_t base = Options.Relative ? Stream.GetPosition() : 0;
  uint8_t h[8] = {};
  if (Stream.Read(h, 8) != 8 || !((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M'))) {
    FailRead("header");
  }
  const bool little = h[0] == 'I';
  const uint32_t first = little ? (h[4] | (h[5] << 8) | (h[6] << 16) | (uint32_t{h[7]} << 24))
                                : ((uint32_t{h[4]} << 24) | (h[5] << 16) | (h[6] << 8) | h[7]);
  if (first == 0) {
    Dirs.Empty = true;
    return true;
  }
  const int64_t size = Stream.GetSize();
  for (TiffIfdContext* c : {&Dirs.Image, &Dirs.Exif, &Dirs.Gps}) {
    c->LittleEndian = little;
    c->Stream = &Stream;
    c->Base = base;
    c->StreamSize = size;
  }
  if (!LoadIfd(Options.ImageIndex, first, Dirs.Image, Dirs.ImageCount)) {
    FailRead("no-image");
  }
  if (Options.SubIndex >= 0) {
    const int64_t sub = GetTagValueAt(330, Options.SubIndex, Dirs.Image);
    int32_t unused = 0;
    if (sub > 0 && !LoadIfd(0, sub, Dirs.Image, unused)) {
      FailRead("no-image");
    }
  }
  int32_t unused = 0;
  const int64_t exif = GetTagValue(34665, 0, Dirs.Image);
  if (exif > 0) {
    Dirs.HasExif = true;
    LoadIfd(0, exif, Dirs.Exif, unused);
  }
  const int64_t gps = GetTagValue(34853, 0, Dirs.Image);
  if (gps > 0) {
    Dirs.HasGps = true;
    LoadIfd(0, gps, Dirs.Gps, unused);
  }
  TTIFFVars& v = Dirs.Vars;
  v = TTIFFVars{};
  if (!ReadBitsPerSample(Dirs.Image, v)) {
    FailRead("bits-per-sample");
  }
  FillVars(Dirs.Image, v);
  v.LzwDecompressor = Options.LzwDecompressor;
  v.NoAlpha = Options.NoAlpha;
  v.NativePixelFormat = Options.NativePixelFormat;
  v.IccProfiles = Options.IccProfiles;
  if (v.SamplesPerPixel == 1 && v.BitsPerSample == 1 && v.Compression >= 1 && v.Compression <= 4 &&
      v.Photometric == 2)
    v.Photometric = 0;
  return true;
}

TIMPixelFormatKind TiffPixelFormat(const TTIFFVars& v, bool NativePixelFormat) {
  const int32_t bits = v.BitsPerSample;
  const int32_t spp = v.SamplesPerPixel;
  const int32_t ph = v.Photometric;
  if (bits == 1 && spp == 1 && ph != 3) return im1g;
  if (!NativePixelFormat) return im24RGB;
  if (bits == 8 && spp == 1 && ph == 3) return im8p;
  if (bits == 8 && spp == 1 && (ph == 0 || ph == 1)) return im8g;
  if (bits == 16 && spp == 1 && (ph == 0 || ph == 1)) return im16gray;
  if (bits == 8 && spp > 3 && ph == 5) return imCMYK;
  if (bits == 16 && spp == 4 && ph == 5) return imCMYK;
  if (bits == 16 && spp == 3 && ph == 2) return imRGB48;
  return im24RGB;
}

void DecodeTiffImage(TStream& Stream, TTiffDirectories& Dirs, const TTiffReadOptions& Options, TIMBitmap& Bitmap,
                     std::unique_ptr<TIMMask>& OwnedMask, TIMMask*& AlphaMask, ProgressRecord& Progress) {
  TTIFFVars& v = Dirs.Vars;
  const bool sized = v.ImageWidth > 0 && v.ImageLength > 0;
  if (!sized && !Options.Thumbnail) {
    FailRead("no-size");
  }
  if (v.Compression == 5 && v.LzwDecompressor == nullptr) {
    FailRead("no-lzw");
  }
  if (Options.ParamsOnly) return;
  if (Options.Thumbnail && (v.ImageWidth > kTiffMaxThumbnailSide || v.ImageLength > kTiffMaxThumbnailSide)) {
    FailRead("thumbnail-size");
  }
  if (sized) {
    CheckImageHeader(v.ImageWidth, v.ImageLength, 1, 0);
    if (int64_t{v.ImageWidth} * v.ImageLength > Options.MaxPixels) FailRead(kIOTagBudget);
  }
  const uint8_t savedAccess = Bitmap.Access;
  Bitmap.Access = 2;
  struct Restore {
    TIMBitmap& b;
    uint8_t a;
    ~Restore() { b.Access = a; }
  } restore{Bitmap, savedAccess};

  if ((v.Compression == 6 || (v.JPEGInterchangeFormat != 0 && v.Compression != 5)) && v.JPEGProc < 2) {
    ReadOldJpeg(Stream, Dirs, Bitmap, Progress);
  } else {
    if (!sized) {
      FailRead("no-size");
    }
    if (v.SamplesPerPixel < 1 || v.SamplesPerPixel > kTiffMaxSamples || !SupportedBits(v.BitsPerSample)) {
      FailRead("sample-layout");
    }
    // Decoded samples (rows of a strip, a tile) are held whole: their bytes
    // stay within eight bytes per pixel of the budget.
    const int64_t sampleBytes = int64_t{v.ImageWidth} * v.ImageLength * v.SamplesPerPixel * ((v.BitsPerSample + 7) / 8);
    if (sampleBytes > Options.MaxPixels * 8) {
      FailRead(kIOTagBudget);
    }
    const bool tiled = v.TileWidth > 0 || v.TileLength > 0;
    if (tiled && (!TileSideOk(v.TileWidth, v.ImageWidth) || !TileSideOk(v.TileLength, v.ImageLength))) {
      FailRead("tile-size");
    }
    // Alpha: RGBA, gray plus alpha, or four samples with associated alpha.
    if (!Options.NoAlpha) {
      const int32_t spp = v.SamplesPerPixel;
      if (AlphaMask == nullptr && ((spp == 4 && v.ExtraSamples == 2) || (spp == 2 && v.BitsPerSample == 8) ||
                                   (spp == 4 && v.Photometric == 2))) {
        OwnedMask = std::make_unique<TIMMask>();
        AlphaMask = OwnedMask.get();
      }
      if (AlphaMask != nullptr) {
        AlphaMask->AllocateMask(v.ImageWidth, v.ImageLength, 8);
        AlphaMask->FillWithValue(255);
      }
    }
    v.AlphaMask = Options.NoAlpha ? nullptr : AlphaMask;
    const TIMPixelFormatKind format = TiffPixelFormat(v, Options.NativePixelFormat);
    if (!Bitmap.AllocateImage(v.ImageWidth, v.ImageLength, format)) {
      FailRead(kIOTagAlloc);
    }
    if (format == im8p)
      for (int32_t i = 0; i < 256 && i < static_cast<int32_t>(v.ColorMap.size()); ++i)
        Bitmap.SetPaletteEntry(i, v.ColorMap[static_cast<size_t>(i)]);
    if (Options.Thumbnail) Bitmap.FillWithValue(0);
    // A tile fills part of each row: rows must be read back as well as
    // written when they live in a temporary file.
    if (tiled) Bitmap.Access = 3;
    if (tiled) {
      if (v.TileOffsets.empty() && !v.StripOffsets.empty()) {
        v.TileOffsets = v.StripOffsets;
        v.TileByteCounts = v.StripByteCounts;
      }
      if (!v.TileOffsets.empty()) ReadTiles(Stream, Dirs, Bitmap, Progress);
    } else if (!v.StripOffsets.empty()) {
      ReadStrips(Stream, Dirs, Bitmap, Progress);
    }
  }
  if (Options.AdjustOrientation && !IsAborting(Progress)) ApplyExifOrientation(Bitmap, v.Orientation);
}

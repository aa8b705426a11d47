#include "imaging/io/tiff/tiffread.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/tiff/tiffjpeg.h"
#include "imaging/io/tiff/tiffstrips.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/mask/immask.h"
#include "platform/classes.h"

int64_t TiffPixelBudget = kIOPixelBudget;

namespace detail {
namespace {

int32_t ClampInt(int64_t v, int32_t def) { return v < 0 || v > INT32_MAX ? def : static_cast<int32_t>(v); }

void FillVars(const TiffIfdContext& c, TTIFFVars& v) {
  v.ImageWidth = ClampInt(GetTagValue(kTagImageWidth, 0, c), 0);
  v.ImageLength = ClampInt(GetTagValue(kTagImageLength, 0, c), 0);
  v.SamplesPerPixel = ClampInt(GetTagValue(kTagSamplesPerPixel, 1, c), 0);
  const int64_t rps = GetTagValue(kTagRowsPerStrip, v.ImageLength, c);
  v.RowsPerStrip = rps <= 0 || rps >= 0xFFFFFFFFll || rps > INT32_MAX ? v.ImageLength : static_cast<int32_t>(rps);
  v.TileWidth = ClampInt(GetTagValue(kTagTileWidth, -1, c), 0);
  v.TileLength = ClampInt(GetTagValue(kTagTileLength, -1, c), 0);
  if (FindTag(kTagTileWidth, c) < 0) v.TileWidth = -1;
  if (FindTag(kTagTileLength, c) < 0) v.TileLength = -1;
  v.Photometric = static_cast<uint16_t>(GetTagValue(kTagPhotometric, kPhotometricRgb, c));
  v.PlanarConfig = static_cast<uint16_t>(GetTagValue(kTagPlanarConfig, kPlanarContig, c));
  v.Orientation = static_cast<uint16_t>(GetTagValue(kTagOrientation, kOrientationTopLeft, c));
  v.Compression = static_cast<uint16_t>(GetTagValue(kTagCompression, kCompressionNone, c));
  v.StripOffsets = GetTagArray(kTagStripOffsets, c);
  v.StripByteCounts = GetTagArray(kTagStripByteCounts, c);
  v.TileOffsets = GetTagArray(kTagTileOffsets, c);
  v.TileByteCounts = GetTagArray(kTagTileByteCounts, c);
  v.ResolutionUnit = ClampInt(GetTagValue(kTagResolutionUnit, kResolutionUnitInch, c), kResolutionUnitInch);
  v.XResolution = GetTagRational(kTagXResolution, c);
  v.YResolution = GetTagRational(kTagYResolution, c);
  v.Predictor = ClampInt(GetTagValue(kTagPredictor, kPredictorNone, c), kPredictorNone);
  v.JPEGTables = GetTagBytes(kTagJpegTables, c);
  v.T4Options = ClampInt(GetTagValue(v.Compression == kCompressionCcittFax4 ? kTagT6Options : kTagT4Options, 0, c), 0);
  v.FillOrder = ClampInt(GetTagValue(kTagFillOrder, kFillOrderMsbFirst, c), kFillOrderMsbFirst);
  v.XPosition = GetTagRational(kTagXPosition, c);
  v.YPosition = GetTagRational(kTagYPosition, c);
  GetTagString(kTagDocumentName, v.DocumentName, c);
  GetTagString(kTagImageDescription, v.ImageDescription, c);
  GetTagString(kTagPageName, v.PageName, c);
  v.PageNumber = ClampInt(GetTagValueAt(kTagPageNumber, 0, c), 0);
  v.PageCount = ClampInt(GetTagValueAt(kTagPageNumber, 1, c), 0);
  GetTagString(kTagSoftware, v.Software, c);
  GetTagString(kTagArtist, v.Artist, c);
  v.YCbCrSubsamplingH = ClampInt(GetTagValueAt(kTagYCbCrSubsampling, 0, c), 2);
  v.YCbCrSubsamplingV = ClampInt(GetTagValueAt(kTagYCbCrSubsampling, 1, c), 2);
  if (v.YCbCrSubsamplingH == 0) v.YCbCrSubsamplingH = 2;
  if (v.YCbCrSubsamplingV == 0) v.YCbCrSubsamplingV = 2;
  v.JPEGProc = ClampInt(GetTagValue(kTagJpegProc, 0, c), 0);
  v.JPEGInterchangeFormat = GetTagValue(kTagJpegInterchangeFormat, 0, c);
  v.JPEGInterchangeFormatLength = GetTagValue(kTagJpegInterchangeFormatLength, 0, c);
  v.ExtraSamples = ClampInt(GetTagValue(kTagExtraSamples, 0, c), 0);
  v.LittleEndian = c.LittleEndian;
  ReadColorMap(c, v);
}

bool SupportedBits(int32_t bits) { return bits >= 1 && bits <= 16; }

// The TIFF header takes the first eight bytes: no strip or tile starts
// inside it. Writers put offset 0 for a strip they never wrote.
constexpr int64_t kTiffHeaderBytes = 8;

// Where the block at Base + offset lies: its stream position and `size`
// bytes (0 or past the stream: up to the end of the stream), noting the
// damage when they are fewer than the `need` bytes the picture asks of
// them. False (the damage noted) when the block has no data: its offset
// lies in the header or outside the stream.
bool BlockExtent(const TiffIfdContext& c, int64_t offset, int64_t size, int64_t need, int64_t& pos) {
  pos = c.Base + offset;
  if (offset >= 0 && offset < kTiffHeaderBytes) {
    NoteDamagedData("data-missing", "a strip or tile of the picture has no data; its rows are blank");
    return false;
  }
  if (offset < 0 || pos < 0 || pos >= c.StreamSize) {
    NoteDamagedData("data-outside", "image data lie outside the file; their rows are blank");
    return false;
  }
  const int64_t avail = c.StreamSize - pos;
  if (size > avail) NoteDamagedData("data-cut", "image data are cut short by the end of the file; the rest is blank");
  if (need > (size <= 0 || size > avail ? avail : size))
    NoteDamagedData("data-short", "image data are shorter than the picture; the rest is blank");
  return true;
}

// `total` bytes into the buffer from stream position `pos`, of which the
// stream gives the first `size` (at most); the rest is zero. The buffer is
// reused from block to block: only what the stream does not fill is zeroed.
void ReadPart(TStream& stream, int64_t pos, int64_t size, int64_t total, std::vector<uint8_t>& buf) {
  buf.resize(static_cast<size_t>(total));
  int64_t got = 0;
  if (size > 0) {
    stream.Seek(pos, TSeekOrigin::soBeginning);
    got = std::max<int64_t>(stream.Read(buf.data(), std::min(size, total)), 0);
  }
  if (got < total) std::memset(buf.data() + got, 0, static_cast<size_t>(total - got));
}

// Reads the block at Base + offset: `size` bytes (0 or past the stream: up
// to the end of the stream), into a zero-filled buffer of at least `need`
// bytes. False when the offset lies outside the stream.
bool ReadBlock(TStream& stream, const TiffIfdContext& c, int64_t offset, int64_t size, int64_t need,
               std::vector<uint8_t>& buf) {
  int64_t pos = 0;
  if (!BlockExtent(c, offset, size, need, pos)) return false;
  const int64_t avail = c.StreamSize - pos;
  if (size <= 0 || size > avail) size = avail;
  ReadPart(stream, pos, size, std::max(size, need), buf);
  return true;
}

// Uncompressed strips are read a band of rows at a time (about a megabyte):
// a strip may hold the whole picture, and is never held whole beside it.
constexpr int64_t kRawBandBytes = int64_t{1} << 20;

int64_t RawBandRows(int64_t rowBytes, int64_t rows) {
  return std::clamp<int64_t>(kRawBandBytes / std::max<int64_t>(rowBytes, 1), 1, std::max<int64_t>(rows, 1));
}

// The stream bytes a block holds (as ReadBlock takes them) from its position.
int64_t BlockHeld(const TiffIfdContext& c, int64_t pos, int64_t size) {
  const int64_t avail = c.StreamSize - pos;
  return size <= 0 || size > avail ? avail : size;
}

// Rows of a strip or tile that has no data are blank (0), never what the
// bitmap's memory held before.
void Blank(TIMBitmap& bitmap, int64_t x, int64_t y, int64_t width, int64_t height) {
  bitmap.FillRectangle(static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(x + width - 1, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(y + height - 1, INT32_MAX)), 0);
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
  // One sample in separate planes is laid out as chunky data.
  if (v.PlanarConfig != kPlanarSeparate || v.SamplesPerPixel == 1) {
    const int64_t rowBytes = TiffRowBytes(v.SamplesPerPixel, v.ImageWidth, v.BitsPerSample);
    for (int64_t i = 0; i < count; ++i) {
      CheckAborting(progress);
      const int64_t first = i * rps;
      if (first >= v.ImageLength) break;  // strips past the last row
      const int64_t rows = std::min(rps, v.ImageLength - first);
      if (v.Compression == kCompressionNone) {
        int64_t pos = 0;
        if (!BlockExtent(d.Image, v.StripOffsets[static_cast<size_t>(i)], stripSize(i), rowBytes * rows, pos)) {
          Blank(bitmap, 0, first, v.ImageWidth, rows);
          continue;
        }
        const int64_t have = BlockHeld(d.Image, pos, stripSize(i));
        const int64_t band = RawBandRows(rowBytes, rows);
        for (int64_t done = 0; done < rows; done += band) {
          const int64_t n = std::min(band, rows - done);
          ReadPart(stream, pos + done * rowBytes, have - done * rowBytes, n * rowBytes, buf);
          ConvertStripRows(v, bitmap, static_cast<int32_t>(first + done), progress, static_cast<int32_t>(n),
                           v.ImageWidth, buf.data(), static_cast<int64_t>(buf.size()), 0);
        }
        continue;
      }
      if (!ReadBlock(stream, d.Image, v.StripOffsets[static_cast<size_t>(i)], stripSize(i), 0, buf)) {
        Blank(bitmap, 0, first, v.ImageWidth, rows);
        continue;
      }
      ConvertStripRows(v, bitmap, static_cast<int32_t>(first), progress, static_cast<int32_t>(rows), v.ImageWidth,
                       buf.data(), static_cast<int64_t>(buf.size()), 0);
    }
    // Rows no strip is listed for.
    if (count * rps < v.ImageLength) Blank(bitmap, 0, count * rps, v.ImageWidth, v.ImageLength - count * rps);
    return;
  }
  // Planar: the strips of each sample's plane follow one another, band by
  // band within each plane.
  const int64_t spp = v.SamplesPerPixel;
  const int64_t bands = count / spp;
  const int64_t rowBytes = TiffRowBytes(1, v.ImageWidth, v.BitsPerSample);
  std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(spp));
  std::vector<int64_t> pos(static_cast<size_t>(spp)), have(static_cast<size_t>(spp));
  std::vector<uint8_t*> data(static_cast<size_t>(spp));
  std::vector<int64_t> sizes(static_cast<size_t>(spp));
  for (int64_t i = 0; i < bands; ++i) {
    CheckAborting(progress);
    const int64_t first = i * rps;
    if (first >= v.ImageLength) break;
    const int64_t rows = std::min(rps, v.ImageLength - first);
    const bool raw = v.Compression == kCompressionNone;
    const int64_t need = raw ? rowBytes * rows : 0;
    bool ok = true;
    for (int64_t p = 0; p < spp && ok; ++p) {
      const int64_t s = p * bands + i;
      const size_t k = static_cast<size_t>(p);
      if (raw) {
        ok = BlockExtent(d.Image, v.StripOffsets[static_cast<size_t>(s)], stripSize(s), need, pos[k]);
        if (ok) have[k] = BlockHeld(d.Image, pos[k], stripSize(s));
      } else {
        ok = ReadBlock(stream, d.Image, v.StripOffsets[static_cast<size_t>(s)], stripSize(s), need, planes[k]);
      }
    }
    if (!ok) {
      Blank(bitmap, 0, first, v.ImageWidth, rows);
      continue;
    }
    // Uncompressed planes in bands of rows, as the strips above.
    const int64_t band = raw ? RawBandRows(rowBytes, rows) : rows;
    for (int64_t done = 0; done < rows; done += band) {
      const int64_t n = std::min(band, rows - done);
      for (size_t k = 0; k < planes.size(); ++k) {
        if (raw) ReadPart(stream, pos[k] + done * rowBytes, have[k] - done * rowBytes, n * rowBytes, planes[k]);
        data[k] = planes[k].data();
        sizes[k] = static_cast<int64_t>(planes[k].size());
      }
      ConvertPlanarRows(v, bitmap, static_cast<int32_t>(first + done), progress, static_cast<int32_t>(n),
                        v.ImageWidth, data.data(), sizes.data());
    }
  }
  if (bands * rps < v.ImageLength) Blank(bitmap, 0, bands * rps, v.ImageWidth, v.ImageLength - bands * rps);
}

void ReadTiles(TStream& stream, TTiffDirectories& d, TIMBitmap& bitmap, ProgressRecord& progress) {
  TTIFFVars& v = d.Vars;
  const bool planar = v.PlanarConfig == kPlanarSeparate && v.SamplesPerPixel > 1;
  if (planar && v.Compression == kCompressionJpeg) FailRead("planar-tiles", "JPEG tiles in separate planes");
  const int64_t count = static_cast<int64_t>(v.TileOffsets.size());
  progress.Step = 100.0 / v.ImageLength;
  progress.StripStep = 100.0 / static_cast<double>(count);
  progress.Value = 0;
  const int64_t across = (int64_t{v.ImageWidth} + v.TileWidth - 1) / v.TileWidth;
  const int64_t down = (int64_t{v.ImageLength} + v.TileLength - 1) / v.TileLength;
  // Tiles the file does not list leave their part blank.
  if (count < across * down * (planar ? v.SamplesPerPixel : 1)) bitmap.FillWithValue(0);
  auto tileSize = [&v](int64_t i) {
    return i < static_cast<int64_t>(v.TileByteCounts.size()) ? v.TileByteCounts[static_cast<size_t>(i)] : 0;
  };
  if (planar) {
    // Separate planes: all tiles of the first sample's plane, then all of
    // the next one's; the planes of one tile are converted together.
    const int64_t spp = v.SamplesPerPixel;
    const int64_t perPlane = across * down;
    const int64_t rowBytes = TiffRowBytes(1, v.TileWidth, v.BitsPerSample);
    const int64_t need = v.Compression == kCompressionNone ? rowBytes * v.TileLength : 0;
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(spp));
    std::vector<uint8_t*> data(static_cast<size_t>(spp));
    std::vector<int64_t> sizes(static_cast<size_t>(spp));
    for (int64_t t = 0; t < perPlane && t < count; ++t) {
      CheckAborting(progress);
      bool ok = true;
      for (int64_t p = 0; p < spp && ok; ++p) {
        const int64_t i = p * perPlane + t;
        const size_t k = static_cast<size_t>(p);
        ok = i < count && ReadBlock(stream, d.Image, v.TileOffsets[static_cast<size_t>(i)], tileSize(i), need, planes[k]);
        if (!ok) break;
        data[k] = planes[k].data();
        sizes[k] = static_cast<int64_t>(planes[k].size());
      }
      if (!ok) {
        Blank(bitmap, t % across * v.TileWidth, t / across * v.TileLength, v.TileWidth, v.TileLength);
        continue;
      }
      ConvertPlanarRows(v, bitmap, static_cast<int32_t>(t / across * v.TileLength), progress, v.TileLength,
                        v.TileWidth, data.data(), sizes.data(), static_cast<int32_t>(t % across * v.TileWidth));
    }
    return;
  }
  const int64_t rowBytes = TiffRowBytes(v.SamplesPerPixel, v.TileWidth, v.BitsPerSample);
  std::vector<uint8_t> buf;
  for (int64_t i = 0; i < count; ++i) {
    CheckAborting(progress);
    const int64_t tx = i % across;
    const int64_t ty = i / across;
    if (ty >= down) break;
    const int64_t need = v.Compression == kCompressionNone ? rowBytes * v.TileLength : 0;
    if (!ReadBlock(stream, d.Image, v.TileOffsets[static_cast<size_t>(i)], tileSize(i), need, buf)) {
      Blank(bitmap, tx * v.TileWidth, ty * v.TileLength, v.TileWidth, v.TileLength);
      continue;
    }
    ConvertStripRows(v, bitmap, static_cast<int32_t>(ty * v.TileLength), progress, v.TileLength, v.TileWidth,
                     buf.data(), static_cast<int64_t>(buf.size()), static_cast<int32_t>(tx * v.TileWidth));
  }
}

// Bytes the file holds for the image's strips or tiles: each block from its
// offset for its byte count (to the end of the file when the count is 0 or
// reaches past it). Blocks may share their bytes, so the sum is never taken
// for more than the whole file.
int64_t BlockBytes(const TiffIfdContext& c, const std::vector<int64_t>& offsets, const std::vector<int64_t>& counts) {
  const int64_t file = std::max<int64_t>(c.StreamSize - std::max<int64_t>(c.Base, 0), 0);
  int64_t total = 0;
  for (size_t i = 0; i < offsets.size() && total < file; ++i) {
    const int64_t pos = c.Base + offsets[i];
    if (offsets[i] < kTiffHeaderBytes || pos < 0 || pos >= c.StreamSize) continue;
    const int64_t avail = c.StreamSize - pos;
    const int64_t count = i < counts.size() ? counts[i] : 0;
    total += count <= 0 || count > avail ? avail : count;  // both at most the file: no overflow
  }
  return std::min(total, file);
}

// The most decoded bytes one byte of the scheme's data can give.
int64_t MaxExpansion(const TTIFFVars& v, int64_t rowBytes) {
  switch (v.Compression) {
    case kCompressionNone: return 1;
    case kCompressionCcittRle:
    case kCompressionCcittFax3:
    case kCompressionCcittFax4:
      // CCITT codes: every row takes at least one bit (a row that repeats
      // the one above is a single "vertical 0" bit in two-dimensional
      // coding).
      return CheckedMul(std::max<int64_t>(rowBytes, 1), 8);
    case kCompressionLzw:
      // LZW: every code takes at least 9 bits and gives at most one
      // string of the 4096-entry table.
      return 4096 * 8 / 9 + 1;
    case kCompressionOldJpeg:
    case kCompressionJpeg:
      // JPEG with Huffman coding: at least one bit for the DC value of
      // every block of every component, a block being 64 samples; with
      // sampling factors up to 4 x 4 that is at most about 1366 bytes of
      // RGB per byte. Arithmetic coding, which can go below a bit a block,
      // is not used in TIFF files in practice.
      return 2048;
    case kCompressionAdobeDeflate:
    case kCompressionDeflate:
      // Deflate's longest match of 258 bytes costs at least two bits.
      return 1032;
    case kCompressionPackBits:
      // PackBits: two bytes repeat one byte at most 128 times.
      return 64;
    default:
      // Schemes without a decoder leave their rows blank: no data make them.
      return 1;
  }
}

// A tiny file that declares a huge picture is refused before the picture's
// memory is taken: its strips or tiles must hold bytes enough to decode to
// the picture, at the scheme's best compression.
// The bytes the file holds for the image: its tiles' (when tiled and
// listed) or strips', and an old-style JPEG interchange stream.
int64_t ImageDataBytes(const TTIFFVars& v, const TiffIfdContext& c, bool tiled) {
  const bool tiles = tiled && !v.TileOffsets.empty();
  int64_t data = BlockBytes(c, tiles ? v.TileOffsets : v.StripOffsets, tiles ? v.TileByteCounts : v.StripByteCounts);
  if (v.JPEGInterchangeFormatLength > 0 && v.JPEGInterchangeFormat >= 0) {
    const int64_t pos = c.Base + v.JPEGInterchangeFormat;
    if (pos >= 0 && pos < c.StreamSize) data += std::min(v.JPEGInterchangeFormatLength, c.StreamSize - pos);
  }
  return data;
}

// The data test of either check. Uncompressed data follow the rule of every
// uncompressed format: a picture above kIOSmallDecodeBytes may lack up to an
// eighth of its bytes (those rows load blank and the strip or tile reader
// notes the damage); with more missing it is refused before its memory is
// asked for, so a few bytes still cannot claim a huge picture. Compressed
// data must hold what the scheme's best compression needs.
void CheckDataForDecoded(const TTIFFVars& v, int64_t decoded, int64_t data, int64_t rowBytes) {
  if (v.Compression != kCompressionNone) {
    CheckDecodedFromData(decoded, data, MaxExpansion(v, rowBytes));
    return;
  }
  const int64_t have = std::max<int64_t>(data, 0);
  if (RawDataTooShort(decoded, have)) FailRead(kIOTagRatio, RatioMessage(have, decoded), {have, decoded});
}

void CheckImageData(const TTIFFVars& v, const TiffIfdContext& c, bool tiled) {
  const int64_t rowBytes = TiffRowBytes(std::max(v.SamplesPerPixel, 1), v.ImageWidth, v.BitsPerSample);
  int64_t decoded = CheckedMul(rowBytes, v.ImageLength);
  // Subsampled YCbCr holds as little as 3/8 of the full samples.
  if (v.Photometric == kPhotometricYCbCr) decoded /= 3;
  CheckDataForDecoded(v, decoded, ImageDataBytes(v, c, tiled), rowBytes);
}

// The header check with the tiny-file ratio, run before anything else is
// decided: it never refuses what the exact check on the image data
// (CheckImageData, once the layout is known) lets through. Its decoded size
// is at most the exact one (subsampled YCbCr counts a third of its samples,
// less a bit for rounding), its data bytes the larger of strips and tiles.
// A sample layout no decoder reads gets no ratio here; the layout check
// names that fault.
void CheckTiffHeader(const TTIFFVars& v, const TiffIfdContext& c) {
  const bool readable = v.SamplesPerPixel >= 1 && v.SamplesPerPixel <= kTiffMaxSamples && v.BitsPerSample >= 1 &&
                        v.BitsPerSample <= 64;
  if (!readable) {
    CheckImageHeader(v.ImageWidth, v.ImageLength, 1, 0);
    return;
  }
  const int64_t bits = int64_t{v.SamplesPerPixel} * v.BitsPerSample;
  const int64_t bitsPerPixel = v.Photometric == kPhotometricYCbCr ? std::max<int64_t>(bits / 3 - 1, 1) : bits;
  const int64_t rowBytes = TiffRowBytes(v.SamplesPerPixel, v.ImageWidth, v.BitsPerSample);
  const int64_t data = std::max(ImageDataBytes(v, c, false), ImageDataBytes(v, c, true));
  const int64_t pixels = CheckImageHeader(v.ImageWidth, v.ImageLength, bitsPerPixel, data);
  CheckDataForDecoded(v, CheckedAdd(CheckedMul(pixels, bitsPerPixel), 7) / 8, data, rowBytes);
}

bool KnownCompression(int32_t compression) {
  switch (compression) {
    case kCompressionNone:
    case kCompressionCcittRle:
    case kCompressionCcittFax3:
    case kCompressionCcittFax4:
    case kCompressionLzw:
    case kCompressionJpeg:
    case kCompressionAdobeDeflate:
    case kCompressionPackBits:
    case kCompressionDeflate:
      return true;
    default:
      return false;
  }
}

// A scheme without a decoder, or samples whose rows have no conversion,
// would give a blank picture: such images are refused, naming what is not
// read.
void CheckDecodable(const TTIFFVars& v) {
  if (!KnownCompression(v.Compression))
    FailRead("bad-compression", "compression " + std::to_string(v.Compression), {v.Compression});
  const bool planar = v.PlanarConfig == kPlanarSeparate && v.SamplesPerPixel > 1;
  // Planes are put side by side sample by sample: their samples must reach
  // the conversion as whole bytes or words.
  const int32_t converted = TiffConvertedBits(v);
  if (v.Compression != kCompressionJpeg &&
      (!TiffRowsConvertible(v) || (planar && converted != 8 && converted != 16))) {
    std::string what = "photometric " + std::to_string(v.Photometric) + " with " + std::to_string(v.SamplesPerPixel) +
                       (v.SamplesPerPixel == 1 ? " sample" : " samples") + " of " + std::to_string(v.BitsPerSample) +
                       (v.BitsPerSample == 1 ? " bit" : " bits");
    if (v.Photometric == kPhotometricYCbCr)
      what += " subsampled " + std::to_string(v.YCbCrSubsamplingH) + " x " + std::to_string(v.YCbCrSubsamplingV);
    if (planar) what += " in separate planes";
    FailRead("sample-layout", what);
  }
}

// Tile sides: positive and no larger than the image side rounded up to a
// multiple of 16 (or 512, which common writers use on small images), so
// that one tile's buffer stays near the image's size.
bool TileSideOk(int32_t tile, int32_t side) {
  const int64_t limit = std::max<int64_t>((int64_t{side} + 15) / 16 * 16, 512);
  return tile > 0 && tile <= limit;
}

// Alpha: RGBA, gray plus alpha, or four samples with associated alpha
// make a mask (unless the caller gave one), filled opaque before the rows.
void SetUpAlphaMask(const TTIFFVars& v, const TTiffReadOptions& Options, std::unique_ptr<TIMMask>& OwnedMask,
                    TIMMask*& AlphaMask) {
  if (!Options.NoAlpha) {
    const int32_t spp = v.SamplesPerPixel;
    const int32_t converted = TiffConvertedBits(v);
    if (AlphaMask == nullptr && ((spp == 4 && v.ExtraSamples == kExtraSamplesUnassociatedAlpha) ||
                                 (spp == 2 && (converted == 8 || converted == 16)) ||
                                 (spp == 4 && v.Photometric == kPhotometricRgb))) {
      OwnedMask = std::make_unique<TIMMask>();
      AlphaMask = OwnedMask.get();
    }
    if (AlphaMask != nullptr) {
      AlphaMask->AllocateMask(v.ImageWidth, v.ImageLength, 8);
      AlphaMask->FillWithValue(255);
    }
  }
}

// The bitmap in the image's pixel format (with its palette), then the
// strips or tiles into it.
void ReadPixels(TStream& Stream, TTiffDirectories& Dirs, const TTiffReadOptions& Options, TIMBitmap& Bitmap,
                bool tiled, ProgressRecord& Progress) {
  TTIFFVars& v = Dirs.Vars;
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
  if (IsBigTiffSignature(h)) {
    FailRead("bigtiff", "BigTIFF files are not read");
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
    const int64_t sub = GetTagValueAt(kTagSubIfds, Options.SubIndex, Dirs.Image);
    int32_t unused = 0;
    if (sub > 0 && !LoadIfd(0, sub, Dirs.Image, unused)) {
      FailRead("no-image");
    }
  }
  int32_t unused = 0;
  const int64_t exif = GetTagValue(kTagExifIfd, 0, Dirs.Image);
  if (exif > 0) {
    Dirs.HasExif = true;
    LoadIfd(0, exif, Dirs.Exif, unused);
  }
  const int64_t gps = GetTagValue(kTagGpsIfd, 0, Dirs.Image);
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
  if (v.SamplesPerPixel == 1 && v.BitsPerSample == 1 && v.Compression >= kCompressionNone &&
      v.Compression <= kCompressionCcittFax4 && v.Photometric == kPhotometricRgb)
    v.Photometric = kPhotometricWhiteIsZero;
  return true;
}

TIMPixelFormatKind TiffPixelFormat(const TTIFFVars& v, bool NativePixelFormat) {
  const int32_t bits = v.BitsPerSample;
  const int32_t spp = v.SamplesPerPixel;
  const int32_t ph = v.Photometric;
  // Samples of 9 to 15 bits are read as 16-bit ones (scaled to their
  // range); CMYK of fewer than 8 bits as 8-bit ones.
  const int32_t converted = TiffConvertedBits(v);
  if (bits == 1 && spp == 1 && ph != kPhotometricPalette) return im1g;
  if (!NativePixelFormat) return im24RGB;
  if (bits == 8 && spp == 1 && ph == kPhotometricPalette) return im8p;
  if (bits == 8 && spp == 1 && (ph == kPhotometricWhiteIsZero || ph == kPhotometricBlackIsZero)) return im8g;
  if (converted == 16 && spp == 1 && (ph == kPhotometricWhiteIsZero || ph == kPhotometricBlackIsZero)) return im16gray;
  if (converted == 8 && spp > 3 && ph == kPhotometricSeparated) return imCMYK;
  if (converted == 16 && spp == 4 && ph == kPhotometricSeparated) return imCMYK;
  if (converted == 16 && spp == 3 && ph == kPhotometricRgb) return imRGB48;
  return im24RGB;
}

void DecodeTiffImage(TStream& Stream, TTiffDirectories& Dirs, const TTiffReadOptions& Options, TIMBitmap& Bitmap,
                     std::unique_ptr<TIMMask>& OwnedMask, TIMMask*& AlphaMask, ProgressRecord& Progress) {
  TTIFFVars& v = Dirs.Vars;
  const bool sized = v.ImageWidth > 0 && v.ImageLength > 0;
  if (!sized && !Options.Thumbnail) {
    FailRead("no-size");
  }
  if (v.Compression == kCompressionLzw && v.LzwDecompressor == nullptr) {
    FailRead("no-lzw");
  }
  if (Options.ParamsOnly) return;
  if (Options.Thumbnail && (v.ImageWidth > kTiffMaxThumbnailSide || v.ImageLength > kTiffMaxThumbnailSide)) {
    FailRead("thumbnail-size");
  }
  if (sized) {
    CheckTiffHeader(v, Dirs.Image);
    if (int64_t{v.ImageWidth} * v.ImageLength > Options.MaxPixels) FailRead(kIOTagBudget);
  }
  const uint8_t savedAccess = Bitmap.Access;
  Bitmap.Access = 2;
  struct Restore {
    TIMBitmap& b;
    uint8_t a;
    ~Restore() { b.Access = a; }
  } restore{Bitmap, savedAccess};

  if ((v.Compression == kCompressionOldJpeg || (v.JPEGInterchangeFormat != 0 && v.Compression != kCompressionLzw)) &&
      v.JPEGProc <= kJpegProcBaseline) {
    if (sized) CheckImageData(v, Dirs.Image, false);
    ReadOldJpeg(Stream, Dirs, Bitmap, Progress);
  } else {
    if (!sized) {
      FailRead("no-size");
    }
    if (v.SamplesPerPixel < 1 || v.SamplesPerPixel > kTiffMaxSamples || !SupportedBits(v.BitsPerSample)) {
      FailRead("sample-layout");
    }
    CheckDecodable(v);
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
    CheckImageData(v, Dirs.Image, tiled);
    SetUpAlphaMask(v, Options, OwnedMask, AlphaMask);
    v.AlphaMask = Options.NoAlpha ? nullptr : AlphaMask;
    ReadPixels(Stream, Dirs, Options, Bitmap, tiled, Progress);
    if (v.ColourAboveAlpha) {
      // Colours above their alpha were never multiplied by it: the
      // associated mark is wrong (this library wrote it so on unassociated
      // colours before), and the colours are read again as they stand.
      v.ExtraSamples = kExtraSamplesUnassociatedAlpha;
      v.ColourAboveAlpha = false;
      ReadPixels(Stream, Dirs, Options, Bitmap, tiled, Progress);
    }
  }
  if (Options.AdjustOrientation && !IsAborting(Progress)) ApplyExifOrientation(Bitmap, v.Orientation);
}

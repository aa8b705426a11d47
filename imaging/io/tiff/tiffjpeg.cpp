#include "imaging/io/tiff/tiffjpeg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/ioblank.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/io/common/imencode.h"
#include "platform/classes.h"
#include "platform/codecs/jpegmarkers.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// A JPEG decode that failed raises with the JPEG reader's own tag.
void RaiseIfFailed(const ProgressRecord& p) {
  if (IsAborting(p)) FailRead(LastIOErrorTag().empty() ? std::string("jpeg-error") : LastIOErrorTag());
}

// The decoded piece into the image, in the image's pixel format: its first
// `rows` rows (all of them when negative); rows a decode that ended early
// never wrote are not laid in.
void Place(TIMBitmap& piece, TIMBitmap& bitmap, int32_t x, int32_t y, int32_t rows = -1) {
  if (piece.IsEmpty()) return;
  const int32_t height = rows < 0 ? piece.Height() : std::min(rows, piece.Height());
  if (height <= 0) return;
  if (piece.CurrentPixelFormat() != bitmap.CurrentPixelFormat() && piece.CurrentPixelFormat() != im1g) {
    auto converted = TIMBitmap::CreateSized(piece.Width(), piece.Height(), bitmap.CurrentPixelFormat());
    if (!converted || converted->IsEmpty()) FailRead(kIOTagAlloc);
    converted->ConvertPixelFormat(piece);
    converted->CopyRectangleTo(bitmap, 0, 0, x, y, converted->Width(), height);
    return;
  }
  piece.CopyRectangleTo(bitmap, 0, 0, x, y, piece.Width(), height);
}

// A JPEG decode is a guarded read of its own, which starts with nothing
// noted: damage the TIFF reader noted before it is noted again after it.
class TKeepDamageNote {
 public:
  TKeepDamageNote() : what_(LastIODamage()), tag_(LastIODamageTag()), numbers_(LastIODamageNumbers()) {}
  TKeepDamageNote(const TKeepDamageNote&) = delete;
  TKeepDamageNote& operator=(const TKeepDamageNote&) = delete;
  ~TKeepDamageNote() {
    if (!what_.empty() && LastIODamage().empty()) NoteDamagedData(tag_, what_, numbers_);
  }

 private:
  std::string what_;
  std::string tag_;
  std::vector<int64_t> numbers_;
};

// A JPEG decode's own parameters: the TIFF image's size and description
// must not be overwritten by a strip's.
void PrepareJpegParams(const TTIFFVars& v, TIOParamsVals& jp) {
  jp.IsNativePixelFormat = v.NativePixelFormat ? 1 : 0;
  if (v.Params != nullptr) jp.JpegDCTMethod = v.Params->JpegDCTMethod;
}

}  // namespace
}  // namespace detail

using namespace detail;

void ReadJpegStrip(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                   int32_t Width, const uint8_t* StripData, int64_t StripSize, int32_t XPixel, bool SingleStrip) {
  (void)Rows;
  (void)Width;
  TMemoryStream strip;
  if (StripSize > 0) strip.WriteBuffer(StripData, StripSize);
  strip.SetPosition(0);
  ProgressRecord silent;
  silent.Aborting = Progress.Aborting;
  ProgressRecord& use = SingleStrip ? Progress : silent;
  if (!SingleStrip) {
    ++Progress.Value;
    if (Progress.OnProgress)
      Progress.OnProgress(Progress.Sender, TruncClamp32(static_cast<long double>(Progress.Value) * Progress.StripStep));
  }
  TIOParamsVals jp;
  PrepareJpegParams(Vars, jp);
  TIMBitmap piece;
  const bool rgb = Vars.Photometric == kPhotometricRgb;
  // A single strip at the origin holds the whole picture: the bitmap's
  // memory is given up while the strip decodes and the decoded piece takes
  // its place, so that the picture is not held twice.
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  const TIMPixelFormatKind format = Bitmap.CurrentPixelFormat();
  const bool whole = SingleStrip && XPixel == 0 && FirstRow == 0 && Bitmap.Location() == imInMemory &&
                     !Bitmap.VclBitmapWrapped() && !Bitmap.HasAlphaBitmap() && format != im8p;
  if (whole) Bitmap.ReleaseImage(true);
  TKeepDamageNote keep;
  if (!Vars.JPEGTables.empty()) {
    TMemoryStream tables;
    tables.WriteBuffer(Vars.JPEGTables.data(), static_cast<int64_t>(Vars.JPEGTables.size()));
    tables.SetPosition(0);
    ReadJpegStream(strip, piece, jp, use,
                   {.Tables = &tables, .NoColorConversion = rgb, .InvertCmyk = true, .ReadIcc = true,
                    .NativePixelFormat = Vars.NativePixelFormat});
  } else {
    ReadJpegStream(strip, piece, jp, use,
                   {.NoColorConversion = rgb, .InvertCmyk = true, .ReadIcc = true,
                    .NativePixelFormat = Vars.NativePixelFormat});
  }
  RaiseIfFailed(Progress);
  // Stored RGB comes out in file order; the bitmap holds blue first.
  if (rgb && piece.CurrentPixelFormat() == im24RGB)
    for (int32_t y = 0; y < piece.Height(); ++y) SwapRedBlueRow(piece.RowPointer(y), piece.Width());
  if (whole) {
    if (piece.Width() == width && piece.Height() == height && piece.CurrentPixelFormat() == format &&
        piece.Location() == imInMemory) {
      piece.MoveStorageTo(Bitmap);
      return;
    }
    // Another size or format: the picture made again, blank, and the piece
    // laid into it as any strip.
    AllocateBlankImage(Bitmap, width, height, format);
  }
  Place(piece, Bitmap, XPixel, FirstRow);
}

void ReadOldJpeg(TStream& Stream, TTiffDirectories& Dirs, TIMBitmap& Bitmap, ProgressRecord& Progress) {
  TTIFFVars& v = Dirs.Vars;
  const TiffIfdContext& c = Dirs.Image;
  TIOParamsVals jp;
  PrepareJpegParams(v, jp);
  // Copies `length` bytes at Base + offset into `to`, clamped to the stream.
  auto copyOut = [&](int64_t offset, int64_t length, TMemoryStream& to) {
    if (length <= 0) return;
    const int64_t pos = c.Base + offset;
    if (offset < 0 || pos >= c.StreamSize) return;
    length = std::min(length, c.StreamSize - pos);
    std::vector<uint8_t> buf(static_cast<size_t>(length));
    const int64_t got = TiffReadAt(c, offset, buf.data(), length);
    if (got > 0) to.WriteBuffer(buf.data(), got);
  };
  if (!v.StripByteCounts.empty() && !v.StripOffsets.empty()) {
    if (v.ImageWidth <= 0 || v.ImageLength <= 0) FailRead("no-size");
    // Blank first: a strip kept with fewer rows than it holds leaves the
    // rest of it zero.
    AllocateBlankImage(Bitmap, v.ImageWidth, v.ImageLength, im24RGB);
    const int64_t count = static_cast<int64_t>(v.StripOffsets.size());
    const int32_t rps = std::max(v.RowsPerStrip, 1);
    // The marker segment strip 0 starts with (its tables or its scan
    // header), repeated before later strips.
    TMemoryStream head;
    uint8_t seg[4] = {};
    if (TiffReadAt(c, v.StripOffsets[0], seg, 4) == 4) {
      TJpegSegmentWalker walk(seg, 4);
      TJpegSegment first;
      if (walk.Next(first) && !first.Standalone()) copyOut(v.StripOffsets[0], first.End(), head);
    }
    // Where the first strip that gave fewer rows than it holds ends; noted
    // once every strip is read.
    int64_t shortEnd = -1;
    {
      TKeepDamageNote keep;
      for (int64_t i = 0; i < count; ++i) {
        CheckAborting(Progress);
        if (i * rps >= v.ImageLength) break;
        // The last strip holds only the rows left of the picture.
        const int32_t stripRows = static_cast<int32_t>(std::min<int64_t>(rps, v.ImageLength - i * rps));
        TMemoryStream s;
        if (v.JPEGInterchangeFormatLength > 0) copyOut(v.JPEGInterchangeFormat, v.JPEGInterchangeFormatLength, s);
        if (i > 0 && head.GetSize() > 0) s.WriteBuffer(head.Memory(), head.GetSize());
        const int64_t size = i < static_cast<int64_t>(v.StripByteCounts.size()) ? v.StripByteCounts[static_cast<size_t>(i)] : 0;
        copyOut(v.StripOffsets[static_cast<size_t>(i)], size, s);
        s.SetPosition(0);
        ProgressRecord silent;
        std::atomic<uint8_t> stripAbort{0};
        silent.Aborting = &stripAbort;
        if (count == 1) silent.OnProgress = Progress.OnProgress, silent.Sender = Progress.Sender;
        TIMBitmap piece;
        const int32_t rows = ReadJpegStream(s, piece, jp, silent, {.DiscardIccMarkers = true, .MaxRows = stripRows});
        // A strip that gave more than half its rows is kept despite its
        // damage, the rest of it blank; one that gave fewer fails the read.
        if (stripAbort != 0 || rows < stripRows) {
          if (rows <= stripRows / 2) {
            if (stripAbort != 0) RaiseIfFailed(silent);
            FailRead("too-few-rows", "strip " + std::to_string(i) + " gives " + std::to_string(rows) + " of its " +
                                         std::to_string(stripRows) + " rows");
          }
          if (shortEnd < 0) shortEnd = i * rps + std::max(rows, 0);
        }
        Place(piece, Bitmap, 0, static_cast<int32_t>(i * rps), std::clamp(rows, 0, stripRows));
        if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, static_cast<int32_t>(i * 100 / count));
      }
    }
    if (shortEnd >= 0)
      NoteDamagedData(kIOTagDataEndRow,
                      "the data of a strip end after row " + std::to_string(shortEnd) + " of " +
                          std::to_string(v.ImageLength) + "; the rest of the strip is blank",
                      {shortEnd, v.ImageLength});
    return;
  }
  int64_t start = v.JPEGInterchangeFormat;
  if (start == 0 && !v.StripOffsets.empty()) start = v.StripOffsets[0];
  const int64_t pos = c.Base + start;
  if (start <= 0 || pos >= c.StreamSize) FailRead("no-jpeg");
  Stream.Seek(pos, TSeekOrigin::soBeginning);
  const int64_t length = JpegStreamLength(Stream);
  if (length <= 0 || pos + length > c.StreamSize) FailRead("no-jpeg");
  TMemoryStream s;
  copyOut(start, length, s);
  s.SetPosition(0);
  ReadJpegStream(s, Bitmap, jp, Progress,
                 {.DiscardIccMarkers = true, .ReadIcc = true, .NativePixelFormat = v.NativePixelFormat});
  RaiseIfFailed(Progress);
  // The picture is the stream's, whatever size the directory gave (or left
  // out, as EXIF thumbnails may): the parameters report what was read.
  v.ImageWidth = Bitmap.Width();
  v.ImageLength = Bitmap.Height();
  if (v.Params != nullptr) {
    v.Params->Width = Bitmap.Width();
    v.Params->Height = Bitmap.Height();
  }
}

void WriteJpegStrip(TStream& Stream, TIMBitmap& Bitmap, const TiffWriterState& State, TiffTagList& Tags,
                    ProgressRecord& Progress, uint8_t& Aborting) {
  TIOParamsVals jp;
  jp.JpegQuality = State.JpegQuality;
  // Gray bitmaps give one-component (gray) JPEG data.
  const bool gray = Bitmap.CurrentPixelFormat() == im8g;
  jp.JpegColorSpace = static_cast<uint8_t>(gray ? 1 : State.JpegColorSpace);
  TMemoryStream jpeg;
  try {
    WriteJpegStream(jpeg, Bitmap, jp, Progress);
  } catch (const Exception&) {
    Aborting = 1;
    return;
  }
  if (IsAborting(Progress)) {
    Aborting = 1;
    return;
  }
  const int64_t at = AlignToEven(Stream, Aborting);
  const int64_t length = jpeg.GetSize();
  if (at + length > int64_t{0xFFFFFFFF} || length > INT32_MAX) {
    Aborting = 1;
    return;
  }
  WriteWithErrorFlag(Stream, Aborting, jpeg.Memory(), static_cast<int32_t>(length));
  const uint32_t pos = static_cast<uint32_t>(at);
  const uint32_t len = static_cast<uint32_t>(length);
  if (State.Compression == kCompressionJpeg) {
    Tags.AddLongTag(kTagRowsPerStrip, static_cast<uint32_t>(Bitmap.Height()));
    Tags.AddLongTag(kTagStripOffsets, pos);
    Tags.AddLongTag(kTagStripByteCounts, len);
    if (State.OutPhotometric == kPhotometricYCbCr) Tags.AddShortsTag(kTagYCbCrSubsampling, {2, 2});
    return;
  }
  // Old style: the whole stream as the interchange format, the scan as the strip.
  int64_t scan = 0;
  TJpegSegmentWalker walk(jpeg.Memory(), length);
  TJpegSegment segment;
  while (walk.Next(segment))
    if (segment.Marker == 0xDA) {
      scan = segment.Offset;
      break;
    }
  Tags.AddLongTag(kTagJpegInterchangeFormatLength, len);
  Tags.AddLongTag(kTagJpegInterchangeFormat, pos);
  Tags.AddLongTag(kTagRowsPerStrip, static_cast<uint32_t>(Bitmap.Height()));
  Tags.AddLongTag(kTagStripByteCounts, static_cast<uint32_t>(length - scan));
  Tags.AddLongTag(kTagStripOffsets, static_cast<uint32_t>(at + scan));
  Tags.AddShortTag(kTagJpegProc, kJpegProcBaseline);
  if (!gray) Tags.AddShortsTag(kTagYCbCrSubsampling, {2, 2});
}

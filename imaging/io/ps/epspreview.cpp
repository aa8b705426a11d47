#include "imaging/io/ps/epspreview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/io/common/imstreams.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/tiff/tiffilt.h"

namespace {

constexpr uint8_t kMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

// A section as the header gives it, checked against the data's size.
TEpsSection ReadSection(TIOCursor& cur, int64_t size) {
  TEpsSection s;
  s.Offset = cur.U32LE();
  s.Length = cur.U32LE();
  // Both are 32-bit, so their sum cannot leave 64 bits.
  if (s.Present() && (s.Offset < kEpsBinaryHeaderSize || s.Offset + s.Length > size))
    FailRead("bad-section", "a section of " + std::to_string(s.Length) + " bytes at offset " +
                                std::to_string(s.Offset) + " lies outside the file's " + std::to_string(size) +
                                " bytes");
  return s;
}

}  // namespace

bool IsBinaryEpsStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t head[4] = {};
  const bool ok = Stream.Read(head, 4) == 4 && std::equal(head, head + 4, kMagic);
  Stream.SetPosition(start);
  return ok;
}

TEpsBinaryHeader ReadEpsBinaryHeader(TIOCursor& Cursor) {
  Cursor.Seek(0);
  uint8_t head[4] = {};  // zeros, never the magic, when the data are shorter
  if (Cursor.Has(4)) Cursor.Read(head, 4);
  if (!std::equal(head, head + 4, kMagic)) FailRead("not-binary-eps", "not a binary EPS file (no preview header)");
  const int64_t size = Cursor.Size();
  if (size < kEpsBinaryHeaderSize) throw EIOTruncated(size);
  TEpsBinaryHeader h;
  h.PostScript = ReadSection(Cursor, size);
  h.Wmf = ReadSection(Cursor, size);
  h.Tiff = ReadSection(Cursor, size);
  h.Checksum = Cursor.U16LE();
  return h;
}

void ReadEpsPreview(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    std::unique_ptr<TIMMask>& AlphaMask) {
  std::vector<uint8_t> preview;
  const bool found = GuardReader(Progress, [&] {
    TIOStreamCursor cur(Stream);
    const TEpsBinaryHeader h = ReadEpsBinaryHeader(cur);
    if (!h.Tiff.Present()) FailRead("no-tiff-preview", "no TIFF preview (only the PostScript, which is not rendered)");
    cur.Seek(h.Tiff.Offset);
    CheckWholeFileBytes(h.Tiff.Length, "EPS preview");
    preview = cur.ReadBytes(h.Tiff.Length);
  });
  if (!found) return;
  // The preview on its own: the TIFF's offsets count from its first byte,
  // and nothing it points at can reach the PostScript around it.
  TIMMemStream tiff(preview.data(), static_cast<int64_t>(preview.size()));
  int32_t imageCount = 0;
  ReadTiff(&Bitmap, tiff, imageCount, {}, AlphaMask, Progress, Params);
}

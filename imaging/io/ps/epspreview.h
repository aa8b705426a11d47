// The preview of a binary EPS file: the 30-byte header that DOS-era programs
// put before the PostScript (magic C5 D0 D3 C6, then offset and length of
// the PostScript, of a WMF preview and of a TIFF preview, little-endian,
// and a checksum), and the TIFF preview read through the TIFF reader. A
// text-only EPS file has no such header and no picture this library can
// show.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/mask/immask.h"
#include "platform/classes.h"

class TIOCursor;

inline constexpr int64_t kEpsBinaryHeaderSize = 30;

// One part of the file; Length 0 means the file has none.
struct TEpsSection {
  int64_t Offset = 0;
  int64_t Length = 0;
  bool Present() const { return Length > 0; }
};

struct TEpsBinaryHeader {
  TEpsSection PostScript;
  TEpsSection Wmf;
  TEpsSection Tiff;
  uint16_t Checksum = 0xFFFF;  // 0xFFFF: none given; not checked either way
};

// The magic at the stream's position; the position is restored.
bool IsBinaryEpsStream(TStream& Stream);

// Reads the header at the cursor's start and checks every present section
// against the cursor's bytes: it must start after the header and end within
// the data (an absent section's offset is not looked at). Raises
// EIOReadFailure: "not-binary-eps" without the magic, "truncated" for a
// header cut short, "bad-section" for a section outside the data.
TEpsBinaryHeader ReadEpsBinaryHeader(TIOCursor& Cursor);

// Reads the TIFF preview of the binary EPS file at the stream's position
// into Bitmap (its first image, with the TIFF reader's pixel formats and
// alpha mask, as ReadTiff with Params). Bad data sets the abort byte and
// keeps a tag (LastIOErrorTag): those of ReadEpsBinaryHeader,
// "no-tiff-preview" for a file without one, and the TIFF reader's own.
// Nothing is raised.
void ReadEpsPreview(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    std::unique_ptr<TIMMask>& AlphaMask);

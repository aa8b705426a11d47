// One call that reads a TIFF from a stream the way the codec's callers do,
// and the installation of the library's LZW coders for test programs.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"

inline void InstallTiffCoders() {
  if (DefaultTiffLzwDecompressor == nullptr)
    InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, DefaultGifDecodeProc, DefaultGifEncodeProc);
}

struct TiffReadBack {
  bool ok = false;
  std::string tag;
  int32_t count = 0;
  std::unique_ptr<TIMMask> mask;
};

// Reads from the stream's position with the parameters' indexes.
inline TiffReadBack ReadTiffBack(TStream& s, TIOParamsVals& params, TIMBitmap* bitmap, const TTiffReadOptions& options = {}) {
  InstallTiffCoders();
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  TiffReadBack r;
  ReadTiff(bitmap, s, r.count, options, r.mask, progress, params);
  r.ok = abortFlag == 0;
  r.tag = LastIOErrorTag();
  return r;
}

// Writes with WriteTiff; true when the abort byte stayed clear.
inline bool WriteTiffTo(TStream& s, bool insert, TIMBitmap* bitmap, TIOParamsVals& params, int32_t* images = nullptr) {
  InstallTiffCoders();
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  const int32_t n = WriteTiff(s, insert, bitmap, progress, params);
  if (images != nullptr) *images = n;
  return abortFlag == 0;
}

// fuzz-link: qrcl_imaging_io
// Binary EPS files come from anywhere: the header's sections are checked
// against the file before the TIFF preview is cut out, and the preview then
// decodes or is refused through the abort flag like any TIFF file. Inputs
// are read both as they are and behind a valid header that points at them,
// so the fuzzer reaches the TIFF reader without having to find the header.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codec_fuzz_support.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/ps/epspreview.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffread.h"

namespace {

void ReadOnce(const std::vector<uint8_t>& bytes, bool native) {
  TMemoryStream stream;
  InputToStream(stream, bytes.data(), bytes.size());
  TIMBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = native ? 1 : 0;
  std::unique_ptr<TIMMask> mask;
  FuzzProgress progress;
  ReadEpsPreview(stream, bitmap, params, progress.Record, mask);
  CheckDecoded(progress.Record, bitmap, params);
  if (IsAborting(progress.Record)) return;
  // A read that succeeded found a header whose preview lies inside the file.
  TIOBufferCursor cur(bytes);
  const TEpsBinaryHeader h = ReadEpsBinaryHeader(cur);
  if (!h.Tiff.Present() || h.Tiff.Offset < kEpsBinaryHeaderSize ||
      h.Tiff.Offset + h.Tiff.Length > static_cast<int64_t>(bytes.size()))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartCodecsOnce();
    // The TIFF reader's own budget, as in its fuzz target, and the LZW coder
    // the library's start-up installs.
    InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, nullptr, nullptr);
    TiffPixelBudget = int64_t{1} << 22;
    return true;
  }();
  (void)started;
  const std::vector<uint8_t> input(data, data + size);
  ReadOnce(input, size % 2 == 0);
  // The input as the TIFF preview of a file with a few bytes of PostScript.
  const char ps[] = "%!PS-Adobe-3.0 EPSF-3.0\n";
  std::vector<uint8_t> wrapped(static_cast<size_t>(kEpsBinaryHeaderSize), 0);
  const uint8_t magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  std::memcpy(wrapped.data(), magic, 4);
  codec_detail::PutLe32(wrapped.data() + 4, static_cast<uint32_t>(kEpsBinaryHeaderSize));
  codec_detail::PutLe32(wrapped.data() + 8, sizeof ps - 1);
  codec_detail::PutLe32(wrapped.data() + 20, static_cast<uint32_t>(kEpsBinaryHeaderSize + sizeof ps - 1));
  codec_detail::PutLe32(wrapped.data() + 24, static_cast<uint32_t>(size));
  wrapped[28] = wrapped[29] = 0xFF;
  wrapped.insert(wrapped.end(), ps, ps + sizeof ps - 1);
  wrapped.insert(wrapped.end(), data, data + size);
  ReadOnce(wrapped, size % 2 != 0);
  return 0;
}

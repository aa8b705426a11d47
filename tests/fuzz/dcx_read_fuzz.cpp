// fuzz-link: qrcl_imaging_io
// DCX reading of arbitrary bytes (the page index from the last byte), and
// inserting a page into them: page tables never send a read outside the
// data, and an insert either rewrites a DCX that reads back or leaves the
// stream alone.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/pcx/pcxcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  params.DcxImageIndex = size > 0 ? data[size - 1] % 8 : 0;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  DcxReadStream(stream, bitmap, params, progress, false);
  CheckDecoded(progress, bitmap, params);

  auto page = TIMBitmap::CreateSized(3, 2, im24RGB);
  TIOParamsVals wp;
  wp.DcxImageIndex = params.DcxImageIndex;
  std::atomic<uint8_t> writeAbort{0};
  ProgressRecord wprogress;
  wprogress.Aborting = &writeAbort;
  DcxInsertPage(stream, *page, wp, wprogress);
  if (writeAbort.load() == 0) {
    stream.SetPosition(0);
    if (!IsDcxStream(stream)) __builtin_trap();
  } else if (stream.GetSize() != static_cast<int64_t>(size)) {
    __builtin_trap();
  }
  return 0;
}

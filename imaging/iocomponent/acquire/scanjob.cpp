#include "imaging/iocomponent/acquire/scanjob.h"

#include <vector>

#include "imaging/model/bitmap/imbitmap.h"

namespace detail {
namespace {
// Bytes asked of the device per read: large enough to keep calls few,
// small enough for progress to move on a slow device.
constexpr size_t kReadBlock = 64 * 1024;

TScanOutcome Finish(TScanSession& session, TScanOutcome outcome) {
  session.End();
  return outcome;
}
}  // namespace
}  // namespace detail

TScanOutcome RunScan(TScanSession& Session, const TScanProgress& Progress, TIMBitmap& Bitmap, std::string& Error,
                     int64_t PixelBudget) {
  using detail::Finish;
  TScanFrameAssembler frames(PixelBudget);
  std::vector<uint8_t> block(detail::kReadBlock);
  Error.clear();
  while (!frames.Complete()) {
    TScanFrameParams params;
    if (!Session.StartFrame(params, Error)) return Finish(Session, soFailed);
    if (!frames.BeginFrame(params)) {
      Error = frames.Error();
      return Finish(Session, soFailed);
    }
    for (;;) {
      const int64_t got = Session.Read(block.data(), block.size(), Error);
      if (got < 0) return Finish(Session, soFailed);
      if (got == 0) break;
      if (static_cast<uint64_t>(got) > block.size()) {
        Error = "the device returned more bytes than asked for";
        return Finish(Session, soFailed);
      }
      if (!frames.Feed(block.data(), static_cast<size_t>(got))) {
        Error = frames.Error();
        return Finish(Session, soFailed);
      }
      if (Progress && !Progress(frames.Percent())) return Finish(Session, soCancelled);
    }
    if (!frames.EndFrame()) {
      Error = frames.Error();
      return Finish(Session, soFailed);
    }
  }
  std::unique_ptr<TIMBitmap> picture = frames.TakeBitmap();
  if (!picture) {
    Error = frames.Error();
    return Finish(Session, soFailed);
  }
  Session.End();
  Bitmap.AssignFrom(*picture);
  return soDone;
}

#include "imaging/io/gif/gifcompose.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/model/render/imblend.h"

namespace gifcompose_detail {
namespace {

TColor GifColor(const TIMRGB& c) { return static_cast<TColor>(c.Red | (c.Green << 8) | (c.Blue << 16)); }

// The state carried from one frame to the next.
struct TComposeState {
  int64_t DataBytes = 0;  // the file's bytes from its signature on
  std::unique_ptr<TIMBitmap> Canvas;
  uint8_t PrevDisposal = 0;
  int32_t PrevX = 0, PrevY = 0, PrevWidth = 0, PrevHeight = 0;
};

// The canvas a frame is drawn on: the logical screen, widened to the frame
// and to the canvas so far (it only grows: one frame may widen it and
// another make it taller). Raises "budget" beyond the pixel budget, and
// "ratio" for a canvas larger than all the file's image data could fill: a
// few bytes that declare a huge screen for tiny frames are refused before
// its memory is asked for, as a single frame of that size is. The canvas
// holds 24-bit colour and 8-bit alpha, four bytes for each pixel a byte of
// LZW data can give.
void CheckCanvasSize(const TComposeState& st, const TIMBitmap& frame, const TIOParamsVals& params) {
  int64_t w = std::max<int64_t>(params.GifWinWidth, frame.Width());
  int64_t h = std::max<int64_t>(params.GifWinHeight, frame.Height());
  if (st.Canvas != nullptr) {
    w = std::max<int64_t>(w, st.Canvas->Width());
    h = std::max<int64_t>(h, st.Canvas->Height());
  }
  const int64_t budget = codec_detail::CodecPixelBudget > 0 ? codec_detail::CodecPixelBudget : kIOPixelBudget;
  // Both sides fit in 32 bits, so their product fits in 64.
  if (w < 1 || h < 1 || w * h > budget)
    FailRead(kIOTagBudget, "logical screen " + std::to_string(w) + " x " + std::to_string(h), {w, h});
  CheckDecodedFromData(w * h * 4, st.DataBytes, 4 * kGifMaxPixelsPerDataByte);
}

// Draws Frame onto the canvas, whose size CheckCanvasSize has allowed;
// false when its memory cannot be had.
bool ComposeFrame(TComposeState& st, TIMBitmap& frame, TIOParamsVals& params) {
  const int64_t w = std::max<int64_t>(params.GifWinWidth, frame.Width());
  const int64_t h = std::max<int64_t>(params.GifWinHeight, frame.Height());
  const TColor background = GifColor(params.GifBackground);
  TIMBitmap* canvas = st.Canvas.get();
  if (st.PrevDisposal == 2 && canvas != nullptr) {
    const int32_t x2 = st.PrevX + st.PrevWidth - 1, y2 = st.PrevY + st.PrevHeight - 1;
    canvas->FillRectangle(st.PrevX, st.PrevY, x2, y2, background);
    canvas->GetAlphaBitmap()->FillRectangle(st.PrevX, st.PrevY, x2, y2, 0);
  }
  if (canvas == nullptr) {
    st.Canvas = std::make_unique<TIMBitmap>();
    canvas = st.Canvas.get();
    canvas->SetLocation(imInMemory);
    if (!canvas->AllocateImage(static_cast<int32_t>(w), static_cast<int32_t>(h), im24RGB)) return false;
    canvas->FillWithValue(background);
    canvas->GetAlphaBitmap()->FillWithValue(0);
    canvas->GetAlphaBitmap()->AllSet = false;
  }
  if (canvas->GetPixelFormat() != im24RGB) canvas->SetPixelFormat(im24RGB);
  if (canvas->Width() < w || canvas->Height() < h)
    canvas->ResizeCanvas(static_cast<int32_t>(std::max<int64_t>(w, canvas->Width())),
                         static_cast<int32_t>(std::max<int64_t>(h, canvas->Height())), background, 255, 0, 0);
  frame.DrawScaledTo(*canvas, params.GifXPos, params.GifYPos, frame.Width(), frame.Height(), 0, 0, frame.Width(),
                     frame.Height(), 255, rfNone, boCopy);
  if (!frame.HasAlphaBitmap()) frame.GetAlphaBitmap();  // all 255
  frame.MaxAlphaRectangleTo(*canvas, 0, 0, params.GifXPos, params.GifYPos, frame.Width(), frame.Height());
  canvas->GetAlphaBitmap()->AllSet = false;
  st.PrevWidth = frame.Width();
  st.PrevHeight = frame.Height();
  st.PrevX = params.GifXPos;
  st.PrevY = params.GifYPos;
  st.PrevDisposal = params.GifAction;
  params.GifAction = 2;
  params.GifXPos = 0;
  params.GifYPos = 0;
  return true;
}

}  // namespace
}  // namespace gifcompose_detail

int32_t ReadGifComposed(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                        bool ParamsOnly) {
  using namespace gifcompose_detail;
  int32_t count = 0;
  if (ParamsOnly) {
    std::unique_ptr<TIMMask> mask;
    GifReadStream(Stream, Bitmap, count, Params, Progress, true, mask, false);
    return count;
  }
  const int64_t start = Stream.GetPosition();
  const int32_t wanted = Params.GifImageIndex;
  ProgressRecord silent;
  silent.Aborting = Progress.Aborting;
  ProgressRecord& readerProgress = wanted <= 0 ? Progress : silent;
  TComposeState state;
  state.DataBytes = Stream.GetSize() - start;
  // The last frame read whole (or the canvas it was drawn on) and its
  // pixel format: the bitmap takes it once at the end, so a long animation
  // is not copied and converted after every frame.
  std::unique_ptr<TIMBitmap> single;
  TIMPixelFormatKind native = imNoFormat;
  bool completed = false;
  // Each frame's read starts afresh: the first damaged frame's note is kept
  // here, since the frames drawn over it do not mend it.
  std::string damage, damageTag;
  std::vector<int64_t> damageNumbers;
  // A failure raised here (a canvas refused, memory) is kept with its note
  // like a reader's.
  GuardReader(Progress, [&] {
    for (int32_t i = 0; i < kGifComposeFrameCap; ++i) {
      auto frame = std::make_unique<TIMBitmap>();
      Stream.SetPosition(start);
      Params.SetAllImageIndexes(i);
      std::unique_ptr<TIMMask> mask;
      GifReadStream(Stream, *frame, count, Params, readerProgress, false, mask, false);
      const TIMPixelFormatKind frameFormat = frame->GetPixelFormat();
      if (IsAborting(Progress)) break;
      if (damage.empty() && !LastIODamage().empty()) {
        damage = LastIODamage();
        damageTag = LastIODamageTag();
        damageNumbers = LastIODamageNumbers();
      }
      if (mask) frame->GetAlphaBitmap()->CopyFromMask(mask.get());
      if (count > 1) {
        CheckCanvasSize(state, *frame, Params);
        if (!ComposeFrame(state, *frame, Params)) {
          SetAborting(Progress);
          break;
        }
        single.reset();
      } else {
        single = std::move(frame);
      }
      if (count > 0) {
        native = frameFormat;
        completed = true;
      }
      if (Progress.OnProgress && count > 0)
        Progress.OnProgress(Progress.Sender, static_cast<int32_t>(int64_t{i} * 100 / count));
      if (IsAborting(Progress) || i + 1 >= count || i == wanted) break;
    }
  });
  if (completed) {
    TIMBitmap* result = single ? single.get() : state.Canvas.get();
    if (result != nullptr) {
      Bitmap.AssignFrom(*result);
      if (native != imNoFormat && Bitmap.GetPixelFormat() != native) Bitmap.SetPixelFormat(native);
    }
  }
  state.Canvas.reset();
  if (!IsAborting(Progress) && !damage.empty()) NoteDamagedData(damageTag, damage, std::move(damageNumbers));
  Params.SetAllImageIndexes(wanted);
  return count;
}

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
#include "platform/files.h"

namespace gifcompose_detail {
namespace {

TColor GifColor(const TIMRGB& c) { return static_cast<TColor>(c.Red | (c.Green << 8) | (c.Blue << 16)); }

}  // namespace

// The screen as the frames so far have left it, and what the last frame's
// disposal does before the next one is drawn.
struct TComposeState {
  std::unique_ptr<TIMBitmap> Canvas;
  uint8_t PrevDisposal = 0;
  int32_t PrevX = 0, PrevY = 0, PrevWidth = 0, PrevHeight = 0;
  // With disposal 3: the canvas under the last frame (colour and alpha)
  // as it was before the frame was drawn, and where it goes back; null
  // when the frame lay wholly outside the canvas.
  std::unique_ptr<TIMBitmap> Under;
  int32_t UnderX = 0, UnderY = 0;
};

// A composition as far as it has come: the frames composed (the last one,
// Composed), the last frame of a file of one frame, and what the picture
// reports of them.
struct TComposition {
  TComposeState Compose;
  std::unique_ptr<TIMBitmap> Single;
  int32_t Composed = -1;
  TIMPixelFormatKind Native = imNoFormat;
  // The pixels of the frames decoded so far.
  int64_t FramePixels = 0;
  // The first damaged frame's note: the frames drawn over it do not mend it.
  std::string Damage, DamageTag;
  std::vector<int64_t> DamageNumbers;
};

}  // namespace gifcompose_detail

struct TGifComposeCache::TState {
  TFileStamp Stamp;
  int64_t Start = 0;
  bool Indexed = false;
  TGifFrameIndex Index;
  // The decoder the kept screen was made with: another one starts afresh.
  TGifLzwDecodeProc Decoder = nullptr;
  gifcompose_detail::TComposition Kept;  // Composed -1: no screen kept
};

TGifComposeCache::TGifComposeCache() = default;
TGifComposeCache::~TGifComposeCache() = default;
void TGifComposeCache::Clear() { State.reset(); }

namespace gifcompose_detail {
namespace {

// The cache's state for the GIF at `start` of the stream, made afresh for
// another file; null (and the cache cleared) when the stream is no open
// file, whose content nothing identifies.
TGifComposeCache::TState* CacheStateFor(TGifComposeCache* cache, TStream& stream, int64_t start) {
  if (cache == nullptr) return nullptr;
  auto* handle = dynamic_cast<THandleStream*>(&stream);
  TFileStamp stamp;
  if (handle == nullptr || !GetOpenFileStamp(handle->Handle(), stamp)) {
    cache->Clear();
    return nullptr;
  }
  TGifComposeCache::TState* state = cache->State.get();
  if (state == nullptr || !(state->Stamp == stamp) || state->Start != start) {
    cache->State = std::make_unique<TGifComposeCache::TState>();
    state = cache->State.get();
    state->Stamp = stamp;
    state->Start = start;
  }
  return state;
}

// The pixel budget holds the canvas a frame is drawn on: the logical
// screen, widened to the frame and to the canvas so far (it only grows:
// one frame may widen it and another make it taller). Beyond it the
// composition is refused ("budget") before its memory is asked for. The
// screen is no claim on the frames' data: a small sticker may lie on a
// large screen. Beyond kGifFreeScreenPixels it is held to the file's size
// ("ratio"), so a tiny file cannot ask for a gigabyte of canvas.
void CheckCanvasSize(const TComposeState& st, const TIMBitmap& frame, const TIOParamsVals& params,
                     int64_t fileBytes) {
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
  // fileBytes is at most the file's size, so the product stays in 64 bits.
  if (w * h > kGifFreeScreenPixels && w * h > kGifScreenPixelsPerFileByte * std::max<int64_t>(fileBytes, 0)) {
    const int64_t decoded = w * h * 3;
    FailRead(kIOTagRatio, RatioMessage(fileBytes, decoded), {fileBytes, decoded});
  }
}

// The part of the rectangle (x, y, width, height) inside the canvas;
// false when nothing of it is.
bool ClipToCanvas(const TIMBitmap& canvas, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, canvas.Width());
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, canvas.Height());
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  if (x1 <= x0 || y1 <= y0) return false;
  width = static_cast<int32_t>(x1 - x0);
  height = static_cast<int32_t>(y1 - y0);
  x = x0;
  y = y0;
  return true;
}

// Keeps the canvas under the frame about to be drawn (its colour and
// alpha), for its disposal 3 to put back.
void KeepUnder(TComposeState& st, int32_t x, int32_t y, int32_t width, int32_t height) {
  st.Under.reset();
  TIMBitmap& canvas = *st.Canvas;
  if (!ClipToCanvas(canvas, x, y, width, height)) return;
  auto under = std::make_unique<TIMBitmap>();
  under->SetLocation(imInMemory);
  if (!under->AllocateImage(width, height, im24RGB)) FailRead(kIOTagAlloc);
  canvas.CopyRectangleTo(*under, x, y, 0, 0, width, height);
  canvas.GetAlphaBitmap()->CopyRectangleTo(*under->GetAlphaBitmap(), x, y, 0, 0, width, height);
  st.Under = std::move(under);
  st.UnderX = x;
  st.UnderY = y;
}

// Draws Frame onto the canvas, whose size CheckCanvasSize has allowed;
// false when its memory cannot be had. The previous frame's disposal comes
// first: 2 clears its area to the background (alpha 0), 3 puts back what
// was under it; 0, 1 and the values without a meaning leave it.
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
  if (st.PrevDisposal == 3 && canvas != nullptr && st.Under != nullptr) {
    TIMBitmap& under = *st.Under;
    under.CopyRectangleTo(*canvas, 0, 0, st.UnderX, st.UnderY, under.Width(), under.Height());
    under.GetAlphaBitmap()->CopyRectangleTo(*canvas->GetAlphaBitmap(), 0, 0, st.UnderX, st.UnderY, under.Width(),
                                            under.Height());
  }
  st.Under.reset();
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
  if (params.GifAction == 3) KeepUnder(st, params.GifXPos, params.GifYPos, frame.Width(), frame.Height());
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

// Gives Bitmap the picture: the storage itself where Bitmap keeps its own
// in memory or a file (the location chosen again as a copy would choose
// it), a copy into a class-library bitmap.
void HandOver(TIMBitmap& picture, TIMBitmap& Bitmap) {
  const TIMStorageLocation location = Bitmap.Location();
  if (location == imTBitmap) {
    Bitmap.AssignFrom(picture);
    return;
  }
  picture.MoveStorageTo(Bitmap);
  if (Bitmap.Location() != location) Bitmap.SetLocation(location);
}

// The last frame a read of `wanted` composes, once the file's frame count
// is known: the wanted one, the last one for a negative index or one past
// the last, and never beyond the cap.
int32_t LastFrameFor(int32_t wanted, int32_t count) {
  const int32_t last = std::min(count, kGifComposeFrameCap) - 1;
  return wanted >= 0 && wanted < last ? wanted : last;
}

}  // namespace
}  // namespace gifcompose_detail

int32_t ReadGifComposed(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                        bool ParamsOnly, TGifComposeCache* Cache) {
  using namespace gifcompose_detail;
  const int64_t start = Stream.GetPosition();
  TGifComposeCache::TState* kept = CacheStateFor(Cache, Stream, start);
  int32_t count = 0;
  if (ParamsOnly) {
    std::unique_ptr<TIMMask> mask;
    if (kept != nullptr && kept->Indexed) {
      GifReadIndexedFrame(Stream, kept->Index, Params.GifImageIndex, Bitmap, Params, Progress, true, mask, false,
                          true);
      return static_cast<int32_t>(kept->Index.Frames.size());
    }
    TGifFrameIndex index;
    GifReadStream(Stream, Bitmap, count, Params, Progress, true, mask, false, &index);
    if (kept != nullptr && !IsAborting(Progress)) {
      kept->Index = std::move(index);
      kept->Indexed = true;
    }
    return count;
  }
  const int32_t wanted = Params.GifImageIndex;
  ProgressRecord silent;
  silent.Aborting = Progress.Aborting;
  ProgressRecord& readerProgress = wanted <= 0 ? Progress : silent;
  const TGifLzwDecodeProc decoder = Params.GifLzwDecompress;

  // The file's index: the cache's, or made by the first frame's read.
  TGifFrameIndex ownIndex;
  bool indexed = false;
  TGifFrameIndex* index = &ownIndex;
  if (kept != nullptr) {
    index = &kept->Index;
    indexed = kept->Indexed;
  }
  // A frame after the one the cache holds starts from that one.
  TComposition comp;
  if (kept != nullptr && indexed && kept->Kept.Composed >= 0 && kept->Decoder == decoder) {
    const int32_t frames = static_cast<int32_t>(index->Frames.size());
    if (LastFrameFor(wanted, frames) > kept->Kept.Composed) comp = std::move(kept->Kept);
  }
  if (kept != nullptr) kept->Kept = TComposition{};
  const int32_t first = comp.Composed + 1;
  bool completed = comp.Composed >= 0;
  if (indexed) count = static_cast<int32_t>(index->Frames.size());
  // A failure raised here (a canvas refused, memory) is kept with its note
  // like a reader's.
  GuardReader(Progress, [&] {
    for (int32_t i = first; i < kGifComposeFrameCap; ++i) {
      auto frame = std::make_unique<TIMBitmap>();
      Stream.SetPosition(start);
      Params.SetAllImageIndexes(i);
      std::unique_ptr<TIMMask> mask;
      if (indexed) {
        GifReadIndexedFrame(Stream, *index, i, *frame, Params, readerProgress, false, mask, false, i == first);
      } else {
        // The first read walks the whole file: it counts the frames and
        // finds where each lies.
        GifReadStream(Stream, *frame, count, Params, readerProgress, false, mask, false, index);
        indexed = !IsAborting(Progress);
        if (kept != nullptr) kept->Indexed = indexed;
      }
      if (Cache != nullptr) ++Cache->FramesDecoded;
      const TIMPixelFormatKind frameFormat = frame->GetPixelFormat();
      if (IsAborting(Progress)) break;
      if (comp.Damage.empty() && !LastIODamage().empty()) {
        comp.Damage = LastIODamage();
        comp.DamageTag = LastIODamageTag();
        comp.DamageNumbers = LastIODamageNumbers();
      }
      if (mask) frame->GetAlphaBitmap()->CopyFromMask(mask.get());
      if (count > 1) {
        // Each frame's size is held to the data after it by the reader;
        // all of them together to what the file's data can give.
        comp.FramePixels += int64_t{frame->Width()} * frame->Height();
        CheckDecodedFromData(comp.FramePixels, index->Size, kGifMaxPixelsPerDataByte);
        CheckCanvasSize(comp.Compose, *frame, Params, index->Size);
        if (!ComposeFrame(comp.Compose, *frame, Params)) {
          SetAborting(Progress);
          break;
        }
        comp.Single.reset();
      } else {
        comp.Single = std::move(frame);
      }
      if (count > 0) {
        comp.Native = frameFormat;
        comp.Composed = i;
        completed = true;
      }
      if (Progress.OnProgress && count > 0)
        Progress.OnProgress(Progress.Sender, static_cast<int32_t>(int64_t{i} * 100 / count));
      if (IsAborting(Progress) || i + 1 >= count || i >= LastFrameFor(wanted, count)) break;
    }
  });
  // The screen is kept for a later frame when there is one to ask for,
  // and when its copy costs at most a sixteenth of the largest picture: a
  // larger screen is composed afresh for each frame rather than held twice.
  const bool keep = kept != nullptr && !IsAborting(Progress) && count > 1 && comp.Composed >= 0 &&
                    comp.Composed < LastFrameFor(-1, count) && comp.Compose.Canvas != nullptr &&
                    int64_t{comp.Compose.Canvas->Width()} * comp.Compose.Canvas->Height() <= kGifKeptScreenPixels;
  if (completed) {
    TIMBitmap* result = comp.Single ? comp.Single.get() : comp.Compose.Canvas.get();
    if (result != nullptr) {
      if (keep)
        Bitmap.AssignFrom(*result);
      else
        HandOver(*result, Bitmap);
      if (comp.Native != imNoFormat && Bitmap.GetPixelFormat() != comp.Native) Bitmap.SetPixelFormat(comp.Native);
    }
  }
  if (!IsAborting(Progress) && !comp.Damage.empty())
    NoteDamagedData(comp.DamageTag, comp.Damage, std::vector<int64_t>(comp.DamageNumbers));
  if (keep) {
    kept->Kept = std::move(comp);
    kept->Decoder = decoder;
  }
  Params.SetAllImageIndexes(wanted);
  return count;
}

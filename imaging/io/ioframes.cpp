// The shape every per-format load and save of the I/O component follows,
// and the entry points that choose a codec.
#include <cstring>
#include <exception>
#include <string_view>

#include "imaging/io/imagingio.h"
#include "imaging/io/iothreads.h"
#include "imaging/model/bitmap/imalphafill.h"
#include "platform/files.h"
#include "platform/sysutils.h"

ProgressRecord TImagingIO::MakeProgressRecord() {
  ProgressRecord progress;
  progress.OnProgress = ProgressMethod;
  progress.Sender = this;
  progress.Aborting = &AbortFlag;
  return progress;
}

namespace detail {
namespace {

// Fires the finish event when the frame ends, on every path (an exception
// included, which then also marks the operation failed).
class TFinishGuard {
 public:
  explicit TFinishGuard(TImagingIO& io) : io_(io), exceptions_(std::uncaught_exceptions()) {}
  ~TFinishGuard() noexcept(false) {
    if (std::uncaught_exceptions() > exceptions_) io_.AbortFlag.store(1);
    try {
      io_.SignalWorkDone();
    } catch (...) {
      // A failing handler must not replace the exception under way.
      if (std::uncaught_exceptions() == exceptions_) throw;
    }
  }
  TFinishGuard(const TFinishGuard&) = delete;
  TFinishGuard& operator=(const TFinishGuard&) = delete;

 private:
  TImagingIO& io_;
  int exceptions_;
};

}  // namespace
}  // namespace detail

void TImagingIO::FinishLoad(const TIOLoadSteps& Steps, std::unique_ptr<TIMMask> Mask) {
  if (Steps.ResetDpi) ResetUnsetDpi();
  if (Mask) workingBitmap_->GetAlphaBitmap()->CopyFromMask(Mask.get());
  // Whatever way the reader gave its alpha, the one rule decides whether
  // the picture counts as opaque.
  AlphaChannelFilled(*workingBitmap_);
  const bool dpi = Steps.DpiAfterFailure || AbortFlag.load() == 0;
  if (dpi && Steps.EqualizeDpi && AutoAdjustDPI) EqualizeDpi();
  parameters_->FileKind = Steps.FileKind;
  if (dpi && Steps.TellView && attachedImaging_) {
    AttachedViewSetDpiX(parameters_->DpiX);
    AttachedViewSetDpiY(parameters_->DpiY);
  }
  RefreshTarget();
}

void TImagingIO::LoadStreamFrame(TStream& Stream, const TIOLoadSteps& Steps, const TIOStreamReader& Reader) {
  AbortFlag.store(0);
  detail::TFinishGuard finish(*this);
  if (Steps.ParamsOnly) {
    ProbeInFrame(&Stream, nullptr, Steps, Reader);
    return;
  }
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  parameters_->ResetMetadata();
  ProgressRecord progress = MakeProgressRecord();
  workingBitmap_->DiscardAlpha(false, clWhite);
  std::unique_ptr<TIMMask> mask;
  Reader(Stream, *workingBitmap_, *parameters_, progress, mask);
  parameters_->FileName.clear();
  FinishLoad(Steps, std::move(mask));
}

void TImagingIO::LoadFileFrame(const std::string& FileName, const TIOLoadSteps& Steps,
                               const TIOStreamReader& Reader) {
  // Until the file is open a failure leaves the abort byte set: a load
  // that finds no working bitmap, or no file, has failed.
  AbortFlag.store(1);
  detail::TFinishGuard finish(*this);
  if (Steps.ParamsOnly) {
    ProbeInFrame(nullptr, &FileName, Steps, Reader);
    return;
  }
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  parameters_->ResetMetadata();
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  AbortFlag.store(0);
  ProgressRecord progress = MakeProgressRecord();
  workingBitmap_->DiscardAlpha(false, clWhite);
  std::unique_ptr<TIMMask> mask;
  Reader(file, *workingBitmap_, *parameters_, progress, mask);
  // The name is in place before the view refreshes and the finish event
  // fires, so both see the file just read.
  parameters_->FileName = FileName;
  FinishLoad(Steps, std::move(mask));
}

void TImagingIO::ProbeInFrame(TStream* Stream, const std::string* FileName, const TIOLoadSteps& Steps,
                              const TIOStreamReader& Reader) {
  parameters_->FileKind = Steps.FileKind;
  parameters_->ResetMetadata();
  // Silent: a probe reports no progress, only the abort byte.
  ProgressRecord silent;
  silent.Aborting = &AbortFlag;
  std::unique_ptr<TFileStream> file;
  try {
    if (FileName != nullptr) {
      AbortFlag.store(1);
      file = std::make_unique<TFileStream>(*FileName, fmOpenRead | fmShareDenyWrite);
      Stream = file.get();
    }
    AbortFlag.store(0);
    // The readers want a bitmap even for the description; a scratch one
    // keeps the working bitmap as it is.
    TIMBitmap scratch;
    std::unique_ptr<TIMMask> mask;
    Reader(*Stream, scratch, *parameters_, silent, mask);
    if (AbortFlag.load() != 0) parameters_->FileKind = 0;
  } catch (...) {
    // A probe never passes an exception on: the unknown kind says it.
    AbortFlag.store(1);
    parameters_->FileKind = 0;
  }
  // Named and closed before the finish event.
  if (file) parameters_->FileName = *FileName;
  file.reset();
}

namespace detail {
namespace {

void PrepareForWriter(TIMBitmap& bitmap, const TIOSaveSteps& steps, std::unique_ptr<TIMMask>& mask) {
  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  if (steps.ConvertTo24 && format != im24RGB && format != im1g) bitmap.SetPixelFormat(im24RGB);
  if (steps.AlphaAsMask && bitmap.HasAlphaBitmap()) {
    mask = std::make_unique<TIMMask>();
    bitmap.GetAlphaBitmap()->CopyToMask(*mask);
  }
}

}  // namespace
}  // namespace detail

void TImagingIO::SaveStreamFrame(TStream& Stream, const TIOSaveSteps& Steps, const TIOStreamWriter& Writer) {
  AbortFlag.store(0);
  detail::TFinishGuard finish(*this);
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  std::unique_ptr<TIMMask> mask;
  detail::PrepareForWriter(*workingBitmap_, Steps, mask);
  ProgressRecord progress = MakeProgressRecord();
  Writer(Stream, *workingBitmap_, *parameters_, progress, mask.get());
}

void TImagingIO::SaveFileFrame(const std::string& FileName, const TIOSaveSteps& Steps,
                               const TIOStreamWriter& Writer) {
  AbortFlag.store(1);
  detail::TFinishGuard finish(*this);
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  std::unique_ptr<TIMMask> mask;
  detail::PrepareForWriter(*workingBitmap_, Steps, mask);
  // The file is written in full first and then put in place, so a failed
  // write never leaves a user's earlier file damaged or half replaced.
  TMemoryStream data;
  AbortFlag.store(0);
  ProgressRecord progress = MakeProgressRecord();
  Writer(data, *workingBitmap_, *parameters_, progress, mask.get());
  if (AbortFlag.load() != 0) return;
  const std::string_view bytes(reinterpret_cast<const char*>(data.Memory()), static_cast<size_t>(data.GetSize()));
  if (!AtomicReplaceFile(FileName, bytes)) {
    AbortFlag.store(1);
    throw EFCreateError("Cannot create file \"" + FileName + "\"");
  }
  parameters_->FileName = FileName;
  parameters_->FileKind = Steps.FileKind;
}

void TImagingIO::DispatchMissing() {
  AbortFlag.store(1);
  SignalWorkDone();
}

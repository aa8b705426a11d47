// The shape every per-format load and save of the I/O component follows,
// and the entry points that choose a codec.
#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>

#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iothreads.h"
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

// A refused picture is no picture: nothing of what the reader had made of
// it (the rows read before the refusal, or the size alone) stays. A
// class-library bitmap the working bitmap wraps is emptied in place, so
// that it stays wrapped.
void EmptyRefusedPicture(TIMBitmap& bitmap) {
  if (bitmap.Location() == imTBitmap && bitmap.GetVclBitmap() != nullptr) {
    bitmap.DiscardAlpha(false, clWhite);
    bitmap.GetVclBitmap()->SetSize(0, 0);
    bitmap.SyncWithVclBitmap();
    return;
  }
  bitmap.ReleaseImage(true);
}

}  // namespace
}  // namespace detail

void TImagingIO::FinishLoad(const TIOLoadSteps& Steps, std::unique_ptr<TIMMask> Mask) {
  if (AbortFlag.load() != 0) {
    if (!Steps.BitmapGiven) detail::EmptyRefusedPicture(*workingBitmap_);
    Mask.reset();
  }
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

void TImagingIO::CallReader(const TIOStreamReader& Reader, const TIOLoadSteps& Steps, TStream& Stream,
                            ProgressRecord& Progress, std::unique_ptr<TIMMask>& Mask) {
  try {
    Reader(Stream, *workingBitmap_, *parameters_, Progress, Mask);
  } catch (...) {
    // The exception goes on to the caller; the picture goes as for any
    // other failure.
    if (!Steps.BitmapGiven) detail::EmptyRefusedPicture(*workingBitmap_);
    throw;
  }
}

void TImagingIO::LoadStreamFrame(TStream& Stream, const TIOLoadSteps& Steps, const TIOStreamReader& Reader,
                                  const TIOLoadAdmit& Admit) {
  AbortFlag.store(0);
  detail::TFinishGuard finish(*this);
  // The notes of this load only: an earlier load's failure is gone, and a
  // failure passed over inside this one (a missing thumbnail) is no
  // failure of the load.
  TIOReadScope read;
  if (Steps.ParamsOnly) {
    ProbeInFrame(&Stream, nullptr, Steps, Reader);
    read.SetSucceeded(AbortFlag.load() == 0);
    return;
  }
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  if (Admit && !Admit(Stream)) {
    AbortFlag.store(1);
    return;
  }
  parameters_->ResetMetadata();
  ProgressRecord progress = MakeProgressRecord();
  workingBitmap_->DiscardAlpha(false, clWhite);
  std::unique_ptr<TIMMask> mask;
  CallReader(Reader, Steps, Stream, progress, mask);
  read.SetSucceeded(AbortFlag.load() == 0);
  parameters_->FileName.clear();
  FinishLoad(Steps, std::move(mask));
}

void TImagingIO::LoadFileFrame(const std::string& FileName, const TIOLoadSteps& Steps,
                               const TIOStreamReader& Reader) {
  // Until the file is open a failure leaves the abort byte set: a load
  // that finds no working bitmap, or no file, has failed.
  AbortFlag.store(1);
  detail::TFinishGuard finish(*this);
  TIOReadScope read;
  if (Steps.ParamsOnly) {
    ProbeInFrame(nullptr, &FileName, Steps, Reader);
    read.SetSucceeded(AbortFlag.load() == 0);
    return;
  }
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  parameters_->ResetMetadata();
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  AbortFlag.store(0);
  ProgressRecord progress = MakeProgressRecord();
  workingBitmap_->DiscardAlpha(false, clWhite);
  std::unique_ptr<TIMMask> mask;
  CallReader(Reader, Steps, file, progress, mask);
  read.SetSucceeded(AbortFlag.load() == 0);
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
    // The reason follows the name, as the file stream gives it.
    const std::string reason = std::strerror(errno);
    AbortFlag.store(1);
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
  }
  parameters_->FileName = FileName;
  parameters_->FileKind = Steps.FileKind;
}

void TImagingIO::DispatchMissing() {
  AbortFlag.store(1);
  SignalWorkDone();
}

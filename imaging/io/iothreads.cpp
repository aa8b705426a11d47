#include "imaging/io/iothreads.h"

#include <algorithm>
#include <mutex>

#include "imaging/io/imagingio.h"

TIMIOThread::TIMIOThread(TImagingIO& Owner, TIOCallKind CallKind_) : OwnerIO(Owner), CallKind(CallKind_) {}

void TIMIOThread::Launch(TIMIOThread* Thread) {
  Thread->OwnerIO.AddThread(Thread);
  Thread->Resume();
}

void TIMIOThread::StartWithFileName(TImagingIO& Owner, const std::string& FileName,
                                    std::function<void(const std::string&)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctFileName);
  t->fileName_ = FileName;
  t->procFileName_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithStream(TImagingIO& Owner, TStream& Stream, std::function<void(TStream&)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctStream);
  t->stream_ = &Stream;
  t->procStream_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithFileNameFunc(TImagingIO& Owner, const std::string& FileName,
                                        std::function<int32_t(const std::string&)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctFileNameFunc);
  t->fileName_ = FileName;
  t->funcFileName_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithStreamFunc(TImagingIO& Owner, TStream& Stream,
                                      std::function<int32_t(TStream&)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctStreamFunc);
  t->stream_ = &Stream;
  t->funcStream_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithFileNameKind(TImagingIO& Owner, const std::string& FileName, int32_t FileKind,
                                        std::function<void(const std::string&, int32_t)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctFileNameKind);
  t->fileName_ = FileName;
  t->fileKind_ = FileKind;
  t->procFileNameKind_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithStreamKind(TImagingIO& Owner, TStream& Stream, int32_t FileKind,
                                      std::function<void(TStream&, int32_t)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctStreamKind);
  t->stream_ = &Stream;
  t->fileKind_ = FileKind;
  t->procStreamKind_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithIndex(TImagingIO& Owner, int32_t Index, std::function<void(int32_t)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctIndex);
  t->index_ = Index;
  t->procIndex_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithFileNameSize(TImagingIO& Owner, const std::string& FileName, int32_t Width,
                                        int32_t Height, bool WithAlpha,
                                        std::function<void(const std::string&, int32_t, int32_t, bool)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctFileNameSize);
  t->fileName_ = FileName;
  t->width_ = Width;
  t->height_ = Height;
  t->withAlpha_ = WithAlpha;
  t->procFileNameSize_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::StartWithUrl(TImagingIO& Owner, const std::string& Url,
                               std::function<void(const std::string&)> Method) {
  auto* t = CreateSuspended<TIMIOThread>(Owner, ctUrl);
  t->fileName_ = Url;
  t->procFileName_ = std::move(Method);
  Launch(t);
}

void TIMIOThread::Execute() {
  {
    // Under the list lock, so that IsInsideIoThread never sees a half-set id.
    std::lock_guard<TCriticalSection> guard(OwnerIO.ioThreadsLock_);
    ThreadId = GetCurrentThreadId();
  }
  try {
    switch (CallKind) {
      case ctFileName:
      case ctUrl:
        procFileName_(fileName_);
        break;
      case ctStream:
        procStream_(*stream_);
        break;
      case ctFileNameFunc:
        funcFileName_(fileName_);
        break;
      case ctStreamFunc:
        funcStream_(*stream_);
        break;
      case ctFileNameKind:
        procFileNameKind_(fileName_, fileKind_);
        break;
      case ctStreamKind:
        procStreamKind_(*stream_, fileKind_);
        break;
      case ctIndex:
        procIndex_(index_);
        break;
      case ctFileNameSize:
        procFileNameSize_(fileName_, width_, height_, withAlpha_);
        break;
    }
  } catch (...) {
    // Failures end the operation; they never reach the application.
    OwnerIO.AbortFlag.store(1);
  }
  FreeOnTerminate.store(true);
  // Last: once out of the list the owner may be destroyed.
  OwnerIO.RemoveThread(this);
}

// ---- The component's side -------------------------------------------------------------------

void TImagingIO::AddThread(TIMIOThread* Thread) {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  ioThreads_.push_back(Thread);
}

void TImagingIO::RemoveThread(TIMIOThread* Thread) {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  ioThreads_.erase(std::remove(ioThreads_.begin(), ioThreads_.end(), Thread), ioThreads_.end());
}

bool TImagingIO::IsInsideIoThread() {
  const uint32_t self = GetCurrentThreadId();
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  return std::any_of(ioThreads_.begin(), ioThreads_.end(), [self](TIMIOThread* t) { return t->ThreadId == self; });
}

bool TImagingIO::RunsInBackground() { return !OwnsWorkBitmap() && BackgroundMode.load() && !IsInsideIoThread(); }

int32_t TImagingIO::IoThreadCount() {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  return static_cast<int32_t>(ioThreads_.size());
}

void TImagingIO::ResumeThreads() {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  for (TIMIOThread* t : ioThreads_)
    if (t->Suspended()) t->Resume();
}

void TImagingIO::WaitThreads(bool Abort) {
  for (;;) {
    ResumeThreads();
    size_t count;
    {
      std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
      if (Abort) AbortFlag.store(1);
      count = ioThreads_.size();
    }
    if (count == 0) return;
    Sleep(0);
  }
}

namespace detail {
namespace {
// Events go to the view's window only from a worker of a component attached
// to a view that sits in a parent window.
bool PostToView(TImagingIO& io) {
  TIMView* view = io.AttachedImaging();
  return view != nullptr && view->HasParentWindow() && io.IsInsideIoThread();
}
}  // namespace
}  // namespace detail

void TImagingIO::SignalProgress(TObject* Sender, int32_t Percent) {
  if (!OnProgress) return;
  if (detail::PostToView(*this)) {
    PostMessage(attachedImaging_->GetWindowHandle(), IMVM_IOPROGRESS, static_cast<WPARAM>(Percent), 0);
  } else {
    OnProgress(Sender, Percent);
  }
}

void TImagingIO::SignalWorkDone() {
  if (ProgressMethod) ProgressMethod(this, 100);
  if (!OnFinishWork) return;
  if (detail::PostToView(*this)) {
    PostMessage(attachedImaging_->GetWindowHandle(), IMVM_IOFINISHWORK, 0, 0);
  } else {
    OnFinishWork(this);
  }
}

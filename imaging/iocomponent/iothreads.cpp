#include "imaging/iocomponent/iothreads.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "imaging/iocomponent/imagingio.h"
#include "platform/ui/messages.h"

TIMIOThread::TIMIOThread(TImagingIO& Owner, TIOCallKind CallKind_, std::function<void()> Task)
    : OwnerIO(Owner), CallKind(CallKind_), task_(std::move(Task)) {}

void TIMIOThread::Start(TImagingIO& Owner, TIOCallKind CallKind, std::function<void()> Task) {
  auto thread = std::make_unique<TIMIOThread>(Owner, CallKind, std::move(Task));
  TIMIOThread* raw = thread.get();
  Owner.AddThread(std::move(thread));
  raw->Resume();
}

void TIMIOThread::StartWithFileName(TImagingIO& Owner, const std::string& FileName,
                                    std::function<void(const std::string&)> Method) {
  Start(Owner, ctFileName, [Method = std::move(Method), FileName] { Method(FileName); });
}

void TIMIOThread::StartWithStream(TImagingIO& Owner, TStream& Stream, std::function<void(TStream&)> Method) {
  Start(Owner, ctStream, [Method = std::move(Method), &Stream] { Method(Stream); });
}

void TIMIOThread::StartWithFileNameFunc(TImagingIO& Owner, const std::string& FileName,
                                        std::function<int32_t(const std::string&)> Method) {
  // The result is dropped: the finish event tells how the load went.
  Start(Owner, ctFileNameFunc, [Method = std::move(Method), FileName] { Method(FileName); });
}

void TIMIOThread::StartWithStreamFunc(TImagingIO& Owner, TStream& Stream,
                                      std::function<int32_t(TStream&)> Method) {
  Start(Owner, ctStreamFunc, [Method = std::move(Method), &Stream] { Method(Stream); });
}

void TIMIOThread::StartWithFileNameKind(TImagingIO& Owner, const std::string& FileName, int32_t FileKind,
                                        std::function<void(const std::string&, int32_t)> Method) {
  Start(Owner, ctFileNameKind, [Method = std::move(Method), FileName, FileKind] { Method(FileName, FileKind); });
}

void TIMIOThread::StartWithStreamKind(TImagingIO& Owner, TStream& Stream, int32_t FileKind,
                                      std::function<void(TStream&, int32_t)> Method) {
  Start(Owner, ctStreamKind, [Method = std::move(Method), &Stream, FileKind] { Method(Stream, FileKind); });
}

void TIMIOThread::StartWithIndex(TImagingIO& Owner, int32_t Index, std::function<void(int32_t)> Method) {
  Start(Owner, ctIndex, [Method = std::move(Method), Index] { Method(Index); });
}

void TIMIOThread::StartWithFileNameSize(TImagingIO& Owner, const std::string& FileName, int32_t Width,
                                        int32_t Height, bool WithAlpha,
                                        std::function<void(const std::string&, int32_t, int32_t, bool)> Method) {
  Start(Owner, ctFileNameSize, [Method = std::move(Method), FileName, Width, Height, WithAlpha] {
    Method(FileName, Width, Height, WithAlpha);
  });
}

void TIMIOThread::StartWithUrl(TImagingIO& Owner, const std::string& Url,
                               std::function<void(const std::string&)> Method) {
  Start(Owner, ctUrl, [Method = std::move(Method), Url] { Method(Url); });
}

void TIMIOThread::Execute() {
  {
    // Under the list lock, so that IsInsideIoThread never sees a half-set id.
    std::lock_guard<TCriticalSection> guard(OwnerIO.ioThreadsLock_);
    ThreadId = GetCurrentThreadId();
  }
  try {
    task_();
  } catch (...) {
    // Failures end the operation; they never reach the application.
    OwnerIO.AbortFlag.store(1);
  }
  // Last: once out of the running list the owner may be destroyed (its
  // destructor joins this thread before freeing it).
  OwnerIO.RemoveThread(this);
}

// ---- The component's side -------------------------------------------------------------------

void TImagingIO::AddThread(std::unique_ptr<TIMIOThread> Thread) {
  std::vector<std::unique_ptr<TIMIOThread>> finished;
  {
    std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
    ioThreads_.push_back(std::move(Thread));
    finished.swap(finishedThreads_);
  }
  JoinFinished(finished);
}

void TImagingIO::RemoveThread(TIMIOThread* Thread) {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  auto it = std::find_if(ioThreads_.begin(), ioThreads_.end(),
                         [Thread](const std::unique_ptr<TIMIOThread>& t) { return t.get() == Thread; });
  if (it != ioThreads_.end()) {
    finishedThreads_.push_back(std::move(*it));
    ioThreads_.erase(it);
  }
  ioThreadsChanged_.notify_all();
}

void TImagingIO::JoinFinished(std::vector<std::unique_ptr<TIMIOThread>>& Finished) {
  // Outside the list lock: a finished worker only has to leave its thread
  // function, which takes no lock of the component.
  for (auto& t : Finished) {
    t->WaitFor();
    t.reset();
  }
  Finished.clear();
}

bool TImagingIO::IsInsideIoThread() {
  const uint32_t self = GetCurrentThreadId();
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  return std::any_of(ioThreads_.begin(), ioThreads_.end(), [self](const std::unique_ptr<TIMIOThread>& t) { return t->ThreadId == self; });
}

bool TImagingIO::RunsInBackground() { return !OwnsWorkBitmap() && BackgroundMode.load() && !IsInsideIoThread(); }

int32_t TImagingIO::IoThreadCount() {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  return static_cast<int32_t>(ioThreads_.size());
}

void TImagingIO::ResumeThreads() {
  std::lock_guard<TCriticalSection> guard(ioThreadsLock_);
  for (const auto& t : ioThreads_)
    if (t->Suspended()) t->Resume();
}

void TImagingIO::WaitThreads(bool Abort) {
  ResumeThreads();
  std::vector<std::unique_ptr<TIMIOThread>> finished;
  {
    std::unique_lock<TCriticalSection> lock(ioThreadsLock_);
    if (Abort) AbortFlag.store(1);
    // Sleeps until the last running worker has left the list.
    ioThreadsChanged_.wait(lock, [this] { return ioThreads_.empty(); });
    finished.swap(finishedThreads_);
  }
  JoinFinished(finished);
}

namespace detail {
namespace {
// Events go to the view's window only from a worker of a component attached
// to a view that sits in a parent window.
bool PostToView(TImagingIO& io) {
  TIMViewLink* view = io.AttachedImaging();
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

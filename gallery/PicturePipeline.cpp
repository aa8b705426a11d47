#include "gallery/PicturePipeline.h"

#include <algorithm>

#include "imaging/model/core/imparallel.h"
#include "platform/gdi/canvas/pixelmemory.h"

namespace {

// Prepared pictures waiting to be taken, in workers' worth.
constexpr size_t kAhead = 4;

}  // namespace

TPicturePipeline::TPicturePipeline(TPictureMaker& maker, std::vector<const TPictureWork*> pictures, int32_t threads,
                                   TMemoryBudget& budget)
    : maker_(maker),
      budget_(budget),
      pictures_(std::move(pictures)),
      threads_(std::max(threads, 1)),
      slots_(pictures_.size()),
      workerCount_(static_cast<int32_t>(std::min<size_t>(pictures_.size(), static_cast<size_t>(threads_)))),
      // Two freed blocks are kept for each worker (its decoded picture and
      // the scaler's intermediate image, or the turned copy) and two more,
      // for its next picture: that spares mapping (and the kernel zeroing)
      // fresh pages. The count kept before comes back when the pipeline ends.
      keptBlocks_(2 * static_cast<size_t>(workerCount_) + 2) {
  workers_.reserve(static_cast<size_t>(workerCount_));
  try {
    for (int32_t i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { Work(); });
  } catch (...) {
    // Fewer workers still make every picture; none at all would wait forever.
    if (workers_.empty()) throw;
  }
}

TPicturePipeline::~TPicturePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  startable_.notify_all();
  for (std::thread& t : workers_) t.join();
}

std::unique_ptr<TSourcePicture> TPicturePipeline::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (nextTake_ >= slots_.size()) return nullptr;
  TSlot& slot = slots_[nextTake_];
  finished_.wait(lock, [&] { return slot.Done; });
  ++nextTake_;
  std::unique_ptr<TSourcePicture> result = std::move(slot.Result);
  const std::exception_ptr error = slot.Error;
  slot.Error = nullptr;
  lock.unlock();
  startable_.notify_all();
  if (error) std::rethrow_exception(error);
  return result;
}

void TPicturePipeline::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A picture is started only while fewer than kAhead x `threads_` are
    // prepared and not yet taken. A prepared picture holds its encoded
    // outputs, not its decoded pixels (only a worker's picture in hand
    // does), so the window is wide: a worker that finishes early does not
    // sit idle while the build's thread writes an earlier picture.
    startable_.wait(lock, [&] {
      return stop_ || nextStart_ >= slots_.size() || nextStart_ < nextTake_ + kAhead * static_cast<size_t>(threads_);
    });
    if (stop_ || nextStart_ >= slots_.size()) return;
    const size_t k = nextStart_++;
    // The budget serves the pictures in list order: the picture the build
    // waits for is never kept waiting by a later one, whose prepared outputs
    // would then wait for it in turn.
    const uint64_t turn = budget_.TakeTurn();
    ++running_;
    // While pictures wait to be started every worker has one and the row
    // bands of each run on its own thread; toward the end the workers left
    // share the cores out among their pictures' rows.
    const size_t waiting = slots_.size() - nextStart_;
    const int32_t bands = waiting >= static_cast<size_t>(threads_) ? 1 : std::max(1, threads_ / running_);
    lock.unlock();
    SetThreadBandLimit(bands);
    std::unique_ptr<TSourcePicture> result;
    std::exception_ptr error;
    try {
      // Whatever the thread count, the pictures in hand never need more
      // memory together than the budget holds; nor do the prepared ones
      // that wait to be written (a copied source's bytes, say), which keep
      // what they hold reserved until then.
      int64_t bytes = 0;
      std::exception_ptr sizing;
      try {
        bytes = maker_.PictureMemory(*pictures_[k]->Picture);
      } catch (...) {
        sizing = std::current_exception();
      }
      // The turn is served whatever happened before it.
      TMemoryReservation memory(budget_, bytes, turn);
      if (sizing) std::rethrow_exception(sizing);
      result = maker_.PreparePicture(*pictures_[k]);
      if (result) result->Reservation = memory.Split(result->HeldBytes());
    } catch (...) {
      error = std::current_exception();
    }
    SetThreadBandLimit(0);
    lock.lock();
    --running_;
    slots_[k].Result = std::move(result);
    slots_[k].Error = error;
    slots_[k].Done = true;
    finished_.notify_all();
  }
}

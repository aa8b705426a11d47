// Prepares the stale pictures of a build on worker threads, several at a
// time, and hands them to the build's thread in list order, so that reports,
// recorded values and written files come exactly as one thread makes them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gallery/MemoryBudget.h"
#include "gallery/PictureMakerInterface.h"
#include "platform/gdi/canvas/pixelmemory.h"

class TPicturePipeline {
 public:
  // Starts `threads` workers on `pictures` (the build's working state of
  // each, in the order the build visits them; they outlive the pipeline). No more than `threads` pictures are decoded at once; a few times
  // as many may wait, prepared (their outputs encoded), to be taken.
  // Each picture's memory (TPictureMaker::PictureMemory) is reserved from
  // `budget` before it is decoded; when it is prepared, what it holds until
  // it is written (TSourcePicture::HeldBytes) stays reserved, with the
  // prepared picture, and the rest is released.
  TPicturePipeline(TPictureMaker& maker, std::vector<const TPictureWork*> pictures, int32_t threads,
                   TMemoryBudget& budget = TMemoryBudget::Process());
  // Drops the pictures not yet started and waits for the running ones.
  ~TPicturePipeline();
  TPicturePipeline(const TPicturePipeline&) = delete;
  TPicturePipeline& operator=(const TPicturePipeline&) = delete;

  // The next picture's prepared source, waiting for it; raises what its
  // preparation raised.
  std::unique_ptr<TSourcePicture> Next();

 private:
  struct TSlot {
    bool Done = false;
    std::unique_ptr<TSourcePicture> Result;
    std::exception_ptr Error;
  };
  void Work();

  TPictureMaker& maker_;
  TMemoryBudget& budget_;
  std::vector<const TPictureWork*> pictures_;
  int32_t threads_;
  std::vector<TSlot> slots_;
  int32_t workerCount_;
  TKeptPixelBlocks keptBlocks_;
  std::mutex mutex_;
  std::condition_variable startable_;
  std::condition_variable finished_;
  size_t nextStart_ = 0;
  size_t nextTake_ = 0;
  int32_t running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

// The first picture read on a thread of its own while the window system
// starts and the window is made: on two cores, a large photo's decoding and
// the display's start-up overlap instead of following each other. The form
// takes the result when it shows that very picture, read the same way.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "viewer/viewerpictures.h"

class TImagingIO;

class TPicturePrefetch {
 public:
  // Starts reading page 0 of File with Request.
  TPicturePrefetch(const std::string& File, const TPictureRequest& Request);
  ~TPicturePrefetch();
  TPicturePrefetch(const TPicturePrefetch&) = delete;
  TPicturePrefetch& operator=(const TPicturePrefetch&) = delete;

  // Waits for the read. When it was of File's page 0 with Request and
  // worked, IO gets its parameters and picture, Load its result, and the
  // answer is true (once: the prefetched picture is then given up).
  // Otherwise nothing changes and the caller reads the picture itself.
  bool TakeInto(TImagingIO& IO, const std::string& File, const TPictureRequest& Request, TPictureLoad& Load);

 private:
  std::string file_;
  TPictureRequest request_;
  std::unique_ptr<TImagingIO> io_;  // made and freed on the caller's thread
  TPictureLoad load_;
  std::thread reader_;
};

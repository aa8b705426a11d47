// Every picture the window shows is read the same way: by a reader with an
// I/O component of its own, on a thread of its own. The same options hold
// for every picture (upright by its recorded orientation, the accurate JPEG
// transform, the window's request); the component's own bitmap holds
// whatever a reader makes (a CMYK picture's samples too, which the file's
// press profile then turns into sRGB); and the window goes on while a large
// picture is read. The first picture's read starts while the window system
// starts: on two cores a photo's decoding and the display's start-up
// overlap instead of following each other.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "viewer/viewerpictures.h"

class TImagingIO;

class TPictureReader {
 public:
  TPictureReader();
  // Gives up a read that runs.
  ~TPictureReader();
  TPictureReader(const TPictureReader&) = delete;
  TPictureReader& operator=(const TPictureReader&) = delete;

  // Starts reading image Page of File with Request; a read that runs or
  // was not handed over is given up first.
  void Start(const std::string& File, int32_t Page, const TPictureRequest& Request);
  // A read of File's image Page with Request was started and its picture
  // was not handed over yet.
  bool Holds(const std::string& File, int32_t Page, const TPictureRequest& Request) const;
  // The read started last has ended (true when none was started). Any
  // thread may ask; the reading thread wakes the window system's wait
  // (WakeMessageLoop) as it ends.
  bool Done() const { return done_.load(); }
  // Waits for the read started last and returns its result.
  const TPictureLoad& Wait();
  // Waits at most Ms milliseconds for the read to end; whether it did.
  bool WaitFor(uint32_t Ms);
  // After a read that worked: IO gets its parameters and picture (the
  // storage itself where IO's working bitmap can take it, else a copy),
  // and the reader keeps nothing. False when there is no such picture.
  bool HandOver(TImagingIO& IO);
  // Stops the read early and waits for it; its picture is dropped.
  void GiveUp();

 private:
  void Join();

  std::unique_ptr<TImagingIO> io_;  // made and freed on the caller's thread
  std::string file_;
  int32_t page_ = 0;
  TPictureRequest request_;
  TPictureLoad load_;
  bool holding_ = false;  // a read was started and not handed over or given up
  std::atomic<bool> done_{true};
  std::mutex doneLock_;
  std::condition_variable doneChanged_;
  std::thread thread_;
};

#include "viewer/viewerreader.h"

#include <chrono>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/backend/sdl/sdlloop.h"

TPictureReader::TPictureReader() : io_(std::make_unique<TImagingIO>()) {
  // Pictures upright as the camera or scanner recorded them; the accurate
  // JPEG transform, so that a picture read whole for a zoom shows the
  // file's pixels and its fitted view the same as when it was read reduced
  // (whose transforms are accurate ones); the fast one is off by up to four
  // levels.
  TIOParamsVals& params = io_->Parameters();
  params.JpegEnableAdjustOrientation = 1;
  params.TiffEnableAdjustOrientation = 1;
  params.JpegDCTMethod = 0;
}

TPictureReader::~TPictureReader() { GiveUp(); }

void TPictureReader::Join() {
  if (thread_.joinable()) thread_.join();
}

void TPictureReader::Start(const std::string& File, int32_t Page, const TPictureRequest& Request) {
  GiveUp();
  file_ = File;
  page_ = Page;
  request_ = Request;
  load_ = TPictureLoad{};
  holding_ = true;
  done_.store(false);
  thread_ = std::thread([this] {
    load_ = LoadPicture(*io_, file_, page_, request_);
    {
      std::lock_guard<std::mutex> lock(doneLock_);
      done_.store(true);
    }
    doneChanged_.notify_all();
    WakeMessageLoop();
  });
}

bool TPictureReader::Holds(const std::string& File, int32_t Page, const TPictureRequest& Request) const {
  return holding_ && File == file_ && Page == page_ && Request.FitWidth == request_.FitWidth &&
         Request.FitHeight == request_.FitHeight && Request.ManageColours == request_.ManageColours;
}

bool TPictureReader::WaitFor(uint32_t Ms) {
  std::unique_lock<std::mutex> lock(doneLock_);
  return doneChanged_.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return done_.load(); });
}

const TPictureLoad& TPictureReader::Wait() {
  Join();
  return load_;
}

bool TPictureReader::HandOver(TImagingIO& IO) {
  Join();
  if (!holding_ || !load_.Ok) return false;
  holding_ = false;
  IO.Parameters().CopyFrom(io_->Parameters());
  TIMBitmap& picture = *io_->WorkBitmap();
  TIMBitmap& target = *IO.WorkBitmap();
  // A bitmap kept in a class-library bitmap stays there (which holds the
  // formats the screen draws only); any other takes the storage as it is.
  if (target.Location() == imTBitmap) {
    target.AssignFrom(picture);
    picture.ReleaseImage(true);
  } else {
    picture.MoveStorageTo(target);
  }
  IO.RefreshTarget();
  return true;
}

void TPictureReader::GiveUp() {
  // The load sets the abort byte back as each of its attempts starts: it is
  // set again until the thread ends.
  while (!done_.load()) {
    io_->AbortFlag.store(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Join();
  holding_ = false;
  io_->WorkBitmap()->ReleaseImage(true);
}

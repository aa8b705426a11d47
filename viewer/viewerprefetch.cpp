#include "viewer/viewerprefetch.h"

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"

TPicturePrefetch::TPicturePrefetch(const std::string& File, const TPictureRequest& Request)
    : file_(File), request_(Request), io_(std::make_unique<TImagingIO>()) {
  // As the form's component reads: pictures upright, the accurate JPEG
  // transform.
  TIOParamsVals& params = io_->Parameters();
  params.JpegEnableAdjustOrientation = 1;
  params.TiffEnableAdjustOrientation = 1;
  params.JpegDCTMethod = 0;
  reader_ = std::thread([this] { load_ = LoadPicture(*io_, file_, 0, request_); });
}

TPicturePrefetch::~TPicturePrefetch() {
  if (reader_.joinable()) reader_.join();
}

bool TPicturePrefetch::TakeInto(TImagingIO& IO, const std::string& File, const TPictureRequest& Request,
                                TPictureLoad& Load) {
  if (reader_.joinable()) reader_.join();
  const bool same = io_ && load_.Ok && File == file_ && Request.FitWidth == request_.FitWidth &&
                    Request.FitHeight == request_.FitHeight && Request.ManageColours == request_.ManageColours;
  if (same) {
    IO.Parameters().CopyFrom(io_->Parameters());
    IO.WorkBitmap()->AssignFrom(*io_->WorkBitmap());
    Load = load_;
  }
  io_.reset();
  return same;
}

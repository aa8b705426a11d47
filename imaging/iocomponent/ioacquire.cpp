// What the I/O component offers acquisition sources and the display
// control: the hand-over of a captured bitmap, and the scanner and video
// objects it creates on demand and frees with itself.
#include "imaging/iocomponent/imagingio.h"
#include "platform/sysutils.h"

void TImagingIO::FireAcquireBitmap(TIMBitmap* Bitmap, bool& Handled) {
  if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, Handled);
}

void TImagingIO::AcceptAcquiredBitmap(TIMBitmap* Bitmap, TIOParamsVals*& Params) {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  bool handled = false;
  FireAcquireBitmap(Bitmap, handled);
  if (handled) return;
  Params = parameters_.get();
  if (Bitmap) workingBitmap_->AssignFrom(*Bitmap);
  if (AutoAdjustDPI) EqualizeDpi();
  RefreshTarget();
}

TIMWia* TImagingIO::GetWia() {
  if (!wiaObject_) {
    wiaObject_ = std::make_unique<TIMWia>(this);
    wiaObject_->OnProgress = [this](int32_t Percent) { return WiaProgress(Percent); };
  }
  return wiaObject_.get();
}

bool TImagingIO::AcquireFromScanner(int32_t Index) {
  TIMBitmap scanned;
  TIMWia* wia = GetWia();
  if (!wia->Acquire(Index, scanned)) return false;
  // The parameters describe the picture handed over: its size and the
  // resolution it was scanned at.
  parameters_->Width = scanned.GetWidth();
  parameters_->Height = scanned.GetHeight();
  if (wia->LastDpiX >= 1 && wia->LastDpiX < 1e6) parameters_->SetDpiX(static_cast<int32_t>(Round(wia->LastDpiX)));
  if (wia->LastDpiY >= 1 && wia->LastDpiY < 1e6) parameters_->SetDpiY(static_cast<int32_t>(Round(wia->LastDpiY)));
  TIOParamsVals* params = nullptr;
  AcceptAcquiredBitmap(&scanned, params);
  return true;
}

bool TImagingIO::WiaProgress(int32_t Percent) {
  if (ProgressMethod) ProgressMethod(this, Percent);
  return AbortFlag.load() == 0;
}

TIMDirectShow* TImagingIO::GetDShow() {
  if (!dshowObject_) {
    dshowObject_ = std::make_unique<TIMDirectShow>();
    if (attachedImaging_)
      dshowObject_->SetNotifyWindow(attachedImaging_->GetWindowHandle(), IMVM_DSHOWNEWFRAME, IMVM_DSHOWEVENT);
  }
  return dshowObject_.get();
}

void TImagingIO::RefreshDShowNotifyWindow() {
  if (!attachedImaging_ || !dshowObject_) return;
  const HWND window = attachedImaging_->GetWindowHandle();
  if (window != dshowObject_->NotifyWindow)
    dshowObject_->SetNotifyWindow(window, IMVM_DSHOWNEWFRAME, IMVM_DSHOWEVENT);
}

bool TImagingIO::OpenMediaFile(const std::string& FileName) {
  CloseMediaFile();
  auto media = std::make_unique<TIMDirectShow>();
  if (attachedImaging_)
    media->SetNotifyWindow(attachedImaging_->GetWindowHandle(), IMVM_DSHOWNEWFRAME, IMVM_DSHOWEVENT);
  if (!media->OpenMediaFile(FileName)) return false;
  mediaFileObject_ = std::move(media);
  return true;
}

void TImagingIO::CloseMediaFile() {
  if (!mediaFileObject_) return;
  mediaFileObject_->ReleaseGraph();
  mediaFileObject_.reset();
}

bool TImagingIO::OwnsDeviceObject(LPARAM Param) const {
  if (Param == 0) return false;
  const void* p = reinterpret_cast<const void*>(Param);
  return p == dshowObject_.get() || p == mediaFileObject_.get() || p == wiaObject_.get();
}

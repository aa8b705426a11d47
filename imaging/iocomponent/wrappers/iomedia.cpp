// The I/O component's AVI frames and metafile import.
#include <memory>

#include "imaging/iocomponent/ffmpeg/imavi.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iothreads.h"
#include "imaging/io/metafile/metaimport.h"
#include "platform/files.h"
#include "platform/gdi/metafile/metafile.h"

// ---- AVI frames ----------------------------------------------------------------------------

int32_t TImagingIO::OpenAviFile(const std::string& FileName) {
  AbortFlag.store(0);
  CloseAviFile();
  parameters_->AviFrameCount = 0;
  parameters_->FileName = FileName;
  parameters_->FileKind = 0;
  auto reader = std::make_unique<TAviFrameReader>();
  const int32_t count = reader->Open(FileName);
  if (count <= 0) {
    AbortFlag.store(1);
    return 0;
  }
  avi_ = std::move(reader);
  parameters_->AviFrameCount = count;
  parameters_->AviFrameDelay = 0;
  return count;
}

void TImagingIO::ReadAviFrame(int32_t Index) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithIndex(*this, Index, [this](int32_t index) { ReadAviFrame(index); });
    return;
  }
  AbortFlag.store(0);
  // Compared without sign: a negative index is past the end too.
  if (!PrepareBitmap(TIMPixelFormatSet{}) || !avi_ || !avi_->IsOpen() ||
      static_cast<uint64_t>(static_cast<uint32_t>(Index)) >= static_cast<uint64_t>(avi_->Info().Length)) {
    SignalWorkDone();
    return;
  }
  const TAviStreamInfo& info = avi_->Info();
  parameters_->AviFrameCount = static_cast<int32_t>(info.Length);
  parameters_->AviFrameDelay = AviFrameDelayOf(info);
  // A frame the decoder cannot give leaves the bitmap as it was, and the
  // read has failed.
  if (avi_->ReadFrame(Index, *workingBitmap_, *parameters_))
    RefreshTarget();
  else
    AbortFlag.store(1);
  SignalWorkDone();
}

void TImagingIO::CloseAviFile() { avi_.reset(); }

// ---- Metafiles ------------------------------------------------------------------------------

void TImagingIO::ImportMetafile(const std::string& FileName, int32_t Width, int32_t Height, bool WithAlpha) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileNameSize(*this, FileName, Width, Height, WithAlpha,
                                       [this](const std::string& name, int32_t w, int32_t h, bool alpha) {
                                         ImportMetafile(name, w, h, alpha);
                                       });
    return;
  }
  std::unique_ptr<TFileStream> file = OpenLoadFile(FileName);
  AbortFlag.store(0);
  try {
    TMetafile metafile;
    metafile.LoadFromStream(*file);
    if (Width != 0 && Height != 0 && PrepareBitmap(TIMPixelFormatSet{})) {
      int32_t abort = 0;
      RasterizeMetafile(metafile, Width, Height, WithAlpha, GetBackground(), *workingBitmap_, *parameters_, abort);
      AbortFlag.store(abort != 0 ? 1 : 0);
      if (abort == 0) RefreshTarget();
    }
  } catch (...) {
    // Bytes that are no metafile, or a picture too large to hold, are a
    // failed load like any other reader's, not the caller's exception.
    AbortFlag.store(1);
  }
  parameters_->FileName = FileName;
  SignalWorkDone();
}

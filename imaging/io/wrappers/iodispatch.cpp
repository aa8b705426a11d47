// Entry points of the I/O component that choose a format by extension,
// content or file kind, the loads and saves through format records, and
// the parameter probes.
#include <algorithm>
#include <cctype>
#include <memory>

#include "imaging/io/common/imstreams.h"
#include "imaging/io/download/imdownload.h"
#include "imaging/io/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/iothreads.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/io/wrappers/ioformats.h"
#include "imaging/model/core/imutils.h"
#include "platform/files.h"

namespace detail {
namespace {

std::string LowerExtension(const std::string& name) {
  std::string ext = ExtractFileExt(name);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool HasLoader(int32_t kind) {
  const TIOFormatHooks* hooks = FindFormatHooks(kind);
  return hooks != nullptr && hooks->Reader != nullptr;
}

bool IsMetafileKind(int32_t kind) { return kind == ioWMF || kind == ioEMF; }

}  // namespace
}  // namespace detail

void TImagingIO::RegistryRead(const FormatRecord& Record, TStream* Stream, const std::string* FileName) {
  if (Record.ReadProc == nullptr) {
    DispatchMissing();
    return;
  }
  AbortFlag.store(FileName != nullptr ? 1 : 0);
  if (!PrepareBitmap(TIMPixelFormatSet{})) {
    SignalWorkDone();
    return;
  }
  std::unique_ptr<TFileStream> file;
  if (FileName != nullptr) {
    try {
      file = std::make_unique<TFileStream>(*FileName, fmOpenRead | fmShareDenyWrite);
    } catch (...) {
      SignalWorkDone();
      throw;
    }
    Stream = file.get();
  }
  AbortFlag.store(0);
  ProgressRecord progress = MakeProgressRecord();
  if (FileName != nullptr) parameters_->FileName = *FileName;
  parameters_->FileKind = Record.Kind;
  try {
    Record.ReadProc(*Stream, *workingBitmap_, *parameters_, false, progress);
  } catch (...) {
    // A plug-in's failure is a failed load, not the caller's exception.
    AbortFlag.store(1);
  }
  if (AbortFlag.load() == 0) {
    if (AutoAdjustDPI) EqualizeDpi();
    AttachedViewSetDpiX(parameters_->DpiX);
    AttachedViewSetDpiY(parameters_->DpiY);
  }
  RefreshTarget();
  SignalWorkDone();
}

void TImagingIO::RegistryWrite(const FormatRecord& Record, TStream* Stream, const std::string* FileName) {
  // No writer: nothing is created, the save has failed.
  if (Record.WriteProc == nullptr || Record.WriteProc == &EmptyWriteProc) {
    AbortFlag.store(1);
    return;
  }
  TIOSaveSteps steps;
  steps.FileKind = Record.Kind;
  steps.ConvertTo24 = true;
  const TIOWriteProc write = Record.WriteProc;
  const auto writer = [write](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
    write(s, b, p, pr);
  };
  if (FileName != nullptr) {
    SaveFileFrame(*FileName, steps, writer);
  } else {
    SaveStreamFrame(*Stream, steps, writer);
    parameters_->FileKind = Record.Kind;
  }
}

void TImagingIO::LoadFileByExtension(const std::string& FileName) {
  if (!workingBitmap_) return;
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileName(*this, FileName, [this](const std::string& name) { LoadFileByExtension(name); });
    return;
  }
  if (FileName.empty()) {
    DispatchMissing();
    return;
  }
  if (UrlProtocolKind(FileName) > 0) {
    LoadFromWebAddress(FileName);
    return;
  }
  if (detail::LowerExtension(FileName) == ".avi") {
    // A file that does not open is a failed load (reading from no file
    // would only fire the finish event, with AbortFlag cleared).
    if (OpenAviFile(FileName) > 0)
      ReadAviFrame(parameters_->ImageIndex);
    else
      DispatchMissing();
    CloseAviFile();
    parameters_->FileName = FileName;
    parameters_->FileKind = ioAVI;
    return;
  }
  const FormatRecord* record = FindFormatRecordByExtension(ExtractFileExt(FileName));
  if (record == nullptr) {
    DispatchMissing();
    return;
  }
  if (record->Internal != 0 && (detail::HasLoader(record->Kind) || detail::IsMetafileKind(record->Kind))) {
    LoadKindFileOrMetafile(FileName, record->Kind);
    return;
  }
  parameters_->FileName.clear();
  parameters_->FileKind = 0;
  parameters_->ResetMetadata();
  RegistryRead(*record, nullptr, &FileName);
}

void TImagingIO::LoadFileDetected(const std::string& FileName) {
  const int32_t kind = DetectFileFormat(FileName, false);
  if (kind != ioUnknown)
    LoadFileAs(FileName, kind);
  else
    LoadFileByExtension(FileName);
}

void TImagingIO::LoadFileAs(const std::string& FileName, int32_t Kind) {
  const FormatRecord* record = FindFormatRecordByKind(Kind);
  if (record == nullptr) return;
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileNameKind(*this, FileName, Kind,
                                       [this](const std::string& name, int32_t kind) { LoadFileAs(name, kind); });
    return;
  }
  if (record->Internal != 0) {
    if (detail::HasLoader(Kind) || detail::IsMetafileKind(Kind))
      LoadKindFileOrMetafile(FileName, Kind);
    else
      LoadFileByExtension(FileName);
    return;
  }
  parameters_->ResetMetadata();
  parameters_->FileName.clear();
  parameters_->FileKind = 0;
  RegistryRead(*record, nullptr, &FileName);
}

void TImagingIO::LoadStreamDetected(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const int32_t kind = DetectStreamFormat(Stream);
  Stream.SetPosition(start);
  // WBMP has no content test of its own worth trusting in a stream: only
  // an explicit kind reads it.
  if (kind == ioUnknown || kind == ioAVI || kind == ioWBMP) return;
  LoadStreamAs(Stream, kind);
}

bool TImagingIO::StreamKindLoads(int32_t Kind) {
  if (Kind == ioUnknown || Kind == ioAVI || Kind == ioWBMP) return false;
  const FormatRecord* record = FindFormatRecordByKind(Kind);
  return record != nullptr && (record->Internal == 0 || detail::HasLoader(Kind));
}

void TImagingIO::LoadKindFileOrMetafile(const std::string& FileName, int32_t Kind) {
  if (detail::IsMetafileKind(Kind))
    ImportMetafile(FileName, -1, -1, true);
  else
    LoadKindFromFile(FileName, Kind);
}

void TImagingIO::LoadFromWebAddress(const std::string& Url) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithUrl(*this, Url, [this](const std::string& url) { LoadFromWebAddress(url); });
    return;
  }
  // The transfer stops when AbortFlag is set: a flag left from an earlier
  // failure must not end this one before it starts.
  AbortFlag.store(0);
  TMemoryStream stream;
  std::string contentType;
  const bool whole = DownloadToStream(Url, stream, InternetProxy, InternetProxyUser, InternetProxyPassword,
                                      ProgressMethod, this, &AbortFlag, contentType);
  if (whole) {
    stream.SetPosition(0);
    // An error page or a picture no stream loader reads is a failed load,
    // which the caller learns from AbortFlag and the finish event.
    const int32_t kind = DetectStreamFormat(stream);
    if (StreamKindLoads(kind)) {
      stream.SetPosition(0);
      LoadStreamAs(stream, kind);
      return;
    }
  }
  DispatchMissing();
}

void TImagingIO::LoadStreamAs(TStream& Stream, int32_t Kind) {
  if (Kind == ioUnknown) {
    LoadStreamDetected(Stream);
    return;
  }
  const FormatRecord* record = FindFormatRecordByKind(Kind);
  if (record == nullptr) return;
  if (RunsInBackground()) {
    TIMIOThread::StartWithStreamKind(*this, Stream, Kind, [this](TStream& s, int32_t kind) { LoadStreamAs(s, kind); });
    return;
  }
  if (record->Internal != 0) {
    // Kinds without a stream loader (metafiles, PostScript, PDF) do nothing.
    if (detail::HasLoader(Kind)) LoadKindBody(Stream, Kind, nullptr);
    return;
  }
  parameters_->ResetMetadata();
  parameters_->FileName.clear();
  parameters_->FileKind = 0;
  RegistryRead(*record, &Stream, nullptr);
}

void TImagingIO::LoadFromBuffer(const void* Buffer, int32_t Size, int32_t Kind) {
  TIMMemStream stream(Buffer, Size);
  if (Kind == ioUnknown)
    LoadStreamDetected(stream);
  else
    LoadStreamAs(stream, Kind);
}

void TImagingIO::SaveFileByExtension(const std::string& FileName) {
  if (FileName.empty()) return;
  const int32_t kind = SaveKindOfExtension(detail::LowerExtension(FileName));
  if (kind != 0) {
    SaveKindToFile(FileName, kind);
    return;
  }
  const FormatRecord* record = FindFormatRecordByExtension(ExtractFileExt(FileName));
  if (record == nullptr || record->WriteProc == nullptr || record->WriteProc == &EmptyWriteProc) {
    AbortFlag.store(1);
    return;
  }
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileName(*this, FileName, [this](const std::string& name) { SaveFileByExtension(name); });
    return;
  }
  RegistryWrite(*record, nullptr, &FileName);
}

void TImagingIO::SaveStreamAs(TStream& Stream, int32_t Kind) {
  const TIOFormatHooks* hooks = FindFormatHooks(Kind);
  if (hooks != nullptr) {
    SaveKindToStream(Stream, Kind);
    return;
  }
  const FormatRecord* record = FindFormatRecordByKind(Kind);
  if (record == nullptr || record->WriteProc == nullptr || record->WriteProc == &EmptyWriteProc) {
    AbortFlag.store(1);
    return;
  }
  if (RunsInBackground()) {
    TIMIOThread::StartWithStreamKind(*this, Stream, Kind, [this](TStream& s, int32_t kind) { SaveStreamAs(s, kind); });
    return;
  }
  RegistryWrite(*record, &Stream, nullptr);
}

// ---- Probes --------------------------------------------------------------------------------

void TImagingIO::ProbeStreamParamsAs(TStream& Stream, int32_t Kind) { ProbeBody(Stream, Kind, false); }

void TImagingIO::ProbeBody(TStream& Stream, int32_t Kind, bool FileForm) {
  parameters_->FileKind = Kind;
  parameters_->ResetMetadata();
  ProgressRecord progress;
  progress.Aborting = &AbortFlag;
  AbortFlag.store(0);
  try {
    const TIOFormatHooks* hooks = FindFormatHooks(Kind);
    // A camera raw file is described only from a stream; the file form
    // asks its format record, as for the kinds without a reader here.
    if (FileForm && Kind == ioRAW) hooks = nullptr;
    if (hooks != nullptr && hooks->Reader != nullptr) {
      // The readers want a bitmap even for the description; a scratch one
      // keeps the working bitmap as it is.
      TIMBitmap scratch;
      std::unique_ptr<TIMMask> mask;
      hooks->Reader(*this, Stream, scratch, *parameters_, progress, mask, true);
    } else if (const FormatRecord* record = FindFormatRecordByKind(Kind); record != nullptr && record->ReadProc) {
      TIMBitmap scratch;
      record->ReadProc(Stream, scratch, *parameters_, true, progress);
    }
    if (AbortFlag.load() != 0) parameters_->FileKind = 0;
  } catch (...) {
    parameters_->FileKind = 0;
  }
  SignalWorkDone();
}

void TImagingIO::ProbeFileParamsAs(const std::string& FileName, int32_t Kind) {
  try {
    AbortFlag.store(1);
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    ProbeBody(file, Kind, true);
    parameters_->FileName = FileName;
  } catch (...) {
    parameters_->FileKind = 0;
    SignalWorkDone();
  }
}

void TImagingIO::ProbeFileParams(const std::string& FileName) { ProbeFileParamsAs(FileName, DetectFileFormat(FileName, true)); }

void TImagingIO::ProbeStreamParams(TStream& Stream) {
  ProbeStreamParamsAs(Stream, DetectStreamFormat(Stream));
}

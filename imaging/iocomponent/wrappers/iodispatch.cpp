// Entry points of the I/O component that choose a format by extension,
// content or file kind, the loads and saves through format records, and
// the parameter probes.
#include <algorithm>
#include <cctype>
#include <memory>

#include "imaging/io/common/imstreams.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/iocomponent/download/imdownload.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/iocomponent/iothreads.h"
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
  const TIOFormatRow* hooks = FindFormatRow(kind);
  return hooks != nullptr && hooks->Reader != nullptr;
}

bool RoutesTo(int32_t kind, TIOLoadRoute route) {
  const TIOFormatRow* row = FindFormatRow(kind);
  return row != nullptr && row->Route == route;
}

bool ReadOnlyByKind(int32_t kind) {
  const TIOFormatRow* row = FindFormatRow(kind);
  return row != nullptr && row->ReadOnlyByKind;
}

bool IsMetafileKind(int32_t kind) { return RoutesTo(kind, TIOLoadRoute::Metafile); }

// The vector-object, layers and layers-and-objects files: the display
// controls that hold such content read them.
bool IsLayerKind(int32_t kind) { return RoutesTo(kind, TIOLoadRoute::View); }

// Layers go to a display control, objects and layers-and-objects to a
// vector control.
bool LayerViewFits(TIMViewLink* view, int32_t kind) {
  if (view == nullptr) return false;
  if (kind == ioLYR) return view->IsImagingView();
  return (kind == ioIMV || kind == ioALL) && view->IsVectView();
}

bool LoadLayerKind(TIMViewLink& view, TStream& stream, int32_t kind) {
  if (kind == ioLYR) return view.LoadLayersFromStream(stream);
  if (kind == ioIMV) return view.LoadObjectsFromStream(stream);
  return view.LoadLayersAndObjectsFromStream(stream);
}

}  // namespace
}  // namespace detail

void TImagingIO::RegistryRead(const FormatRecord& Record, TStream* Stream, const std::string* FileName) {
  if (Record.ReadProc == nullptr) {
    DispatchMissing();
    return;
  }
  // A format record's reader leaves unset resolutions alone, and a failed
  // read skips the resolution steps.
  TIOLoadSteps steps;
  steps.FileKind = Record.Kind;
  steps.ResetDpi = false;
  steps.DpiAfterFailure = false;
  const TIOReadProc read = Record.ReadProc;
  const int32_t kind = Record.Kind;
  const auto reader = [read, kind](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                                   std::unique_ptr<TIMMask>&) {
    p.FileKind = kind;
    try {
      read(s, b, p, false, pr);
    } catch (...) {
      // A plug-in's failure is a failed load, not the caller's exception.
      SetAborting(pr);
    }
  };
  if (FileName != nullptr)
    LoadFileFrame(*FileName, steps, reader);
  else
    LoadStreamFrame(*Stream, steps, reader);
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
  if (record->Internal != 0 && detail::IsLayerKind(record->Kind)) {
    LoadLayerFileAs(FileName, record->Kind);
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
    if (detail::IsLayerKind(Kind))
      LoadLayerFileAs(FileName, Kind);
    else if (detail::HasLoader(Kind) || detail::IsMetafileKind(Kind))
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
  // A kind without a content test worth trusting in a stream (WBMP) is read
  // only when named.
  if (kind == ioUnknown || kind == ioAVI || detail::ReadOnlyByKind(kind)) return;
  LoadStreamAs(Stream, kind);
}

bool TImagingIO::StreamKindLoads(int32_t Kind) {
  if (Kind == ioUnknown || Kind == ioAVI || detail::ReadOnlyByKind(Kind)) return false;
  const FormatRecord* record = FindFormatRecordByKind(Kind);
  return record != nullptr && (record->Internal == 0 || detail::HasLoader(Kind));
}

void TImagingIO::LoadKindFileOrMetafile(const std::string& FileName, int32_t Kind) {
  if (detail::IsMetafileKind(Kind))
    ImportMetafile(FileName, -1, -1, true);
  else
    LoadKindFromFile(FileName, Kind);
}

void TImagingIO::LoadLayerFileAs(const std::string& FileName, int32_t Kind) {
  // Only an attached display control holds layers, and only a vector
  // control holds objects: it reads the file. Without one nothing is
  // loaded, and as no image was read there is no finish event either.
  // Nothing raises from here: a layers or object file that cannot be
  // opened, is damaged, or whose pictures could not all be made sets
  // AbortFlag, so that a load that left layers out never reads as success.
  parameters_->FileKind = Kind;
  TIMViewLink* view = AttachedImaging();
  if (!detail::LayerViewFits(view, Kind)) return;
  AbortFlag.store(0);
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    bool ok = detail::LoadLayerKind(*view, stream, Kind);
    // An object file read as a picture gives the image the objects' size.
    if (ok && Kind == ioIMV) ok = view->SizeImageToObjects();
    if (!ok) AbortFlag.store(1);
  } catch (const std::exception&) {
    AbortFlag.store(1);
  }
}

void TImagingIO::LoadLayerStreamAs(TStream& Stream, int32_t Kind) {
  parameters_->FileKind = Kind;
  TIMViewLink* view = AttachedImaging();
  if (!detail::LayerViewFits(view, Kind)) return;
  AbortFlag.store(0);
  try {
    if (!detail::LoadLayerKind(*view, Stream, Kind)) AbortFlag.store(1);
  } catch (const std::exception&) {
    AbortFlag.store(1);
  }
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
    if (detail::IsLayerKind(Kind))
      LoadLayerStreamAs(Stream, Kind);
    else if (detail::HasLoader(Kind))
      LoadKindBody(&Stream, Kind, nullptr);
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
  const TIOFormatRow* hooks = FindFormatRow(Kind);
  if (hooks != nullptr && hooks->Writer != nullptr) {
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

TIOLoadSteps TImagingIO::ProbeSteps(int32_t Kind, bool FileForm, TIOStreamReader& Reader) {
  TIOLoadSteps steps;
  steps.FileKind = Kind;
  steps.ParamsOnly = true;
  const TIOFormatRow* hooks = FindFormatRow(Kind);
  // A camera raw file is described only from a stream; the file form asks
  // its format record, as for the kinds without a reader here.
  if (FileForm && Kind == ioRAW) hooks = nullptr;
  if (hooks != nullptr && hooks->Reader != nullptr) {
    const TIOHookReader read = hooks->Reader;
    Reader = [read](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m) {
      read(s, b, p, pr, m, true);
    };
  } else if (const FormatRecord* record = FindFormatRecordByKind(Kind); record != nullptr && record->ReadProc) {
    const TIOReadProc read = record->ReadProc;
    Reader = [read](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>&) {
      read(s, b, p, true, pr);
    };
  } else {
    Reader = [](TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord&, std::unique_ptr<TIMMask>&) {};
  }
  return steps;
}

void TImagingIO::ProbeStreamParamsAs(TStream& Stream, int32_t Kind) {
  TIOStreamReader reader;
  const TIOLoadSteps steps = ProbeSteps(Kind, false, reader);
  LoadStreamFrame(Stream, steps, reader);
}

void TImagingIO::ProbeFileParamsAs(const std::string& FileName, int32_t Kind) {
  TIOStreamReader reader;
  const TIOLoadSteps steps = ProbeSteps(Kind, true, reader);
  LoadFileFrame(FileName, steps, reader);
}

void TImagingIO::ProbeFileParams(const std::string& FileName) { ProbeFileParamsAs(FileName, DetectFileFormat(FileName, true)); }

void TImagingIO::ProbeStreamParams(TStream& Stream) {
  ProbeStreamParamsAs(Stream, DetectStreamFormat(Stream));
}

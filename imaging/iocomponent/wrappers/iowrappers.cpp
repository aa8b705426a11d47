// The per-format loads and saves of the I/O component: one body each for
// loading and saving, driven by the kind's hooks.
#include <algorithm>
#include <cstring>
#include <vector>
#include <string_view>

#include "imaging/io/common/imstreams.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/gifcompose.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/iocomponent/iothreads.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/psd/psdviewhook.h"
#include "imaging/io/raw/rawpixels.h"
#include "imaging/io/wrappers/ioformats.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// What a stream header at the load's start said.
struct THeaderSniff {
  bool Present = false;  // a header was found and skipped
  int64_t End = -1;      // where the data it announces ends, or -1
};

// Looks for the kind's stream header at the position. False when a header
// was required and is not there (the load then fails, the position where
// it was).
bool SniffHeader(TStream& stream, const TIOFormatRow& hooks, THeaderSniff& sniff) {
  const int64_t start = stream.GetPosition();
  StreamHeader header;
  const bool read = ReadStreamHeader(stream, header);
  const std::string magic = read ? StreamHeaderMagic(header) : std::string();
  const bool pcx = std::string_view(hooks.HeaderMagic) == kStreamHeaderPcx;
  if (read && magic == hooks.HeaderMagic) {
    sniff.Present = true;
    if (header.Length >= 0) sniff.End = start + kStreamHeaderSize + header.Length;
    return true;
  }
  // Any other header beginning "PCX" is the older one of 4 bytes, with data
  // to the end of the stream.
  if (pcx && read && magic.compare(0, 3, "PCX") == 0) {
    stream.SetPosition(start + 4);
    sniff.Present = true;
    return true;
  }
  stream.SetPosition(start);
  return hooks.AlwaysSniffHeader;
}

TIMRGB ColorToRgb(TColor c) {
  return TIMRGB{static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>(c & 0xFF)};
}
TColor RgbToColor(const TIMRGB& c) { return static_cast<TColor>(c.Red | (c.Green << 8) | (c.Blue << 16)); }

// The display control that takes a PSD file's layers, or saves its own as
// one: an attached one, when the view library has installed its calls.
TIMViewLink* PsdLayerView(TIMViewLink* view) {
  return view != nullptr && view->IsImagingView() && PsdViewHooks().Installed() ? view : nullptr;
}

// With PsdLoadLayers the file's layers become the view's.
void ReadPsdLayersInto(TIMViewLink& view, TStream& s, TIOParamsVals& p, ProgressRecord& pr) {
  PsdViewHooks().BeforeLoad(view, p);
  // Dropping layers may have freed the working bitmap: the view's current
  // picture (its base layer when the layers were dropped) takes the merged
  // image of a file without layers.
  TIMBitmap* picture = view.GetIMBitmap();
  if (picture == nullptr) return;
  picture->DiscardAlpha(false, clWhite);
  TPsdLayerList layers;
  ReadPsdStream(s, *picture, p, pr, true, &layers);
  if (!layers.empty()) PsdViewHooks().TakeLayers(view, layers, p);
}

}  // namespace
}  // namespace detail

int32_t TImagingIO::LoadKindFromStream(TStream& Stream, int32_t Kind) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithStream(*this, Stream, [this, Kind](TStream& s) { LoadKindFromStream(s, Kind); });
    return -1;
  }
  return LoadKindBody(&Stream, Kind, nullptr);
}

int32_t TImagingIO::LoadKindFromFile(const std::string& FileName, int32_t Kind) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileName(*this, FileName,
                                   [this, Kind](const std::string& name) { LoadKindFromFile(name, Kind); });
    return -1;
  }
  return LoadKindBody(nullptr, Kind, &FileName);
}

std::unique_ptr<TFileStream> TImagingIO::OpenLoadFile(const std::string& FileName) {
  try {
    return std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  } catch (...) {
    // The file cannot be read: the operation has failed and says so.
    DispatchMissing();
    throw;
  }
}

int32_t TImagingIO::LoadKindBody(TStream* Stream, int32_t Kind, const std::string* FileName) {
  const TIOFormatRow* hooks = FindFormatRow(Kind);
  if (hooks == nullptr || hooks->Reader == nullptr) {
    DispatchMissing();
    return 0;
  }
  if (Kind == ioRAW) {
    // Another format registered for the extension RAW takes these files.
    const int32_t owner = FileKindOfExtension("RAW");
    if (owner != ioRAW && owner != ioUnknown) {
      if (FileName != nullptr)
        LoadFileAs(*FileName, owner);
      else
        LoadStreamAs(*Stream, owner);
      return parameters_->ImageCount;
    }
  }
  detail::THeaderSniff sniff;
  const bool sniffs = hooks->HeaderMagic != nullptr && FileName == nullptr && (hooks->AlwaysSniffHeader || StreamHeaders);
  // What the row's loader reports: the count stays 0 unless it ran (no
  // working bitmap, or a stream header that does not match, leave it 0).
  TIOLoadCall call;
  // Stepping through an animation reads each frame once: the GIF reader
  // keeps what it composed for the next frame.
  if (Kind == ioGIF) {
    if (!gifFrames_) gifFrames_ = std::make_unique<TGifComposeCache>();
    call.GifFrames = gifFrames_.get();
  } else {
    gifFrames_.reset();
  }
  const auto readRow = [&](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                           std::unique_ptr<TIMMask>& m) {
    call.BehindStreamHeader = sniff.Present;
    if (hooks->Loader != nullptr)
      hooks->Loader(s, b, p, pr, m, call);
    else
      hooks->Reader(s, b, p, pr, m, false);
  };
  const auto read = [&](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m) {
    // A PNG file without a background colour of its own takes the
    // component's, not the one an earlier load left.
    if (Kind == ioPNG && FileName != nullptr) p.PngBackground = detail::ColorToRgb(GetBackground());
    if (TIMViewLink* view = Kind == ioPSD && p.PsdLoadLayers != 0 ? detail::PsdLayerView(AttachedImaging())
                                                                   : nullptr) {
      detail::ReadPsdLayersInto(*view, s, p, pr);
    } else if (hooks->HeaderLengthIsDataLength && sniff.End >= 0) {
      TIMStreamWindow data(s, sniff.End);
      readRow(data, b, p, pr, m);
    } else {
      readRow(s, b, p, pr, m);
    }
    // The component's background colour follows the file's.
    if (hooks->LoadBackground != nullptr) SetBackground(detail::RgbToColor(hooks->LoadBackground(p)));
    if (sniff.End >= 0) s.SetPosition(sniff.End);
  };
  // A stream header that does not match fails the load before anything
  // changes: no metadata reset, no file name or kind, no refresh.
  TIOLoadAdmit admit;
  if (sniffs) admit = [&](TStream& s) { return detail::SniffHeader(s, *hooks, sniff); };
  if (FileName != nullptr)
    LoadFileFrame(*FileName, hooks->Load, read);
  else
    LoadStreamFrame(*Stream, hooks->Load, read, admit);
  return hooks->Loader != nullptr ? call.ImageCount : parameters_->ImageCount;
}

namespace detail {
namespace {

// Kind 21 without any resolution step, into the bitmap as it is.
constexpr TIOLoadSteps kRawPixelSteps{
    .FileKind = ioRawPixels, .ResetDpi = false, .EqualizeDpi = false, .TellView = false, .BitmapGiven = true};

void ReadRawPixels(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>&) {
  ReadRawPixelStream(s, b, p, pr);
}

}  // namespace
}  // namespace detail

void TImagingIO::LoadRawPixelsFromFile(const std::string& FileName) {
  if (FileName.empty()) return;
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileName(*this, FileName, [this](const std::string& name) { LoadRawPixelsFromFile(name); });
    return;
  }
  LoadFileFrame(FileName, detail::kRawPixelSteps, &detail::ReadRawPixels);
}

void TImagingIO::LoadRawPixelsFromStream(TStream& Stream) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithStream(*this, Stream, [this](TStream& s) { LoadRawPixelsFromStream(s); });
    return;
  }
  LoadStreamFrame(Stream, detail::kRawPixelSteps, &detail::ReadRawPixels);
}

void TImagingIO::SaveKindToStream(TStream& Stream, int32_t Kind) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithStream(*this, Stream, [this, Kind](TStream& s) { SaveKindToStream(s, Kind); });
    return;
  }
  SaveKindBody(Stream, Kind);
}

void TImagingIO::SaveKindBody(TStream& Stream, int32_t Kind) {
  const TIOFormatRow* hooks = FindFormatRow(Kind);
  if (hooks == nullptr || hooks->Writer == nullptr) {
    DispatchMissing();
    return;
  }
  const TIOHookWriter writer = hooks->Writer;
  const bool header = hooks->HeaderMagic != nullptr && StreamHeaders;
  SaveStreamFrame(Stream, hooks->Save, [&](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
    if (hooks->EmptyStreamFirst) {
      s.SetSize(0);
      s.SetPosition(0);
    }
    const int64_t start = s.GetPosition();
    const int64_t sizeBefore = s.GetSize();
    // What the reserved header overwrites, for a save that takes it back.
    std::vector<uint8_t> under;
    if (header && hooks->HeaderOnlyAfterSuccess && sizeBefore > start) {
      under.resize(static_cast<size_t>(std::min<int64_t>(kStreamHeaderSize, sizeBefore - start)));
      s.ReadBuffer(under.data(), static_cast<int64_t>(under.size()));
      s.SetPosition(start);
    }
    if (header) WriteStreamHeader(s, MakeStreamHeader(hooks->HeaderMagic, 0));
    WriteKind(Kind, *writer, s, b, p, pr, m);
    if (!header) return;
    if (hooks->HeaderOnlyAfterSuccess && IsAborting(pr)) {
      // No header for a picture that was not written: a save that appended
      // takes back all it added, one into the middle puts back the bytes
      // under the reserved header.
      if (sizeBefore <= start) {
        s.SetSize(sizeBefore);
      } else {
        s.SetPosition(start);
        s.WriteBuffer(under.data(), static_cast<int64_t>(under.size()));
      }
      s.SetPosition(start);
      return;
    }
    const int64_t end = s.GetPosition();
    const int64_t length = end - start - kStreamHeaderSize;
    s.SetPosition(start);
    WriteStreamHeader(s, MakeStreamHeader(hooks->HeaderMagic, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length)));
    s.SetPosition(end);
  });
}

void TImagingIO::SaveKindToFile(const std::string& FileName, int32_t Kind) {
  if (RunsInBackground()) {
    TIMIOThread::StartWithFileName(*this, FileName, [this, Kind](const std::string& name) { SaveKindToFile(name, Kind); });
    return;
  }
  const TIOFormatRow* hooks = FindFormatRow(Kind);
  if (hooks == nullptr || hooks->Writer == nullptr) {
    DispatchMissing();
    return;
  }
  TIOSaveSteps steps = hooks->Save;
  if (hooks->FileKeepsRGB48 && workingBitmap_ && workingBitmap_->GetPixelFormat() == imRGB48) steps.ConvertTo24 = false;
  const TIOHookWriter writer = hooks->Writer;
  SaveFileFrame(FileName, steps, [&](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
    WriteKind(Kind, *writer, s, b, p, pr, m);
  });
}

void TImagingIO::WriteKind(int32_t Kind, TIOHookWriter Writer, TStream& Stream, TIMBitmap& Bitmap,
                           TIOParamsVals& Params, ProgressRecord& Progress, TIMMask* Mask) {
  // A display control's layers are saved with their flattened picture.
  if (TIMViewLink* view = Kind == ioPSD ? detail::PsdLayerView(AttachedImaging()) : nullptr) {
    PsdViewHooks().Save(*view, Stream, Params, Progress);
    return;
  }
  Writer(Stream, Bitmap, Params, Progress, Mask);
}

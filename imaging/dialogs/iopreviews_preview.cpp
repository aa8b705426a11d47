// The parameters dialog's preview: the source image is written with the
// active page's values by the format's own writer; the byte count becomes
// the compressed size, and the result view shows the decoded file (JPEG,
// JPEG 2000) or the source reduced to the chosen colours.
#include <exception>
#include <type_traits>
#include <variant>
#include <vector>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/iopreviews_fields.h"
#include "imaging/io/common/imstreams.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/display/imagingview.h"
#include "platform/sysutils.h"

namespace {

// The screen cursor for the length of a preview, put back also when the
// writer fails.
class HourglassScope {
 public:
  HourglassScope() : previous_(Screen().Cursor) { Screen().Cursor = crHourGlass; }
  ~HourglassScope() { Screen().Cursor = previous_; }
  HourglassScope(const HourglassScope&) = delete;
  HourglassScope& operator=(const HourglassScope&) = delete;

 private:
  TCursor previous_;
};

class EPreviewFailed : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EPreviewFailed"; }
};

}  // namespace

void TfIOPreviews::FollowSourceView() {
  Imaging2->LockUpdate();
  Imaging2->SetZoomX(Imaging1->ZoomX);
  Imaging2->SetZoomY(Imaging1->ZoomY);
  Imaging2->SetViewX(Imaging1->ViewX);
  Imaging2->SetViewY(Imaging1->ViewY);
  Imaging2->UnlockUpdate();
}

void TfIOPreviews::CopySourceToResult() {
  try {
    Imaging2->Assign(Imaging1);
  } catch (const std::exception&) {
    // The sizes and the parameters stay usable without the picture.
    Caption = "Result can not be shown but parameters may be entered";
  }
  Imaging2->GetIOComponent().Parameters().CopyFrom(Imaging1->GetIOComponent().Parameters());
}

void TfIOPreviews::ReduceResultColours() {
  TIOParamsVals& result = Imaging2->GetIOComponent().Parameters();
  result.CopyFrom(Imaging1->GetIOComponent().Parameters());
  const int32_t n = ColorCountForDepth(result.BitsPerSample, result.SamplesPerPixel);
  if (n > 256) {
    result.FreePalette();
    return;
  }
  std::vector<TIMRGB> palette(static_cast<size_t>(std::max(n, 2)));
  Imaging2->GetProcComponent().ConvertToPalette(n, palette.data(), DitherMethod);
  result.SetPalette(palette.data(), n);
}

void TfIOPreviews::ComputePreviewSteps(TStream& Memory, TStream& Nul) {
  const TIOPreviewsFormat* format = ActiveFormat();
  TImagingIO& source = Imaging1->GetIOComponent();
  TImagingIO& result = Imaging2->GetIOComponent();
  source.SetMonoReductionMethod(DitherMethod);
  ProgressBase = 0;
  if (format == nullptr) return;
  // The values go to the source view's own parameters; the edited ones
  // are only written by OK and Apply.
  TIOParamsVals& p = source.Parameters();
  for (const TIOPreviewsField& f : PreviewsPages()[size_t(format->FullPage)].Fields) {
    if ((f.Uses & fuPreview) == 0) continue;
    std::visit(
        [&](const auto& link) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(link)>, std::monostate>)
            if (link.Param != nullptr) p.*link.Param = Work.*link.Work;
        },
        f.Value);
  }
  if (format->Steps.Preview) format->Steps.Preview(Work, p);
  const bool decoded = format->Result == TIOPreviewsResult::Decoded;
  ProgressPhases = decoded ? 2 : 1;
  TStream& written = decoded ? Memory : Nul;
  source.SaveKindToStream(written, format->PreviewKind);
  // A writer that reports failure through the abort byte wrote part of a
  // file at most: its size is no answer.
  if (source.AbortFlag.load() != 0) throw EPreviewFailed("The preview file could not be written");
  for (int32_t page : {format->FullPage, format->SimplifiedPage}) {
    const TIOPreviewsSizeLabels labels = SizeLabelsOf(this->*PreviewsPages()[size_t(page)].Sheet);
    if (labels.CompressedValue) ShowSize(labels.CompressedValue, written.GetSize());
  }
  if (decoded) {
    Memory.SetPosition(0);
    ProgressBase = 50;
    result.LoadKindFromStream(Memory, format->PreviewKind);
    return;
  }
  CopySourceToResult();
  switch (format->Result) {
    case TIOPreviewsResult::Tiff:
      if (Work.TiffPhotometInterpret <= 1 && Work.TiffBitsPerSample == 8 && Work.TiffSamplesPerPixel == 1) {
        Imaging2->GetProcComponent().ConvertToGray();
        result.Parameters().FreePalette();
      } else if (Work.TiffPhotometInterpret < 5) {
        ReduceResultColours();
      }
      break;
    case TIOPreviewsResult::Converted: {
      const int32_t n = ColorCountForDepth(p.BitsPerSample, p.SamplesPerPixel);
      if (n <= 256) Imaging2->GetProcComponent().ConvertTo(n, DitherMethod);
      break;
    }
    case TIOPreviewsResult::Reduced: ReduceResultColours(); break;
    case TIOPreviewsResult::Decoded: break;
  }
}

void TfIOPreviews::ComputePreview() {
  if (!Activated) return;
  {
    HourglassScope hourglass;
    TMemoryStream memory;
    TNulStream nul;
    try {
      ComputePreviewSteps(memory, nul);
    } catch (...) {
      // A failing writer or reader leaves the dialog open on what it
      // showed before; the error is reported as any handler's is.
      ProgressBar1->SetPosition(0);
      Application().HandleException(std::current_exception());
      return;
    }
    ProgressBar1->SetPosition(0);
  }
  FollowSourceView();
}

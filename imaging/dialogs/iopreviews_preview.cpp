// The parameters dialog's preview: the source image is written with the
// active page's values by the format's own writer; the byte count becomes
// the compressed size, and the result view shows the decoded file (JPEG,
// JPEG 2000) or the source reduced to the chosen colours.
#include <exception>
#include <vector>

#include "imaging/dialogs/iopreviews.h"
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
  TImagingIO& source = Imaging1->GetIOComponent();
  TImagingIO& result = Imaging2->GetIOComponent();
  source.SetMonoReductionMethod(DitherMethod);
  // The values go to the source view's own parameters; the edited ones
  // are only written by OK and Apply.
  TIOParamsVals& p = source.Parameters();
  const TIOPreviewsWorkingCopy& w = Work;
  ProgressBase = 0;
  // A writer that reports failure through the abort byte wrote part of a
  // file at most: its size is no answer.
  auto checkWritten = [&source]() {
    if (source.AbortFlag.load() != 0) throw EPreviewFailed("The preview file could not be written");
  };
  auto showCompressed = [this](std::initializer_list<TTabSheet*> sheets, int64_t bytes) {
    for (TTabSheet* sheet : sheets) {
      const TIOPreviewsSizeLabels labels = SizeLabelsOf(sheet);
      if (labels.CompressedValue) ShowSize(labels.CompressedValue, bytes);
    }
  };
  auto applyLayout = [&p](TIOPreviewsLayout layout) { WriteLayout(p, layout); };

  switch (ActiveKind()) {
    case ipkJPEG:
      ProgressPhases = 2;
      p.JpegQuality = w.JpegQuality;
      p.JpegColorSpace = w.JpegColorSpace;
      p.JpegDCTMethod = w.JpegDCTMethod;
      p.JpegOptimalHuffman = w.JpegOptimalHuffman;
      p.JpegSmooth = w.JpegSmooth;
      p.JpegProgressive = w.JpegProgressive;
      source.SaveJpegToStream(Memory);
      checkWritten();
      showCompressed({TabSheetJPEG1, TabSheetJPEG2}, Memory.GetSize());
      Memory.SetPosition(0);
      ProgressBase = 50;
      result.LoadJpegFromStream(Memory);
      break;
    case ipkJ2000:
      ProgressPhases = 2;
      p.J2kRate = w.J2kRate;
      p.J2kColorSpace = w.J2kColorSpace;
      p.BitsPerSample = 8;
      p.SamplesPerPixel = 3;
      source.SaveJ2kToStream(Memory);
      checkWritten();
      showCompressed({TabSheetJ20001}, Memory.GetSize());
      Memory.SetPosition(0);
      ProgressBase = 50;
      result.LoadJ2kFromStream(Memory);
      break;
    case ipkTIFF:
      ProgressPhases = 1;
      p.TiffLzwDecompressor = w.TiffLzwDecompress;
      p.TiffLzwCompressor = w.TiffLzwCompress;
      p.TiffCompression = w.TiffCompression;
      p.TiffPhotometInterpret = w.TiffPhotometInterpret;
      applyLayout({w.TiffSamplesPerPixel, w.TiffBitsPerSample});
      source.SaveTiffToStream(Nul);
      checkWritten();
      showCompressed({TabSheetTIFF1, TabSheetTIFF2}, Nul.GetSize());
      CopySourceToResult();
      if (w.TiffPhotometInterpret <= 1 && w.TiffBitsPerSample == 8 && w.TiffSamplesPerPixel == 1) {
        Imaging2->GetProcComponent().ConvertToGray();
        result.Parameters().FreePalette();
      } else if (w.TiffPhotometInterpret < 5) {
        ReduceResultColours();
      }
      break;
    case ipkGIF:
      ProgressPhases = 1;
      p.GifLzwDecompress = w.GifLzwDecompress;
      p.GifLzwCompress = w.GifLzwCompress;
      applyLayout({1, w.GifBitsPerSample});
      p.GifInterlaced = w.GifInterlaced;
      source.SaveGifToStream(Nul);
      checkWritten();
      showCompressed({TabSheetGIF1, TabSheetGIF2}, Nul.GetSize());
      CopySourceToResult();
      ReduceResultColours();
      break;
    case ipkBMP:
    case ipkPCX: {
      ProgressPhases = 1;
      const bool bmp = ActiveKind() == ipkBMP;
      const TIOPreviewsLayout layout = bmp ? BmpColoursLayout(w.BmpColors) : PcxColoursLayout(w.PcxColors);
      applyLayout(layout);
      if (bmp) {
        p.BmpCompression = w.BmpCompression;
        source.SaveBmpToStream(Nul);
      } else {
        p.PcxCompression = w.PcxCompression;
        source.SavePcxToStream(Nul);
      }
      checkWritten();
      showCompressed({bmp ? TabSheetBMP1 : TabSheetPCX1}, Nul.GetSize());
      CopySourceToResult();
      const int32_t n = ColorCountForDepth(layout.Bits, layout.Samples);
      if (n <= 256) Imaging2->GetProcComponent().ConvertTo(n, DitherMethod);
      break;
    }
    case ipkPNG:
    case ipkTGA: {
      ProgressPhases = 1;
      const bool png = ActiveKind() == ipkPNG;
      applyLayout(PngTgaColoursLayout(png ? w.PngColors : w.TgaColors));
      if (png) {
        p.PngInterlaced = w.PngInterlaced;
        p.PngFilter = w.PngFilter;
        p.PngCompression = w.PngCompression;
        source.SavePngToStream(Nul);
      } else {
        p.TgaCompressed = w.TgaCompressed;
        source.SaveTgaToStream(Nul);
      }
      checkWritten();
      showCompressed({png ? TabSheetPNG1 : TabSheetTGA1}, Nul.GetSize());
      CopySourceToResult();
      ReduceResultColours();
      break;
    }
    case ipkNone: break;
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

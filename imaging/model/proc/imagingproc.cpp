#include "imaging/model/proc/imagingproc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "imaging/model/core/imarith.h"
#include "imaging/model/transform/imresample.h"
#include "imaging/model/transform/imrotate.h"
#include "imaging/model/filters/imsharpen.h"
#include "platform/sysutils.h"

const uint8_t FormatPreferenceTable[11][7] = {
    {0, 0, 0, 0, 0, 0, 0},                                      // imNoFormat
    {im8g, im16gray, im32f, im24RGB, 0, 0, 0},                  // im1g
    {im24RGB, imCMYK, imRGB48, imCIELab, 0, 0, 0},              // im8p
    {im16gray, im32f, im24RGB, imCMYK, imRGB48, 0, 0},          // im8g
    {im32f, im8g, imRGB48, im24RGB, imCMYK, 0, 0},              // im16gray
    {imCMYK, imCIELab, imRGB48, im8p, im16gray, im8g, 0},       // im24RGB
    {im16gray, im8g, im24RGB, imRGB48, imCIELab, 0, 0},         // im32f
    {im24RGB, imRGB48, imCIELab, im8g, 0, 0, 0},                // imCMYK
    {im24RGB, imCMYK, imCIELab, im16gray, 0, 0, 0},             // imRGB48
    {im24RGB, imCMYK, imRGB48, im8g, 0, 0, 0},                  // imCIELab
    {im24RGB, imCMYK, imRGB48, im8g, 0, 0, 0},                  // im32RGBX
};

std::string FloatToStrGeneral(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  if (Value == 0) return "0";
  // 15 significant digits: d.dddddddddddddd E exponent.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", Value);
  std::string text(buf);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (exponent >= 15 || exponent < -5) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out = digits + std::string(whole - digits.size(), '0');
    } else {
      out = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return negative ? "-" + out : out;
}

// ---- Life ------------------------------------------------------------------------------

TImagingProc::TImagingProc(TComponent* Owner) : AutoUndo(Owner != nullptr) {
  PreviewsParams.insert(prppShowResetButton);
  PreviewsParams.insert(prppHardReset);
  NewOwnBitmap();
}

TImagingProc::~TImagingProc() {
  DetachAll();
  ClearUndoList();
  ClearRedoList();
}

// ---- Attaching ----------------------------------------------------------------------------

void TImagingProc::AttachVclBitmap(TBitmap* Bitmap) {
  UnregisterViewCallback();
  if (!Bitmap && (attachedImaging_ || attachedTImage_)) return;
  attachedVclBitmap_ = Bitmap;
  if (!HoldsOwnBitmap()) NewOwnBitmap();
  workingBitmap_->WrapVclBitmap(Bitmap, true);
  if (Bitmap) {
    DropView();
    DropTImage();
  }
}

TColor TImagingProc::GetBackground() {
  if (attachedImaging_) return attachedImaging_->GetBackground();
  return background_;
}

void TImagingProc::SetBackground(TColor Value) {
  if (attachedImaging_) {
    attachedImaging_->SetBackground(Value);
  } else {
    background_ = Value;
  }
}

// ---- Frame -------------------------------------------------------------------------------------

bool TImagingProc::EnsurePixelFormat(TIMPixelFormatSet Allowed) {
  if (!workingBitmap_) return false;
  if (Allowed.empty()) return true;
  const TIMPixelFormatKind current = workingBitmap_->GetPixelFormat();
  if (Allowed.contains(current)) return true;
  if (!AutoConvertFormat) return false;
  if (current < kPixelFormatCount) {
    for (uint8_t candidate : FormatPreferenceTable[current]) {
      if (candidate != 0 && Allowed.contains(candidate)) {
        workingBitmap_->SetPixelFormat(static_cast<TIMPixelFormatKind>(candidate));
        return true;
      }
    }
  }
  for (int candidate = im32RGBX; candidate >= imNoFormat; --candidate) {
    if (Allowed.contains(candidate)) {
      workingBitmap_->SetPixelFormat(static_cast<TIMPixelFormatKind>(candidate));
      return true;
    }
  }
  return false;
}

bool TImagingProc::PrepareBitmap(TIMPixelFormatSet Allowed) {
  if (!workingBitmap_) return false;
  RefreshWorkingBitmap();
  return EnsurePixelFormat(Allowed);
}

bool TImagingProc::GetSelectionArea(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, const TPoint*& Points,
                                    int32_t& PointCount, TIMMask*& Mask) {
  RefreshWorkingBitmap();
  X1 = 0;
  Y1 = 0;
  X2 = workingBitmap_ ? workingBitmap_->GetWidth() : 0;
  Y2 = workingBitmap_ ? workingBitmap_->GetHeight() : 0;
  Points = nullptr;
  PointCount = 0;
  Mask = nullptr;
  if (!attachedImaging_ || !attachedImaging_->IsImagingView()) return false;
  Mask = attachedImaging_->GetSelectionMask();
  if (!attachedImaging_->GetSelectionActive()) return false;
  TRect box;
  if (SelectionMaskBox(Mask, box)) {
    X1 = box.Left;
    Y1 = box.Top;
    X2 = box.Right;
    Y2 = box.Bottom;
  }
  Points = attachedImaging_->GetSelectionPoints();
  PointCount = attachedImaging_->GetSelectionPointCount();
  return true;
}

bool TImagingProc::BeginAreaProcessing(TIMPixelFormatSet Allowed, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2,
                                       const std::string& Caption, TIMBitmap*& Work, TIMMask*& Mask) {
  Work = nullptr;
  Mask = nullptr;
  // The undo copy holds the image as it was before any format conversion.
  if (AutoUndo) SaveUndoCaptioned(Caption, imuImage);
  if (!PrepareBitmap(Allowed) || workingBitmap_->IsEmpty()) return false;
  const TPoint* points = nullptr;
  int32_t pointCount = 0;
  GetSelectionArea(X1, Y1, X2, Y2, points, pointCount, Mask);
  areaWork_.reset();
  TRect box;
  if (!Mask || !SelectionMaskBox(Mask, box)) {
    Work = workingBitmap_;
    X1 = 0;
    Y1 = 0;
    X2 = workingBitmap_->GetWidth();
    Y2 = workingBitmap_->GetHeight();
    return true;
  }
  areaBox_ = box;
  areaWork_ = std::make_unique<TIMBitmap>();
  areaWork_->AllocateImage(box.Width(), box.Height(), workingBitmap_->GetPixelFormat());
  for (int32_t i = 0; i < 256 && i < workingBitmap_->GetPaletteCount() && i < areaWork_->GetPaletteCount(); ++i) {
    TIMRGB c;
    workingBitmap_->GetPaletteEntry(i, c);
    areaWork_->SetPaletteEntry(i, c);
  }
  workingBitmap_->CopyRectangleTo(*areaWork_, box.Left, box.Top, 0, 0, box.Width(), box.Height());
  Work = areaWork_.get();
  X1 = 0;
  Y1 = 0;
  X2 = Work->GetWidth();
  Y2 = Work->GetHeight();
  return true;
}

void TImagingProc::EndAreaProcessing(TIMBitmap* Work, TIMMask* Mask) {
  if (Work && Work != workingBitmap_ && Work == areaWork_.get()) {
    MergeThroughMask(*Work, Mask, areaBox_);
    if (Work->HasAlphaBitmap() && !Work->GetAlphaBitmap()->AllSet && workingBitmap_) {
      workingBitmap_->GetAlphaBitmap()->AllSet = false;
    }
  }
  areaWork_.reset();
  RefreshTarget();
}

void TImagingProc::RefreshTarget() {
  // A TBitmap keeps no alpha.
  if (attachedVclBitmap_ && workingBitmap_) workingBitmap_->DiscardAlpha(false, clWhite);
  if (attachedImaging_) {
    attachedImaging_->Update();
    attachedImaging_->ImageChanged();
  } else if (attachedVclBitmap_) {
    attachedVclBitmap_->Modified = true;
  }
}

void TImagingProc::FireFinishWork() {
  if (OnProgress) OnProgress(this, 100);
  if (OnFinishWork) OnFinishWork(this);
}

// ---- Resample ------------------------------------------------------------------------------------

namespace {

// The final size of one side: -1 follows the aspect ratio (computed by the
// caller), 0 keeps the current length, other values count by magnitude; at
// least 1 and at most the 32-bit range.
int32_t SideLength(int64_t requested, int64_t current, int64_t proportional) {
  int64_t v;
  if (requested == -1) {
    v = proportional;
  } else if (requested == 0) {
    v = current;
  } else {
    v = requested < 0 ? -requested : requested;
  }
  if (v < 1) v = 1;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace

bool TImagingProc::ResampleTo(TIMBitmap* Target, int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter) {
  if (!Target || !PrepareBitmap(TIMPixelFormatSet{})) return false;
  const int64_t w = workingBitmap_->GetWidth(), h = workingBitmap_->GetHeight();
  if (w == 0 || h == 0 || (NewWidth < 0 && NewHeight < 0)) return false;
  // Integer division toward zero, in 64 bits.
  const int32_t finalWidth = SideLength(NewWidth, w, static_cast<int64_t>(NewHeight) * w / h);
  const int32_t finalHeight = SideLength(NewHeight, h, static_cast<int64_t>(finalWidth) * h / w);
  if (!Target->AllocateImage(finalWidth, finalHeight, workingBitmap_->GetPixelFormat())) {
    throw EOutOfMemory("Out of memory: cannot allocate a " + IntToStr(finalWidth) + " x " + IntToStr(finalHeight) +
                       " image");
  }
  ResampleBitmap(*workingBitmap_, *Target, Filter, OnProgress, this);
  FireFinishWork();
  return true;
}

void TImagingProc::Resample(int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter) {
  if (!PrepareBitmap(TIMPixelFormatSet{}) || workingBitmap_->GetWidth() == 0 || workingBitmap_->GetHeight() == 0) {
    return;
  }
  // Both sizes negative changes nothing: no undo step, no event, and the
  // image is not replaced by an empty one.
  if (NewWidth < 0 && NewHeight < 0) return;
  if (AutoUndo) SaveUndoCaptioned("Resample " + IntToStr(NewWidth) + "," + IntToStr(NewHeight), imuImage);
  TIMBitmap resampled;
  if (!ResampleTo(&resampled, NewWidth, NewHeight, Filter)) return;
  workingBitmap_->AssignFrom(resampled);
  RefreshTarget();
  FireFinishWork();
}

// ---- Rotate ------------------------------------------------------------------------------------------

void TImagingProc::Rotate(double Angle, bool Antialias, TIMRotateQuality Mode, TColor Background) {
  if (Angle == 0 || !std::isfinite(Angle)) return;
  if (!PrepareBitmap(TIMPixelFormatSet{}) || workingBitmap_->IsEmpty()) return;
  if (AutoUndo) SaveUndoCaptioned("Rotate " + FloatToStrGeneral(Angle), imuImage);
  if (Background == -1) Background = GetBackground();

  TIMBitmap& image = *workingBitmap_;
  std::unique_ptr<TIMBitmap> alpha;
  if (image.HasAlphaBitmap()) {
    alpha = std::make_unique<TIMBitmap>();
    alpha->AssignFrom(*image.GetAlphaBitmap());
  }

  // The alpha copy is turned first, always with the geometry of the engine
  // that turns the image, so that both come out the same size.
  const TIMPixelFormatKind format = image.GetPixelFormat();
  const bool quarter = IsMultipleOf90(Angle);
  if (format == im24RGB && Antialias && Mode != rqStandard && !quarter) {
    if (alpha) RotateInterpolated8(*alpha, 0, Mode, Angle);
    RotateInterpolated(image, Background, Mode, this, OnProgress, Angle);
  } else if (format == im24RGB) {
    if (alpha) RotateStandard8(*alpha, Antialias, 0, nullptr, {}, Angle);
    RotateStandard(image, Antialias, this, OnProgress, ColorToRGBPixel(Background), Angle);
  } else if (format == im1g) {
    if (alpha) RotateByte8(*alpha, 0, Angle);
    RotateStandard(image, Antialias, this, OnProgress, ColorToRGBPixel(Background), Angle);
  } else if (quarter) {
    // Whole quarter turns are exact for every format (the general engine's
    // frame would cost a row and a column).
    if (alpha) RotateByQuarterTurns(*alpha, Angle);
    RotateByQuarterTurns(image, Angle);
  } else {
    if (alpha) RotateGeneral(*alpha, 0, nullptr, {}, Angle);
    RotateGeneral(image, Background, this, OnProgress, Angle);
  }

  if (alpha) {
    alpha->RecheckFull();
    image.AttachAlphaBitmap(std::move(alpha));
  }
  RefreshTarget();
  FireFinishWork();
}

// ---- Sharpen ---------------------------------------------------------------------------------------

void TImagingProc::Sharpen(int32_t Intensity, int32_t Neighbourhood) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TIMBitmap* work = nullptr;
  TIMMask* mask = nullptr;
  if (!BeginAreaProcessing(TIMPixelFormatSet{im24RGB}, x1, y1, x2, y2, "Sharpen", work, mask)) return;
  SharpenRect(*work, x1, y1, x2, y2, Intensity, Neighbourhood, OnProgress, this);
  EndAreaProcessing(work, mask);
  FireFinishWork();
}

#include "imaging/io/ioparams.h"

#include <cmath>

#include "imaging/io/iodefaults.h"
#include "imaging/io/metadata/imannot.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "platform/datetime.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/sysutils.h"

namespace {

template <class T, size_t N>
T GetItem(const std::array<T, N>& a, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? a[static_cast<size_t>(index)] : T{};
}

template <class T, size_t N>
void SetItem(std::array<T, N>& a, int32_t index, T value) {
  if (index >= 0 && static_cast<size_t>(index) < N) a[static_cast<size_t>(index)] = value;
}

// A copy of `source` in `own`, made when missing; `own` freed when `source`
// is nullptr.
template <class T, class Copy>
void CopyOwned(std::unique_ptr<T>& own, const T* source, Copy copy) {
  if (source == nullptr) {
    own.reset();
    return;
  }
  if (!own) own = std::make_unique<T>();
  copy(*own, *source);
}

}  // namespace

TIOParamsVals::TIOParamsVals(TIOParamsOwner* Owner) : OwnerIO(Owner) { SetDefaults(); }

TIOParamsVals::~TIOParamsVals() = default;

void TIOParamsVals::SetDefaults() {
  // Every plain field back to its initializer, except what only an owner
  // sets: without one, size and resolution keep their values.
  const int32_t width = Width, height = Height, dpiX = DpiX, dpiY = DpiY;
  static_cast<TIOParamsFields&>(*this) = TIOParamsFields{};
  Width = width;
  Height = height;
  DpiX = dpiX;
  DpiY = dpiY;
  IsNativePixelFormat = 0;

  if (OwnerIO != nullptr) {
    if (TBitmap* bitmap = OwnerIO->GetVclBitmap()) {
      Width = bitmap->Width();
      Height = bitmap->Height();
    }
    SetDpiX(DefaultDpiX);
    SetDpiY(DefaultDpiY);
  }

  GifLzwDecompress = DefaultGifDecodeProc;
  GifLzwCompress = DefaultGifEncodeProc;
  GifComments.Clear();
  TiffLzwDecompressor = DefaultTiffLzwDecompressor;
  TiffLzwCompressor = DefaultTiffLzwCompressor;
  JpegMarkers.Clear();
  PngTextKeys.Clear();
  PngTextValues.Clear();
  DicomTags.Clear();
  TgaDate = std::floor(Now());
  IptcRecords.Clear();
  PxmComments.Clear();
  // After the resolution: a fresh object has ExifXResolution 0 while DpiX
  // holds the default resolution, and ExifOrientation 0 beside
  // TiffOrientation 1.
  ResetExif();
  ImagingAnnot.reset();
  InputICCProfile.reset();
  FallbackInputICCProfile.reset();
  defaultICCProfile_.reset();
}

void TIOParamsVals::ResetExif() {
  ExifThumbnail.reset();
  static_cast<TIOExifFields&>(*this) = TIOExifFields{};
  // An emptied maker note has no tags (parsing an empty block would leave
  // the old ones).
  ExifMakerNote.Clear();
  for (int32_t i = 0; i < JpegMarkers.Count(); ++i) {
    if (JpegMarkers.MarkerType(i) == kMarkerAPP1 && IsExifBlock(JpegMarkers.MarkerData(i), JpegMarkers.MarkerLength(i))) {
      JpegMarkers.DeleteMarker(i);
      break;
    }
  }
}

void TIOParamsVals::ResetMetadata() {
  IptcRecords.Clear();
  ImagingAnnot.reset();
  JpegMarkers.Clear();
  ResetExif();
  GifComments.Clear();
  DicomTags.Clear();
  PngTextKeys.Clear();
  PngTextValues.Clear();
  TiffDocumentName.clear();
  TiffImageDescription.clear();
  TiffPageName.clear();
  TgaImageId.clear();
  TgaAuthor.clear();
  TgaJobName.clear();
  PxmComments.Clear();
  XmpPacket.clear();
  InputICCProfile.reset();
}

void TIOParamsVals::CopyFrom(const TIOParamsVals& Source) {
  if (&Source == this) return;
  static_cast<TIOParamsFields&>(*this) = Source;
  // The rules that go beyond a plain copy: the view hears of the resolution
  // (the EXIF resolutions keep Source's values), ExifOrientation follows
  // TiffOrientation, both thumbnail switches take JpegGetExifThumbnail, and
  // the six image indexes take one value.
  TellOwnerDpi();
  SetTiffOrientation(Source.TiffOrientation);
  SetGetExifThumbnail(Source.JpegGetExifThumbnail);
  SetAllImageIndexes(Source.ImageIndex);
  ColorMapCount = static_cast<int32_t>(Palette.size());

  JpegMarkers.Assign(&Source.JpegMarkers);
  IptcRecords.Assign(&Source.IptcRecords);
  GifComments = Source.GifComments;
  PngTextKeys = Source.PngTextKeys;
  PngTextValues = Source.PngTextValues;
  PxmComments = Source.PxmComments;
  DicomTags.Assign(Source.DicomTags);
  ExifMakerNote.Assign(Source.ExifMakerNote);

  CopyOwned(ImagingAnnot, Source.ImagingAnnot.get(),
            [](TIMImagingAnnot& own, const TIMImagingAnnot& src) { own.Assign(src); });
  if (ImagingAnnot) ImagingAnnot->Parent = this;
  const auto copyIcc = [](TIMICC& own, const TIMICC& src) { own.Assign(src); };
  CopyOwned(InputICCProfile, Source.InputICCProfile.get(), copyIcc);
  CopyOwned(FallbackInputICCProfile, Source.FallbackInputICCProfile.get(), copyIcc);
  CopyOwned(defaultICCProfile_, Source.defaultICCProfile_.get(), copyIcc);
  if (Source.ExifThumbnail) {
    if (!ExifThumbnail) ExifThumbnail = std::make_unique<TIMBitmap>();
    // AssignFrom marks the source's row access for the copy's duration
    // only; the source is left as it was.
    ExifThumbnail->AssignFrom(const_cast<TIMBitmap&>(*Source.ExifThumbnail));
  }
}

void TIOParamsVals::TellOwnerDpi() {
  if (OwnerIO == nullptr) return;
  OwnerIO->AttachedViewSetDpiX(DpiX);
  OwnerIO->AttachedViewSetDpiY(DpiY);
}

void TIOParamsVals::SetDpiX(int32_t Value) {
  DpiX = Value;
  ExifXResolution = Value;
  if (OwnerIO != nullptr) OwnerIO->AttachedViewSetDpiX(Value);
}

void TIOParamsVals::SetDpiY(int32_t Value) {
  DpiY = Value;
  ExifYResolution = Value;
  if (OwnerIO != nullptr) OwnerIO->AttachedViewSetDpiY(Value);
}

void TIOParamsVals::SetExifXResolution(double Value) {
  SetDpiX(TruncClamp32(Value));
  ExifXResolution = Value;
}

void TIOParamsVals::SetExifYResolution(double Value) {
  SetDpiY(TruncClamp32(Value));
  ExifYResolution = Value;
}

void TIOParamsVals::SetAllImageIndexes(int32_t Value) {
  ImageIndex = TiffImageIndex = DcxImageIndex = GifImageIndex = IcoImageIndex = CurImageIndex = Value;
}

void TIOParamsVals::SetAllImageCounts(int32_t Value) {
  ImageCount = TiffImageCount = GifImageCount = AviFrameCount = ExtraImageCount = Value;
}

void TIOParamsVals::SetGetExifThumbnail(uint8_t Value) { GetExifThumbnail = JpegGetExifThumbnail = Value; }

void TIOParamsVals::SetTiffOrientation(int32_t Value) { TiffOrientation = ExifOrientation = Value; }

int32_t TIOParamsVals::GetExifISOSpeedRating(int32_t Index) const { return GetItem(ExifISOSpeedRatings, Index); }
void TIOParamsVals::SetExifISOSpeedRating(int32_t Index, int32_t Value) { SetItem(ExifISOSpeedRatings, Index, Value); }
double TIOParamsVals::GetExifWhitePoint(int32_t Index) const { return GetItem(ExifWhitePoint, Index); }
void TIOParamsVals::SetExifWhitePoint(int32_t Index, double Value) { SetItem(ExifWhitePoint, Index, Value); }
double TIOParamsVals::GetExifPrimaryChromaticities(int32_t Index) const {
  return GetItem(ExifPrimaryChromaticities, Index);
}
void TIOParamsVals::SetExifPrimaryChromaticities(int32_t Index, double Value) {
  SetItem(ExifPrimaryChromaticities, Index, Value);
}
double TIOParamsVals::GetExifYCbCrCoefficients(int32_t Index) const { return GetItem(ExifYCbCrCoefficients, Index); }
void TIOParamsVals::SetExifYCbCrCoefficients(int32_t Index, double Value) {
  SetItem(ExifYCbCrCoefficients, Index, Value);
}
double TIOParamsVals::GetExifReferenceBlackWhite(int32_t Index) const {
  return GetItem(ExifReferenceBlackWhite, Index);
}
void TIOParamsVals::SetExifReferenceBlackWhite(int32_t Index, double Value) {
  SetItem(ExifReferenceBlackWhite, Index, Value);
}

TIMICC& TIOParamsVals::GetInputICCProfile() {
  if (!InputICCProfile) InputICCProfile = std::make_unique<TIMICC>();
  return *InputICCProfile;
}

TIMICC& TIOParamsVals::GetFallbackInputICCProfile() {
  if (!FallbackInputICCProfile) FallbackInputICCProfile = std::make_unique<TIMICC>();
  return *FallbackInputICCProfile;
}

TIMICC& TIOParamsVals::DefaultICCProfile() {
  if (!defaultICCProfile_) {
    defaultICCProfile_ = std::make_unique<TIMICC>();
    defaultICCProfile_->LoadSystemSRGB();
  }
  return *defaultICCProfile_;
}

TIMImagingAnnot& TIOParamsVals::GetImagingAnnot() {
  if (!ImagingAnnot) ImagingAnnot = std::make_unique<TIMImagingAnnot>(this);
  return *ImagingAnnot;
}

TIMBitmap& TIOParamsVals::GetExifThumbnailBitmap() {
  if (!ExifThumbnail) ExifThumbnail = std::make_unique<TIMBitmap>();
  return *ExifThumbnail;
}

void TIOParamsVals::SetPalette(const TIMRGB* Entries, int32_t Count) {
  FreePalette();
  if (Entries == nullptr || Count <= 0) return;
  Palette.assign(Entries, Entries + Count);
  ColorMapCount = Count;
}

void TIOParamsVals::FreePalette() {
  Palette.clear();
  Palette.shrink_to_fit();
  ColorMapCount = 0;
}

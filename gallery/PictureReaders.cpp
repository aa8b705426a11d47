#include "gallery/PictureReaders.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gallery/PictureColours.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/ps/epspreview.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/mask/immask.h"
#include "platform/gdi/canvas/onwhite.h"
#include "platform/codecs/pixelbudget.h"
#include "platform/sysutils.h"

namespace {

// CMYK rows through the file's CMYK profile into a new 24-bit image that
// takes the place of `image`. Nothing changes when the profile cannot take
// CMYK (then the model's conversion is used).
void CmykThroughProfile(TIMBitmap& image, const TCmykRowConverter& cmykToBgr) {
  const int32_t width = image.Width(), height = image.Height();
  TIMBitmap rgb;
  if (!rgb.AllocateImage(width, height, im24RGB)) throw EOutOfMemory("Out of memory");
  for (int32_t y = 0; y < height; ++y) {
    // One row of each image at a time, which temporary-file storage allows.
    if (!cmykToBgr(image.RowPointer(y), rgb.RowPointer(y), static_cast<uint32_t>(width), true)) return;
  }
  rgb.AttachAlphaBitmap(image.AttachAlphaBitmap(nullptr));
  rgb.MoveStorageTo(image);
}

}  // namespace

void ImageToBitmap24(TIMBitmap& image, TBitmap& dest, const TCmykRowConverter& cmykToBgr) {
  dest.FreeImage();
  dest.SetPixelFormat(pf24bit);
  if (image.IsEmpty()) return;
  if (image.GetPixelFormat() == imCMYK && cmykToBgr) CmykThroughProfile(image, cmykToBgr);
  if (image.GetPixelFormat() != im24RGB) image.SetPixelFormat(im24RGB);
  if (image.GetPixelFormat() != im24RGB || image.IsEmpty()) throw EOutOfMemory("Out of memory");
  TIMBitmap* alpha = image.HasAlphaBitmap() ? image.GetAlphaBitmap() : nullptr;
  // The blend reads one byte of alpha per pixel.
  if (alpha && alpha->GetPixelFormat() != im8g) alpha->SetPixelFormat(im8g);
  const int32_t width = image.Width(), height = image.Height();
  dest.SetSizeForOverwrite(width, height, pf24bit);
  const auto rowBytes = static_cast<size_t>(width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = dest.ScanLine(y);
    std::memcpy(out, image.RowPointer(y), rowBytes);
    if (!alpha || y >= alpha->Height()) continue;
    // The stored colours laid on white by their alpha, as browsers show them.
    const uint8_t* a = alpha->RowPointer(y);
    const int32_t n = std::min(width, alpha->Width());
    for (int32_t x = 0; x < n; ++x)
      for (int c = 0; c < 3; ++c) out[3 * x + c] = SampleOnWhite(out[3 * x + c], a[x]);
  }
  image.ReleaseImage(true);
}

// ---- The graphic ------------------------------------------------------------------------

TLibraryPicture::TLibraryPicture(std::string kind, const char* className, TLibraryReader reader)
    : kind_(std::move(kind)), className_(className), reader_(std::move(reader)) {}

TLibraryPicture::~TLibraryPicture() = default;

int32_t TLibraryPicture::Width() const { return image_ ? image_->Width() : 0; }
int32_t TLibraryPicture::Height() const { return image_ ? image_->Height() : 0; }
bool TLibraryPicture::Empty() const { return !image_ || image_->IsEmpty(); }

void TLibraryPicture::LoadFromStream(TStream& stream) {
  image_.reset();
  icc_.clear();
  damage_ = {};
  auto image = std::make_unique<TIMBitmap>();
  TIOParamsVals params;
  // The file's own pixel format, so that CMYK can go through its profile.
  params.IsNativePixelFormat = 1;
  std::unique_ptr<TIMMask> mask;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  // The guard also clears the reason a reader that fails without one
  // would otherwise leave from an earlier read.
  const bool read = GuardReader(progress, [&] { reader_(stream, *image, params, progress, mask); });
  if (!read) {
    // The reader's tag and numbers go on as they are, for the caller to
    // word; its message stays beside them (a bare tag such as "header" has
    // none of its own).
    const std::string& tag = LastIOErrorTag();
    const std::string& message = LastIOErrorMessage();
    TGraphicReadFailure failure{kind_, tag, LastIOErrorNumbers(), message == tag ? std::string() : message};
    const std::string reason = message.empty()  ? std::string("damaged data")
                               : message == tag ? "damaged data (" + tag + ")"
                                                : message;
    throw EGraphicReadError(kind_ + " image cannot be read: " + reason, std::move(failure));
  }
  if (!LastIODamage().empty()) damage_ = TGraphicReadFailure{kind_, LastIODamageTag(), LastIODamageNumbers(), LastIODamage()};
  if (mask && !image->IsEmpty()) image->GetAlphaBitmap()->CopyFromMask(mask.get());
  if (params.InputICCProfile && params.InputICCProfile->RawLength() > 0) {
    const uint8_t* raw = params.InputICCProfile->RawData();
    icc_.assign(raw, raw + params.InputICCProfile->RawLength());
  }
  image_ = std::move(image);
}

void TLibraryPicture::SaveToStream(TStream&) const {
  throw EInvalidGraphic(kind_ + " pictures cannot be written");
}

void TLibraryPicture::MoveTo(TBitmap& dest, const TCmykRowConverter& cmykToBgr) {
  if (!image_) {
    dest.FreeImage();
    dest.SetPixelFormat(pf24bit);
    return;
  }
  std::unique_ptr<TIMBitmap> image = std::move(image_);
  ImageToBitmap24(*image, dest, cmykToBgr);
}

void TLibraryPicture::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) {
  damage = damage_;
  MoveTo(dest, cmykToBgr);  // the read image is given up, no second copy kept
}

bool TLibraryPicture::AssignTo(TBitmap& dest) const {
  TIMBitmap copy;
  if (image_) copy.AssignFrom(*image_);
  ImageToBitmap24(copy, dest, nullptr);
  return true;
}

void TLibraryPicture::Draw(TCanvas& canvas, const TRect& rect) const {
  TBitmap decoded;
  AssignTo(decoded);
  decoded.Draw(canvas, rect);
}

// ---- The readers ------------------------------------------------------------------------

void ReadEpsPicture(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    std::unique_ptr<TIMMask>& AlphaMask) {
  Params.TiffImageIndex = 0;
  ReadEpsPreview(Stream, Bitmap, Params, Progress, AlphaMask);
}

void ReadPsdMergedPicture(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                          std::unique_ptr<TIMMask>&) {
  // Its alpha channel comes in the bitmap.
  ReadPsdStream(Stream, Bitmap, Params, Progress, false, nullptr);
}

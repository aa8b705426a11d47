// Making a picture's thumbnail and display image: the source file is decoded
// once into a 24-bit bitmap (turned when the picture has a rotation), scaled
// into each box with Lanczos3 and optional sharpening, and written as JPEG;
// a ".jpg" display image that needs no change is copied instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gallery/PictureMakerInterface.h"
#include "gallery/SourceFiles.h"
#include "platform/gdi/canvas/graphics.h"

TImageTarget ImageTargetOf(const TImageNode& picture);

// The EXIF orientation of a picture file (1 to 8); 1 when it has none.
int32_t ExifOrientation(const std::string& fileName);

// The plan of a picture in its build as far as it is known before its file
// is decoded: its display image's box and quality, its EXIF orientation (as
// the build read it with the metadata, from the file when it has not), and
// whether the display image (work.ImageName in the gallery's image folder)
// is the source file itself. Whether another display image is copied or
// encoded follows from the picture's size, when it is loaded (LoadPicture).
TPicturePlan PlanPicture(const TPictureWork& work);

// Loads the picture's source file into a pf24bit bitmap, converted to sRGB
// when the file carries another colour profile, and turns it counter-
// clockwise by `rotate` degrees when that is above 0, or upright by its EXIF
// orientation when `rotate` is "auto" (below 0). Raises when the file does
// not exist, when its decoder rejects it and when its image cannot be turned
// into a bitmap; the build reports each as "Fehler beim Lesen von" with the
// reason. `damage` receives what the decoder found damaged in a picture it
// could still decode, empty when nothing.
// `plan` (made by PlanPicture) gives the orientation and, once the size is
// known, learns whether a display image that is not the source itself is
// copied or encoded: copied only for a ".jpg" source (letter case ignored)
// that is not turned and whose EXIF orientation is 1, and then when the
// gallery asks for copies only, when neither box nor quality asks for a
// change, or when the picture already fits a box with two positive
// limits. `jpegFile`, when
// given, receives for a copied display image the bytes of a JPEG source
// exactly as they were decoded (empty for other formats): the file itself
// may have changed since. `plan` also learns the picture's size after
// turning. With `reduced`, a JPEG source in a gallery is decoded at the
// reduction that still covers the thumbnail and the display image the plan
// makes (DecodeScaleFor; plan.DecodeScale), and the bitmap is that much
// smaller than plan.Width x plan.Height.
std::unique_ptr<TBitmap> LoadPicture(const TImageNode& picture, TPicturePlan& plan, TGraphicReadFailure& damage,
                                     std::vector<uint8_t>* jpegFile, bool reduced = false);

// The picture as it is to be encoded into a box: resampled with Lanczos3
// (and then sharpened when asked) only when a positive limit is exceeded,
// without copying what needs no change: `source` itself when it is 24-bit
// and fits the box, else `scratch` holding the 24-bit (scaled) picture.
const TBitmap& ScaledPicture(const TBitmap& source, TBitmap& scratch, int32_t maxWidth, int32_t maxHeight,
                             bool sharpen);

// Scales `source` by the rule of ScaledPicture and encodes it at `quality`;
// a failure is kept in the result, not raised. `width` x `height` is the
// picture's size, when `source` was decoded reduced from it (the output
// gets the size the whole picture would give); 0 takes the source's.
TEncodedOutput EncodeOutput(const TBitmap& source, int32_t maxWidth, int32_t maxHeight, bool sharpen,
                            int64_t quality, int32_t width = 0, int32_t height = 0);

// The memory that making a picture of this file takes at its peak, from the
// size and pixel format its header gives: the decoder's image, the 24-bit
// picture made from it and a turned copy; a fixed guess for a file whose
// header says nothing.
int64_t DecodedPictureMemory(const std::string& fileName, bool turned);
// The bytes of the file that making its picture holds in memory beside the
// pixels: the whole file for a decoder that reads it whole
// (DecoderHoldsFile), and once more for a ".jpg", whose display image may
// be the file copied; 0 for a file that is not there.
int64_t PictureFileMemory(const std::string& fileName);

// The program's picture maker: PreparePicture plans the picture
// (PlanPicture), loads it (LoadPicture) and encodes its stale outputs
// (EncodeOutput); MakeThumbnail and MakeImage write and record them, or
// copy the source as the display image, as the plan says, with the
// source-file guard made once per gallery and picture count. Neither raises: a failure is reported as "Fehler" with its reason
// and the recorded width and height become 0, so the next "/M" build tries
// again.
class TGalleryPictureMaker final : public TPictureMaker {
 public:
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& work) override;
  void MakeThumbnail(TBuildRecord& build, const TPictureWork& work, int32_t position, TSourcePicture& source) override;
  void MakeImage(TBuildRecord& build, const TPictureWork& work, int32_t position, TSourcePicture& source) override;
  std::string SourceProblem(const TImageNode& picture) override;
  std::string ReadProblem(const TImageNode& picture) override;
  bool PreparesInParallel() const override { return true; }
  int64_t PictureMemory(const TImageNode& picture) override;

 private:
  const TSourceFiles& SourcesOf(const TImageNode& picture);
  std::unique_ptr<TSourceFiles> sources_;
};

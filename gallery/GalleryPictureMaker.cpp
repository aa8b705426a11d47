#include "gallery/GalleryPictureMaker.h"

#include <algorithm>
#include <cerrno>

#include "base/profile.h"
#include "gallery/BuildRecord.h"
#include "gallery/DecodeScale.h"
#include "gallery/ExifReader.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/LeftoverTemps.h"
#include "gallery/MemoryBudget.h"
#include "gallery/PictureColours.h"
#include "gallery/PictureFile.h"
#include "gallery/PictureFormats.h"
#include "gallery/PictureHeader.h"
#include "gallery/PictureReaders.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imfilters.h"
#include "platform/classes.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/sysutils.h"

namespace {

// True when writing `path` would replace `file`: the same file, or the same
// name when one of them does not exist yet.
bool ReplacesFile(const std::string& path, const std::string& file) {
  return !file.empty() && (SameFile(path, file) || SameFileName(path, file));
}

// A thumbnail or display image is never written over a source picture, a
// template or the definition file (a name changed by hand may lead there).
void RefuseProtectedTarget(const TSourceFiles& sources, const TGallery& g, const std::string& target,
                           const char* what) {
  const char* whose = nullptr;
  if (sources.Contains(target)) whose = "ein Quellbild";
  else if (ReplacesFile(target, g.TemplateIndex) || ReplacesFile(target, g.TemplatePage)) whose = "ein Template";
  else if (ReplacesFile(target, g.DefinitionFileName)) whose = "die Galerie-Datei";
  if (whose != nullptr)
    throw EGalleryIOError(std::string(what) + " \"" + target + "\" würde " + whose +
                          " überschreiben und wird nicht geschrieben");
}

// The thumbnail and display-image folders are made on first use, as the
// destination folder is at the start of a run; a folder that cannot be made
// shows in the write error that follows.
void EnsureFolderOf(const std::string& path) {
  const std::string folder = ExtractFileDir(path);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
}

// Writes a JPEG file whole: a failure leaves the old file (or none), never a
// half-written one. A symbolic link at its name is replaced, never written
// through: nothing outside the output folders is touched.
void WriteJpegFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  EnsureFolderOf(path);
  TReplaceHooks hooks;
  hooks.Link = TLinkAtName::Replace;
  hooks.TempMarker = kOutputTempMarker;
  if (!AtomicReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hooks)) {
    const int error = errno;
    throw EGalleryIOError("Datei \"" + path + "\" lässt sich nicht schreiben: " + SystemErrorText(error));
  }
}

// Runs `body`; an exception becomes a "Fehler" report with its message.
template <class Body>
bool Reported(TBuildRecord& build, int32_t position, Body body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    build.ReportError("Fehler", GermanReason(e), position);
  } catch (...) {
    build.ReportError("Fehler", "Unbekannter Fehler", position);
  }
  return false;
}

}  // namespace

int32_t ExifOrientation(const std::string& fileName) {
  TPictureMetadata metadata;
  if (!ReadPictureMetadata(fileName, metadata)) return 1;
  return ExifOrientationOf(metadata.Exif);
}

// ---- Settings of the display image ----------------------------------------------------

TImageTarget ImageTargetOf(const TImageNode& picture) {
  const TGallery& g = *picture.Gallery;
  TImageTarget t;
  switch (picture.ImgSizeType) {
    case ismLikeHeader:
      if (!g.KeepImageSize) {
        t.MaxWidth = g.ImgMaxWidth;
        t.MaxHeight = g.ImgMaxHeight;
      }
      break;
    case ismSpecify:
      t.MaxWidth = picture.ImgMaxWidth;
      t.MaxHeight = picture.ImgMaxHeight;
      break;
    default:
      break;
  }
  switch (picture.ImgJpegType) {
    case ijmOnlyCopy:
      t.Quality = -1;
      break;
    case ijmSpecify:
      t.Quality = picture.ImgJpegQuality;
      break;
    default:
      t.Quality = g.JpegQuality;
      break;
  }
  return t;
}

namespace {

// Whether the display image of a picture of the given size (before
// turning) and EXIF orientation is its source file copied unchanged (see
// LoadPicture).
bool CopiesSource(const TImageNode& picture, const TImageTarget& t, int32_t orientation, int32_t width,
                  int32_t height) {
  // Only ".jpg" counts: ".jpeg" and ".jpe" sources are always encoded anew.
  if (!AnsiSameText(PictureExtension(picture.Filename), "jpg")) return false;
  // A turned picture differs from its file; copying the file would show it
  // unturned while the recorded size is the turned one.
  if (picture.Rotate > 0) return false;
  const bool copy = picture.Gallery->JpegOnlyCopy || (t.MaxWidth == 0 && t.MaxHeight == 0 && t.Quality == 100) ||
                    t.Quality == -1 ||
                    (t.MaxWidth > 0 && t.MaxWidth >= width && t.MaxHeight > 0 && t.MaxHeight >= height);
  // Browsers turn a copy by its EXIF orientation while the page gives it the
  // stored width and height, which shows it squashed: such a file is encoded.
  return copy && orientation == 1;
}

// PlanPicture for the picture whose display image is `imageName` and whose
// EXIF orientation is `orientation` (0 when not read yet: then it is read
// from the file when needed).
TPicturePlan Plan(const TImageNode& picture, const std::string& imageName, int32_t orientation) {
  TPicturePlan plan;
  plan.Made = true;
  // A picture turned by an angle is neither turned upright nor copied, so
  // its file's orientation is not read.
  if (picture.Rotate > 0) plan.Orientation = 1;
  else plan.Orientation = orientation != 0 ? orientation : ExifOrientation(picture.Filename);
  if (picture.Gallery == nullptr) return plan;
  plan.Target = ImageTargetOf(picture);
  if (SameFile(picture.Filename, picture.Gallery->ImageDir() + imageName))
    plan.Image = TImageRoad::SourceItself;
  return plan;
}

}  // namespace

TPicturePlan PlanPicture(const TPictureWork& work) {
  return Plan(*work.Picture, work.ImageName, work.ExifOrientation);
}

// ---- Loading and scaling ----------------------------------------------------------------

namespace {

// Whether the picture is turned by a quarter (its sides trade places) when
// loaded; `known` false for an angle that is no multiple of 90 degrees,
// whose size after turning is the rotation's own.
bool TurnsQuarter(const TImageNode& picture, const TPicturePlan& plan, bool& known) {
  known = true;
  if (picture.Rotate > 0) {
    known = picture.Rotate % 90 == 0;
    return picture.Rotate % 180 == 90;
  }
  return picture.Rotate < 0 && plan.Orientation >= 5 && plan.Orientation <= 8;
}

// The reduction a JPEG of width x height (as stored) is decoded at for the
// outputs of the picture's plan: its thumbnail and, when it is encoded, its
// display image, stale or not, so that an output comes out the same
// whichever others a build makes with it.
int32_t PlannedDecodeScale(const TImageNode& picture, const TPicturePlan& plan, int32_t width, int32_t height) {
  bool known = false;
  const bool quarter = TurnsQuarter(picture, plan, known);
  if (!known) return 1;
  const TGallery& g = *picture.Gallery;
  std::vector<TOutputBox> boxes = {{g.ThumbWidth, g.ThumbHeight}};
  if (plan.Image == TImageRoad::Encode && !CopiesSource(picture, plan.Target, plan.Orientation, width, height))
    boxes.push_back({plan.Target.MaxWidth, plan.Target.MaxHeight});
  return DecodeScaleFor(width, height, quarter, boxes);
}

}  // namespace

std::unique_ptr<TBitmap> LoadPicture(const TImageNode& picture, TPicturePlan& plan, TGraphicReadFailure& damage,
                                     std::vector<uint8_t>* jpegFile, bool reduced) {
  damage = {};
  if (jpegFile) jpegFile->clear();
  const std::string& file = picture.Filename;
  const TPictureFile source(file);
  source.RaiseUnlessOpen();
  std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(file);
  {
    THandleStream stream(source.Handle());
    graphic->LoadFromStream(stream);
  }
  // A JPEG's header gives its size: the reduction is chosen before any
  // pixel is decoded.
  auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get());
  plan.DecodeScale = 1;
  if (reduced && jpeg != nullptr && picture.Gallery != nullptr)
    plan.DecodeScale = PlannedDecodeScale(picture, plan, jpeg->Width(), jpeg->Height());
  if (jpeg != nullptr) jpeg->Scale = plan.DecodeScale;

  // Pixels in another colour profile than sRGB are converted after decoding;
  // CMYK rows go through the profile while they are decoded.
  std::unique_ptr<TSourceColours> colours;
  if (!graphic->IccProfile().empty()) colours = std::make_unique<TSourceColours>(graphic->IccProfile());
  const TCmykRowConverter cmykToBgr = [&colours](const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
    return colours && colours->CmykRowToBgr(cmyk, bgr, width, inverted);
  };
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  graphic->DecodeTo24Bit(*bitmap, damage, cmykToBgr);
  if (bitmap->Empty()) throw EGalleryError("Das Bild hat keine Pixel");
  if (bitmap->PixelFormat() != pf24bit) bitmap->SetPixelFormat(pf24bit);

  // A copied display image is never turned, so the size that decides is the
  // size before turning: the picture's own, also when decoded reduced.
  const int32_t storedWidth = plan.DecodeScale > 1 ? jpeg->Width() : bitmap->Width();
  const int32_t storedHeight = plan.DecodeScale > 1 ? jpeg->Height() : bitmap->Height();
  if (picture.Gallery != nullptr && plan.Image == TImageRoad::Encode &&
      CopiesSource(picture, plan.Target, plan.Orientation, storedWidth, storedHeight))
    plan.Image = TImageRoad::Copy;
  if (jpegFile && plan.Image == TImageRoad::Copy && jpeg != nullptr) {
    // The display image is this file copied: it is written from the file
    // image just loaded, which is what was decoded.
    TMemoryStream bytes;
    jpeg->SaveToStream(bytes);
    jpegFile->assign(bytes.Memory(), bytes.Memory() + bytes.GetSize());
  }
  jpeg = nullptr;
  graphic.reset();
  if (colours) colours->ToSrgb(*bitmap);

  if (picture.Rotate > 0) {
    // Counter-clockwise by the angle.
    TImagingProc proc(nullptr);
    proc.AttachVclBitmap(bitmap.get());
    proc.Rotate(static_cast<double>(picture.Rotate), true, rqStandard, -1);
  } else if (picture.Rotate < 0) {
    // "auto": upright by the camera's EXIF orientation.
    if (plan.Orientation != 1) {
      TIMBitmap image;
      image.WrapVclBitmap(bitmap.get(), false);
      ApplyExifOrientation(image, plan.Orientation);
    }
  }
  plan.Width = bitmap->Width();
  plan.Height = bitmap->Height();
  if (plan.DecodeScale > 1) {
    // Turned by a quarter or not at all (PlannedDecodeScale): the picture's
    // own size after turning.
    bool known = false;
    const bool quarter = TurnsQuarter(picture, plan, known);
    plan.Width = quarter ? storedHeight : storedWidth;
    plan.Height = quarter ? storedWidth : storedHeight;
  }
  return bitmap;
}

namespace {

// The rule of ScaledPicture, which EncodeOutput scales by, for a picture of
// width x height (0: the source's own size) that `source` holds whole or
// decoded reduced.
const TBitmap& Scaled(const TBitmap& source, TBitmap& scratch, int32_t maxWidth, int32_t maxHeight, bool sharpen,
                      int32_t width = 0, int32_t height = 0) {
  if (width <= 0 || height <= 0) {
    width = source.Width();
    height = source.Height();
  }
  const bool tooWide = maxWidth > 0 && width > maxWidth;
  const bool tooHigh = maxHeight > 0 && height > maxHeight;
  // A reduced decode is made only for outputs that are scaled down
  // (DecodeScaleFor), so a picture that fits is always the source itself.
  if (!tooWide && !tooHigh && width == source.Width() && height == source.Height()) {
    // A picture that fits is neither resampled nor sharpened.
    if (source.PixelFormat() == pf24bit) return source;
    scratch.Assign(source);
    scratch.SetPixelFormat(pf24bit);
    return scratch;
  }
  int32_t newWidth = 0, newHeight = 0;
  FitIntoBox(width, height, maxWidth, maxHeight, newWidth, newHeight);
  // A very slim picture may fit with a side cut to 0; the resampler would
  // take 0 as "keep this side", so it gets the one pixel it can have.
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
  if (source.PixelFormat() == pf24bit) {
    // Resampled straight from the loaded picture into `scratch`: the same
    // pixels as resampling a 24-bit copy in place, without copying a large
    // picture once per output. The component only reads its working image.
    TImagingProc proc(nullptr);
    proc.AttachVclBitmap(const_cast<TBitmap*>(&source));
    scratch.SetPixelFormat(pf24bit);
    TIMBitmap into;
    into.WrapVclBitmap(&scratch, true);
    proc.ResampleTo(&into, newWidth, newHeight, rfLanczos3);
  } else {
    scratch.Assign(source);
    scratch.SetPixelFormat(pf24bit);
    TImagingProc proc(nullptr);
    proc.AttachVclBitmap(&scratch);
    proc.Resample(newWidth, newHeight, rfLanczos3);
  }
  if (sharpen) {
    TImagingProc proc(nullptr);
    proc.AttachVclBitmap(&scratch);
    proc.Sharpen(5, 4);
  }
  return scratch;
}

}  // namespace

const TBitmap& ScaledPicture(const TBitmap& source, TBitmap& scratch, int32_t maxWidth, int32_t maxHeight,
                             bool sharpen) {
  return Scaled(source, scratch, maxWidth, maxHeight, sharpen);
}

TEncodedOutput EncodeOutput(const TBitmap& source, int32_t maxWidth, int32_t maxHeight, bool sharpen,
                            int64_t quality, int32_t width, int32_t height) {
  TEncodedOutput out;
  out.Prepared = true;
  try {
    TBitmap scratch;
    const TBitmap& b = Scaled(source, scratch, maxWidth, maxHeight, sharpen, width, height);
    out.Width = b.Width();
    out.Height = b.Height();
    out.Scaled = true;
    EncodeJpeg(b, quality, out.Jpeg);
  } catch (...) {
    out.Error = std::current_exception();
  }
  return out;
}

// ---- Thumbnails and display images ----------------------------------------------------

namespace {

int32_t ThumbnailQuality(const TGallery& g) { return g.ThumbsJpegQuality == -1 ? g.JpegQuality : g.ThumbsJpegQuality; }

// Raises what scaling or encoding the output raised.
const TEncodedOutput& Encoded(const TEncodedOutput& out) {
  if (!out.Prepared) throw EGalleryError("Das Bild wurde nicht vorbereitet");
  if (out.Error) std::rethrow_exception(out.Error);
  return out;
}

// The steps of MakeThumbnail that write and record, with the size of the
// loaded picture and its encoded thumbnail.
void FinishThumbnail(TBuildRecord& build, const TPictureWork& work, int32_t position, const TEncodedOutput& encoded,
                     const TSourceFiles& sources) {
  TImageNode& picture = *work.Picture;
  const bool made = Reported(build, position, [&] {
    const std::string path = picture.Gallery->ThumbDir() + work.ThumbName;
    RefuseProtectedTarget(sources, *picture.Gallery, path, "Das Thumbnail");
    const TEncodedOutput& b = Encoded(encoded);
    WriteJpegFile(b.Jpeg, path);
    build.SetStringTracked(picture.LastThumbFilename, work.ThumbName);
    build.SetIntTracked(picture.LastThumbWidth, b.Width);
    build.SetIntTracked(picture.LastThumbHeight, b.Height);
  });
  if (!made) {
    build.SetIntTracked(picture.LastThumbWidth, 0);
    build.SetIntTracked(picture.LastThumbHeight, 0);
  }
}

// The display image that is the source file itself: nothing is written.
void RecordSourceAsImage(TBuildRecord& build, TImageNode& picture, const TPicturePlan& plan, const std::string& path,
                         int32_t sourceWidth, int32_t sourceHeight) {
  if (picture.Rotate > 0)
    throw EGalleryIOError("Das Anzeigebild \"" + path +
                          "\" ist das Quellbild selbst, das gedreht werden müsste, und wird nicht geschrieben");
  // Browsers show the file turned by its EXIF orientation; a picture that
  // was not turned while loading is recorded with the size shown (the
  // display image is the source file, whose orientation is known).
  const bool across = picture.Rotate == 0 && plan.Orientation >= 5;
  build.SetStringTracked(picture.LastImageFilename, build.Spellings->DiskCaseName(path));
  build.SetIntTracked(picture.LastImageWidth, across ? sourceHeight : sourceWidth);
  build.SetIntTracked(picture.LastImageHeight, across ? sourceWidth : sourceHeight);
  build.SetInt64Tracked(picture.LastImageFilesize, GetFileSize64(path));
}

// Writes the display image that is the source copied unchanged.
void CopySourceAsImage(const TImageNode& picture, const std::string& path, const std::vector<uint8_t>& jpegFile) {
  if (!jpegFile.empty()) {
    // The bytes the recorded size was decoded from: the source file may
    // have been replaced or emptied since.
    WriteJpegFile(jpegFile, path);
    return;
  }
  EnsureFolderOf(path);
  const TPictureFile source(picture.Filename);
  source.RaiseUnlessOpen();
  if (!CopyFileOverwrite(source.OpenedName(), path, TLinkAtName::Replace, kOutputTempMarker)) {
    const int error = errno;
    throw EGalleryIOError("\"" + picture.Filename + "\" lässt sich nicht nach \"" + path +
                          "\" kopieren: " + SystemErrorText(error));
  }
}

// The steps of MakeImage that write and record, by the picture's plan.
void FinishImage(TBuildRecord& build, const TPictureWork& work, int32_t position, const TSourcePicture& source,
                 const TSourceFiles& sources) {
  TImageNode& picture = *work.Picture;
  const int32_t sourceWidth = source.Width(), sourceHeight = source.Height();
  const TPicturePlan& plan = source.Plan;
  const bool made = Reported(build, position, [&] {
    if (!plan.Made) throw EGalleryError("Das Bild wurde nicht vorbereitet");
    const std::string path = picture.Gallery->ImageDir() + work.ImageName;
    if (plan.Image == TImageRoad::SourceItself) {
      RecordSourceAsImage(build, picture, plan, path, sourceWidth, sourceHeight);
      return;
    }
    RefuseProtectedTarget(sources, *picture.Gallery, path, "Das Anzeigebild");
    int32_t width = sourceWidth, height = sourceHeight;
    if (plan.Image == TImageRoad::Copy) {
      CopySourceAsImage(picture, path, source.JpegFile);
    } else {
      const TEncodedOutput& b = Encoded(source.Image);
      WriteJpegFile(b.Jpeg, path);
      width = b.Width;
      height = b.Height;
    }
    build.Spellings->RenameToOwnSpelling(path);
    build.SetStringTracked(picture.LastImageFilename, work.ImageName);
    build.SetIntTracked(picture.LastImageWidth, width);
    build.SetIntTracked(picture.LastImageHeight, height);
    build.SetInt64Tracked(picture.LastImageFilesize, GetFileSize64(path));
  });
  if (!made) {
    build.SetIntTracked(picture.LastImageWidth, 0);
    build.SetIntTracked(picture.LastImageHeight, 0);
  }
}

}  // namespace

int64_t DecodedPictureMemory(const std::string& fileName, bool turned) {
  // What a picture whose header cannot be read is taken to need.
  constexpr int64_t kUnknownPictureMemory = int64_t{64} << 20;
  TPictureHeader header;
  if (!ReadPictureHeader(fileName, header)) return kUnknownPictureMemory;
  // Each side fits in 32 bits, so the product fits in 64.
  const int64_t pixels = header.Width * header.Height;
  const int64_t decoded = std::max<int64_t>((int64_t{header.BitsPerPixel} + 7) / 8, 3);
  // The decoder's image and the 24-bit picture (and a turned copy of it).
  return pixels * (decoded + 3 + (turned ? 3 : 0));
}

int64_t PictureFileMemory(const std::string& fileName) {
  const int64_t size = std::max<int64_t>(FileSize64(fileName), 0);
  const std::string extension = PictureExtension(fileName);
  return (DecoderHoldsFile(extension) ? size : 0) + (AnsiSameText(extension, "jpg") ? size : 0);
}

// ---- The program's picture maker ------------------------------------------------------

int64_t TGalleryPictureMaker::PictureMemory(const TImageNode& picture) {
  return DecodedPictureMemory(picture.Filename, picture.Rotate != 0) + PictureFileMemory(picture.Filename);
}

std::string TGalleryPictureMaker::SourceProblem(const TImageNode& picture) {
  // Why LoadPicture would fail on the file before decoding it, in the words
  // of that failure.
  return PictureFileProblem(picture.Filename);
}

std::string TGalleryPictureMaker::ReadProblem(const TImageNode& picture) {
  const TPictureFile source(picture.Filename);
  if (!source.IsOpen()) return source.Problem();
  try {
    std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(picture.Filename);
    THandleStream stream(source.Handle());
    graphic->LoadFromStream(stream);
  } catch (const std::exception& e) {
    return GermanReason(e);
  }
  return {};
}

const TSourceFiles& TGalleryPictureMaker::SourcesOf(const TImageNode& picture) {
  if (!sources_ || !sources_->Guards(*picture.Gallery))
    sources_ = std::make_unique<TSourceFiles>(*picture.Gallery);
  return *sources_;
}

std::unique_ptr<TSourcePicture> TGalleryPictureMaker::PreparePicture(const TPictureWork& work) {
  const TImageNode& picture = *work.Picture;
  auto prepared = std::make_unique<TSourcePicture>();
  TPicturePlan& plan = prepared->Plan;
  plan = PlanPicture(work);
  // Only a display image that is the source copied needs the file's bytes.
  std::unique_ptr<TBitmap> bitmap =
      LoadPicture(picture, plan, prepared->DecoderDamage, work.ImageStale ? &prepared->JpegFile : nullptr, true);
  const TGallery& g = *picture.Gallery;
  prepared->SourceWidth = plan.Width;
  prepared->SourceHeight = plan.Height;
  if (work.ThumbStale)
    prepared->Thumbnail = EncodeOutput(*bitmap, g.ThumbWidth, g.ThumbHeight, g.SharpenThumbnails,
                                       ThumbnailQuality(g), plan.Width, plan.Height);
  if (work.ImageStale && plan.Image == TImageRoad::Encode)
    prepared->Image = EncodeOutput(*bitmap, plan.Target.MaxWidth, plan.Target.MaxHeight, g.SharpenImages,
                                   plan.Target.Quality, plan.Width, plan.Height);
  return prepared;
}

void TGalleryPictureMaker::MakeThumbnail(TBuildRecord& build, const TPictureWork& work, int32_t position,
                                         TSourcePicture& source) {
  FinishThumbnail(build, work, position, source.Thumbnail, SourcesOf(*work.Picture));
}

void TGalleryPictureMaker::MakeImage(TBuildRecord& build, const TPictureWork& work, int32_t position,
                                     TSourcePicture& source) {
  FinishImage(build, work, position, source, SourcesOf(*work.Picture));
}

TSourcePicture::TSourcePicture() = default;

TSourcePicture::~TSourcePicture() = default;

int64_t TSourcePicture::HeldBytes() const {
  return static_cast<int64_t>(Thumbnail.Jpeg.size() + Image.Jpeg.size() + JpegFile.size());
}

std::unique_ptr<TPictureMaker> CreatePictureMaker() { return std::make_unique<TGalleryPictureMaker>(); }

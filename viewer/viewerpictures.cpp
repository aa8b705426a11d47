#include "viewer/viewerpictures.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "viewer/viewercolours.h"

namespace fs = std::filesystem;

namespace {

bool IsPictureFile(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() > 1 && FileKindOfExtension(ext) != ioUnknown) return true;
  return DetectFileFormat(path.string(), false) != ioUnknown;
}

std::vector<std::string> PicturesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || typeError) continue;
    if (IsPictureFile(it->path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const std::string& name : names) paths.push_back((fs::path(folder) / name).string());
  return paths;
}

bool Loaded(TImagingIO& io) {
  const TIMBitmap* b = io.WorkBitmap();
  return io.AbortFlag.load() == 0 && b != nullptr && b->Width() >= 1 && b->Height() >= 1;
}

// Why a file that exists cannot be read at all, or "" when it can.
std::string OpenProblem(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::strerror(errno);
  const int first = std::fgetc(f);
  std::fclose(f);
  return first == EOF ? "the file is empty" : "";
}

// EXIF orientations 5 to 8 turn the picture by a quarter: width and height
// trade places.
bool TurnsQuarter(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

// The size to ask the JPEG reader for when the picture in File is to be
// fitted into the request's box: the fitted size in the file's own
// orientation, or 0 x 0 when the picture shrinks by less than half (or its
// header cannot be read), so that it is read whole.
void ReducedJpegSize(TImagingIO& io, const std::string& file, const TPictureRequest& request, int32_t& width,
                     int32_t& height) {
  width = height = 0;
  TIOParamsVals& params = io.Parameters();
  params.SetAllImageIndexes(0);
  io.AbortFlag.store(0);
  try {
    io.ProbeFileParams(file);
  } catch (...) {
    return;
  }
  if (io.AbortFlag.load() != 0 || params.FileKind != ioJPEG) return;
  const int64_t w = params.Width, h = params.Height;
  if (w < 2 || h < 2) return;
  const bool turns = params.JpegEnableAdjustOrientation != 0 && TurnsQuarter(params.ExifOrientation);
  const double upW = static_cast<double>(turns ? h : w), upH = static_cast<double>(turns ? w : h);
  const double zoom = std::min(request.FitWidth / upW, request.FitHeight / upH);
  if (!(zoom > 0) || zoom > 0.5) return;
  // At least one pixel more than the fitted size on each side, whatever
  // the fit rounds to.
  width = static_cast<int32_t>(std::min<double>(std::ceil(static_cast<double>(w) * zoom) + 1, static_cast<double>(w)));
  height = static_cast<int32_t>(std::min<double>(std::ceil(static_cast<double>(h) * zoom) + 1, static_cast<double>(h)));
}

}  // namespace

namespace {

// An ASCII letter as its small letter; other bytes (UTF-8 included) as they are.
unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool NaturalLess(const std::string& A, const std::string& B) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < A.size() && j < B.size()) {
    if (digit(A[i]) && digit(B[j])) {
      // Compare the runs by value: without leading zeros, the longer run is
      // the larger number; equal lengths compare digit by digit.
      size_t ei = i, ej = j;
      while (ei < A.size() && digit(A[ei])) ++ei;
      while (ej < B.size() && digit(B[ej])) ++ej;
      size_t si = i, sj = j;
      while (si + 1 < ei && A[si] == '0') ++si;
      while (sj + 1 < ej && B[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = A.compare(si, ei - si, B, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    // Letter case aside, as file managers order names: img_5 before IMG_20.
    const unsigned char a = Folded(A[i]), b = Folded(B[j]);
    if (a != b) return a < b;
    ++i;
    ++j;
  }
  if (A.size() - i != B.size() - j) return A.size() - i < B.size() - j;
  // Names equal but for letter case or leading zeros still have an order.
  return A < B;
}

std::vector<std::string> ListPictures(const std::vector<std::string>& Paths) {
  std::vector<std::string> list;
  for (const std::string& path : Paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> inside = PicturesInFolder(path);
      if (inside.empty())
        list.push_back(path);
      else
        list.insert(list.end(), inside.begin(), inside.end());
    } else {
      list.push_back(path);
    }
  }
  return list;
}

TPictureLoad LoadPicture(TImagingIO& IO, const std::string& File, int32_t Page, const TPictureRequest& Request) {
  TPictureLoad result;
  GetFileStamp(File, result.Stamp);
  std::error_code ec;
  const fs::file_status status = fs::status(File, ec);
  if (!fs::exists(status)) {
    result.Reason = std::strerror(ENOENT);
    return result;
  }
  if (fs::is_directory(status)) {
    result.Reason = "a folder without pictures";
    return result;
  }
  result.Reason = OpenProblem(File);
  if (!result.Reason.empty()) return result;

  TIOParamsVals& params = IO.Parameters();
  const int32_t byContent = DetectFileFormat(File, false);
  const int32_t byExtension = FileKindOfExtension(fs::path(File).extension().string());
  int32_t reducedWidth = 0, reducedHeight = 0;
  if (byContent == ioJPEG && Page == 0 && Request.FitWidth > 0 && Request.FitHeight > 0)
    ReducedJpegSize(IO, File, Request, reducedWidth, reducedHeight);
  // A load that does nothing at all (a kind without a reader) must not
  // pass for one that worked: the abort byte starts set.
  auto attempt = [&](bool byContent) {
    // A guarded body that does nothing clears the damage note of an earlier
    // read, whatever path this load takes.
    ProgressRecord nothing;
    GuardReader(nothing, [] {});
    params.SetAllImageIndexes(Page);
    params.SetAllImageCounts(0);
    // The JPEG reader takes the wanted size from Width and Height.
    params.JpegScale = reducedWidth > 0 ? 0 : 1;
    if (reducedWidth > 0) {
      params.Width = reducedWidth;
      params.Height = reducedHeight;
    }
    IO.AbortFlag.store(1);
    try {
      if (byContent)
        IO.LoadFileDetected(File);
      else
        IO.LoadFileByExtension(File);
    } catch (const std::exception& e) {
      IO.AbortFlag.store(1);
      if (result.Reason.empty()) result.Reason = e.what();
    } catch (...) {
      IO.AbortFlag.store(1);
    }
    params.JpegScale = 1;
    if (Loaded(IO)) return true;
    if (result.Reason.empty()) result.Reason = LastIOErrorMessage();
    return false;
  };
  bool ok = attempt(true);
  // The extension breaks the tie only when the content named no format or
  // a format that could not read it.
  bool detected = ok;
  if (!ok && byExtension != ioUnknown && byExtension != byContent) ok = attempt(false);
  if (!ok) {
    if (byContent == ioUnknown && byExtension == ioUnknown)
      result.Reason = "not a picture format the viewer reads";
    else if (result.Reason.empty())
      result.Reason = "damaged or not a picture";
    else
      result.Reason = "damaged or not a picture (" + result.Reason + ")";
    return result;
  }
  result.Ok = true;
  result.Reason.clear();
  result.Damage = LastIODamage();
  result.Pages = std::max(params.ImageCount, 0);
  result.Page = params.ImageIndex;
  TIMBitmap& bitmap = *IO.WorkBitmap();
  result.Width = bitmap.GetWidth();
  result.Height = bitmap.GetHeight();
  if (reducedWidth > 0 && params.FileKind == ioJPEG && params.JpegScaleUsed > 1 && params.JpegOriginalWidth > 0 &&
      params.JpegOriginalHeight > 0) {
    // The decoder's reduced size rounds up; the EXIF orientation may have
    // turned it since.
    const int64_t scale = params.JpegScaleUsed;
    const int64_t w = (params.JpegOriginalWidth + scale - 1) / scale, h = (params.JpegOriginalHeight + scale - 1) / scale;
    const bool turned = !(bitmap.GetWidth() == w && bitmap.GetHeight() == h) && bitmap.GetWidth() == h &&
                        bitmap.GetHeight() == w;
    result.Width = turned ? params.JpegOriginalHeight : params.JpegOriginalWidth;
    result.Height = turned ? params.JpegOriginalWidth : params.JpegOriginalHeight;
    result.Reduced = true;
  }
  if (params.InputICCProfile && params.InputICCProfile->IsValid()) {
    TIMICC& srgb = params.DefaultICCProfile();
    bool converted = false;
    const bool cmyk = ProfileKind(*params.InputICCProfile, srgb) == TProfileKind::Cmyk;
    if (Request.ManageColours && cmyk) {
      // The reader turned CMYK into RGB through the library's own press
      // profile; the file's profile needs the CMYK samples themselves.
      params.IsNativePixelFormat = 1;
      const bool native = attempt(detected) && IO.WorkBitmap()->GetPixelFormat() == imCMYK &&
                          params.InputICCProfile && params.InputICCProfile->IsValid();
      params.IsNativePixelFormat = 0;
      converted = native && ConvertCmykToSrgb(*IO.WorkBitmap(), *params.InputICCProfile, srgb);
      if (!converted) attempt(detected);
    } else if (Request.ManageColours) {
      converted = ConvertToSrgb(*IO.WorkBitmap(), *params.InputICCProfile, srgb);
    }
    // A CMYK profile never describes the RGB pixels shown, nor the file's
    // profile pixels converted through it.
    if (converted || cmyk) ForgetInputProfile(params);
  }
  // The reader turned the pixels upright: a save must not turn them again.
  const bool turnedUpright = (params.FileKind == ioJPEG && params.JpegEnableAdjustOrientation != 0) ||
                             (params.FileKind == ioTIFF && params.TiffEnableAdjustOrientation != 0);
  if (turnedUpright && params.ExifOrientation > 1) params.SetExifOrientation(1);
  return result;
}

bool HasPicturePage(TImagingIO& IO, const std::string& File, int32_t Page) {
  if (Page < 0) return false;
  TIOParamsVals& params = IO.Parameters();
  params.SetAllImageIndexes(Page);
  IO.AbortFlag.store(0);
  try {
    IO.ProbeFileParams(File);
  } catch (...) {
    return false;
  }
  return IO.AbortFlag.load() == 0 && params.FileKind != ioUnknown && params.ImageIndex == Page;
}

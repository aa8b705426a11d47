// The viewer shows pictures whose files carry an ICC profile in sRGB, as the
// gallery writes them: Adobe RGB, a ProPhoto-like profile, a gray profile and
// a CMYK press profile of the file's own are applied through LittleCMS, an
// sRGB profile leaves the decoded pixels alone, and --no-profile shows the
// file's numbers. The profiles and files are made here; what the viewer
// shows is compared with LittleCMS's own transform of the file's numbers.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/session.h"
#include "tests/support/lcms_profiles.h"
#include "tests/support/libjpeg_writer.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerargs.h"
#include "viewer/viewerform.h"
#include "viewer/viewerpictures.h"

namespace viewer_colours_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using test_profiles::CmykProfile;
using test_profiles::SaveProfile;
using test_profiles::kAdobePrimaries;

// An RGB profile with D65 white, the given primaries and a gamma curve.
Bytes RgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma) {
  return test_profiles::RgbProfile(primaries, cmsBuildGamma(nullptr, gamma));
}

// ProPhoto's primaries (its D50 white aside): far outside sRGB's.
constexpr cmsCIExyYTRIPLE kProPhotoPrimaries = {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};

Bytes GrayProfile(double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  Bytes bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

// `count` pixels of layout `inType` through LittleCMS from `icc` to sRGB
// (blue, green, red), perceptual and at the precision the viewer converts.
Bytes LcmsToSrgb(const Bytes& icc, cmsUInt32Number inType, const void* in, int count) {
  Bytes out(static_cast<size_t>(count) * 3);
  cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, inType, to, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
  EXPECT_NE(t, nullptr);
  if (t) {
    cmsDoTransform(t, in, out.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(t);
  }
  cmsCloseProfile(to);
  cmsCloseProfile(from);
  return out;
}

// The pixels of a bitmap row by row (blue, green, red for im24RGB).
Bytes PixelsOf(TIMBitmap& b) {
  Bytes out;
  const size_t rowBytes = static_cast<size_t>(b.GetWidth()) * (b.GetPixelFormat() == imCMYK ? 4 : 3);
  for (int32_t y = 0; y < b.GetHeight(); ++y) out.insert(out.end(), b.RowPointer(y), b.RowPointer(y) + rowBytes);
  return out;
}

int LargestDifference(const Bytes& a, const Bytes& b) {
  EXPECT_EQ(a.size(), b.size());
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
  return most;
}

// A 64 x 48 picture of saturated and pale colours, ramps and a gray band,
// as RGB (or as gray, the green ramp only).
Bytes Colours(bool gray) {
  Bytes px;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const auto r = static_cast<uint8_t>(x * 4), g = static_cast<uint8_t>(255 - y * 5),
                 b = static_cast<uint8_t>((x * y) % 256);
      if (gray)
        px.push_back(g);
      else if (y >= 40)
        px.insert(px.end(), {r, r, r});
      else
        px.insert(px.end(), {r, g, b});
    }
  return px;
}

// Stored CMYK samples (255 minus ink, as Adobe's files keep them) of a
// picture with every ink at several strengths.
Bytes Inks() {
  Bytes px;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      px.insert(px.end(), {static_cast<uint8_t>(255 - x * 4), static_cast<uint8_t>(255 - y * 5),
                           static_cast<uint8_t>(255 - (x * y) % 256), static_cast<uint8_t>(255 - (x + y) % 96)});
  return px;
}

std::string WriteJpeg(const fs::path& folder, const std::string& name, const Bytes& pixels, int components,
                      J_COLOR_SPACE space, const Bytes& icc) {
  TLibjpegOptions options;
  options.Quality = 95;
  options.Icc = icc;
  options.AdobeMarker = space == JCS_CMYK;
  const Bytes jpeg = LibjpegEncode(64, 48, components, space,
                                   [&](int y) { return pixels.data() + static_cast<size_t>(y) * 64 * components; },
                                   options);
  const std::string path = (folder / name).string();
  WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
  return path;
}

// Reads File as the viewer does, with or without its profile, and returns
// the working bitmap's pixels (native: the reader's own format).
Bytes Read(const std::string& file, bool manageColours, bool native = false) {
  TImagingIO io;
  io.Parameters().IsNativePixelFormat = native ? 1 : 0;
  io.Parameters().JpegDCTMethod = 0;  // the viewer's accurate transform
  TPictureRequest request;
  request.ManageColours = manageColours;
  const TPictureLoad load = LoadPicture(io, file, 0, request);
  EXPECT_TRUE(load.Ok) << load.Reason;
  return load.Ok ? PixelsOf(*io.WorkBitmap()) : Bytes{};
}

}  // namespace

// Each picture shows as LittleCMS converts the file's numbers through the
// file's profile: at most a level apart (rounding inside the two transforms).
TEST(ViewerColours, EmbeddedProfilesAreConvertedToSrgbAsLittleCmsDoes) {
  const fs::path folder = fs::path(TwoColourPicture("colours")).parent_path();
  struct Case {
    const char* name;
    Bytes icc;
    bool gray;
    int leastChange;  // the raw numbers are at least this far from the converted ones somewhere
  };
  const Case cases[] = {
      {"adobe.jpg", RgbProfile(kAdobePrimaries, 2.2), false, 20},
      {"prophoto.jpg", RgbProfile(kProPhotoPrimaries, 1.8), false, 40},
      {"gray.jpg", GrayProfile(1.0), true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file =
        WriteJpeg(folder, c.name, Colours(c.gray), c.gray ? 1 : 3, c.gray ? JCS_GRAYSCALE : JCS_RGB, c.icc);
    const Bytes raw = Read(file, false);
    const Bytes shown = Read(file, true);
    ASSERT_EQ(raw.size(), size_t{64} * 48 * 3);
    Bytes expected;
    if (c.gray) {
      Bytes grays;
      for (size_t i = 0; i < raw.size(); i += 3) grays.push_back(raw[i]);
      expected = LcmsToSrgb(c.icc, TYPE_GRAY_8, grays.data(), 64 * 48);
    } else {
      expected = LcmsToSrgb(c.icc, TYPE_BGR_8, raw.data(), 64 * 48);
    }
    EXPECT_LE(LargestDifference(shown, expected), 1);
    EXPECT_GE(LargestDifference(raw, expected), c.leastChange) << "the profile should have mattered";
  }
}

// A CMYK file with a press profile of its own goes through that profile,
// not through the library's built-in one (whose colours differ by far).
TEST(ViewerColours, CmykGoesThroughTheFilesOwnProfile) {
  const fs::path folder = fs::path(TwoColourPicture("cmyk")).parent_path();
  const Bytes icc = CmykProfile();
  const std::string file = WriteJpeg(folder, "cmyk.jpg", Inks(), 4, JCS_CMYK, icc);
  const Bytes stored = Read(file, false, true);
  ASSERT_EQ(stored.size(), size_t{64} * 48 * 4);
  const Bytes expected = LcmsToSrgb(icc, TYPE_CMYK_8_REV, stored.data(), 64 * 48);
  EXPECT_LE(LargestDifference(Read(file, true), expected), 1);
  EXPECT_GE(LargestDifference(Read(file, false), expected), 20) << "the built-in profile gives the same colours";
}

// A CMYK picture with a press profile of its own shows the same colours
// however it is reached: opened first, stepped to with Space and Backspace,
// and shown with E as the --second picture.
TEST(ViewerColours, ACmykPictureShowsTheSameColoursHoweverItIsReached) {
  const std::string other = TwoColourPicture("roads");
  const fs::path folder = fs::path(other).parent_path();
  const Bytes icc = CmykProfile();
  const std::string cmyk = WriteJpeg(folder, "cmyk.jpg", Inks(), 4, JCS_CMYK, icc);
  const Bytes expected = Read(cmyk, true);
  ASSERT_GE(LargestDifference(Read(cmyk, false), expected), 20) << "the file's profile should matter";
  TViewerArgs args;
  args.Files = {cmyk, other};
  args.Second = cmyk;
  Session session;
  bool opened = false;
  const std::unique_ptr<TViewerForm> form = ShowViewer(session, args, opened);
  ASSERT_TRUE(opened);
  auto shownApart = [&] { return LargestDifference(PixelsOf(*form->View().GetLayer(0)->Bitmap), expected); };
  EXPECT_EQ(shownApart(), 0) << "opened first";
  form->NextPicture(1);
  form->NextPicture(-1);
  EXPECT_EQ(shownApart(), 0) << "stepped back to";
  form->NextPicture(1);
  form->NextPicture(1);
  EXPECT_EQ(shownApart(), 0) << "stepped on to";
  form->NextPicture(1);
  form->PlayTransition();
  session.pump();
  ASSERT_EQ(form->ShownFile(), cmyk);
  EXPECT_EQ(shownApart(), 0) << "shown as the --second picture";
}

// The program the same way, the first picture read while the window system
// starts: the window shows the same pixels when the picture is opened,
// stepped to and shown as the --second picture, and they are not the ones
// of --no-profile.
TEST(ViewerColours, TheProgramShowsACmykPictureTheSameOnEveryRoad) {
  const std::string other = TwoColourPicture("program-roads");
  const fs::path folder = fs::path(other).parent_path();
  const std::string cmyk = WriteJpeg(folder, "cmyk.jpg", Inks(), 4, JCS_CMYK, CmykProfile());
  WriteFileBytes((folder / "steps.txt").string(),
                 "shot first\nkey Space\nkey Backspace\nshot back\nkey Right\nkey Right\nshot on\n"
                 "key Space\nkey e\nwait 5000\nshot second\n");
  auto run = [&](const std::string& pngs, const std::string& extra) {
    int status = 0;
    const std::string out = RunCommand(ViewerProgram() + " " + cmyk + " " + other + " --second " + cmyk +
                                           " --size 160x120 " + extra + " --script " +
                                           (folder / "steps.txt").string() + " --png-dir " +
                                           (folder / pngs).string() + " 2>&1",
                                       status);
    EXPECT_EQ(status, 0) << out;
  };
  run("managed", "");
  run("plain", "--no-profile");
  const std::string first = ReadFileBytes((folder / "managed" / "01-first.png").string());
  ASSERT_FALSE(first.empty());
  const std::string plain = ReadFileBytes((folder / "plain" / "01-first.png").string());
  EXPECT_TRUE(first != plain) << "the profile should matter";
  for (const char* shot : {"02-back.png", "03-on.png", "04-second.png"}) {
    SCOPED_TRACE(shot);
    EXPECT_TRUE(ReadFileBytes((folder / "managed" / shot).string()) == first);
    EXPECT_TRUE(ReadFileBytes((folder / "plain" / shot).string()) == plain);
  }
}

// A picture saved as it is shown (Ctrl+S) carries a profile only when it
// describes the saved pixels: not after they were converted to sRGB through
// it, nor a CMYK profile on the RGB pixels a CMYK file was shown as; with
// --no-profile an RGB file's numbers and profile are kept together. Read
// back as the viewer reads it, the saved TIFF shows as the window did. A
// JPEG saved after the conversion leaves out the profile chunks it was
// read with.
TEST(ViewerColours, ASavedPictureCarriesAProfileOnlyWhereItDescribesThePixels) {
  const fs::path folder = fs::path(TwoColourPicture("save-profile")).parent_path();
  const std::string adobe = WriteJpeg(folder, "adobe.jpg", Colours(false), 3, JCS_RGB,
                                      RgbProfile(kAdobePrimaries, 2.2));
  const std::string cmyk = WriteJpeg(folder, "cmyk.jpg", Inks(), 4, JCS_CMYK, CmykProfile());
  struct Case {
    const std::string* file;
    bool manage;
    const char* out;
    bool keepsProfile;
  };
  const Case cases[] = {{&adobe, true, "saved.tif", false}, {&adobe, false, "saved.tif", true},
                        {&cmyk, true, "saved.tif", false},  {&cmyk, false, "saved.tif", false},
                        {&adobe, true, "saved.jpg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file + (c.manage ? " to " : " --no-profile to ") + c.out);
    TViewerArgs args = WindowArgs({*c.file}, 160, 120);
    args.ManageColours = c.manage;
    args.Out = (folder / c.out).string();
    Session session;
    bool opened = false;
    const std::unique_ptr<TViewerForm> form = ShowViewer(session, args, opened);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(form->Save());
    TImagingIO io;
    io.LoadFileByExtension(args.Out);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    const TIMICC* profile = io.Parameters().InputICCProfile.get();
    EXPECT_EQ(profile != nullptr && profile->IsValid(), c.keepsProfile);
    if (std::string(c.out) == "saved.tif") {
      EXPECT_LE(LargestDifference(Read(args.Out, c.manage), PixelsOf(*form->View().GetLayer(0)->Bitmap)), 1);
    }
  }
}

// A profile that is sRGB in effect changes nothing, nor does a file without
// one: the decoded pixels show as they are.
TEST(ViewerColours, SrgbProfilesAndFilesWithoutOneKeepTheirPixels) {
  const fs::path folder = fs::path(TwoColourPicture("srgb")).parent_path();
  const Bytes srgb = SaveProfile(cmsCreate_sRGBProfile());
  for (const Bytes* icc : {&srgb, static_cast<const Bytes*>(nullptr)}) {
    const std::string file =
        WriteJpeg(folder, icc ? "srgb.jpg" : "none.jpg", Colours(false), 3, JCS_RGB, icc ? *icc : Bytes{});
    EXPECT_EQ(Read(file, true), Read(file, false)) << (icc ? "sRGB profile" : "no profile");
  }
}

// The window shows the converted colours unless --no-profile is given;
// --help tells of the switch.
TEST(ViewerColours, TheWindowConvertsUnlessNoProfileIsGiven) {
  const fs::path folder = fs::path(TwoColourPicture("window")).parent_path();
  const Bytes icc = RgbProfile(kAdobePrimaries, 2.2);
  const std::string file = WriteJpeg(folder, "adobe.jpg", Colours(false), 3, JCS_RGB, icc);
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "--no-profile" : "default");
    std::vector<const char*> argv = {"viewer", file.c_str()};
    if (off) argv.push_back("--no-profile");
    std::string error;
    const std::optional<TViewerArgs> args = ParseViewerArgs(static_cast<int>(argv.size()), argv.data(), error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(args->ManageColours, !off);
    Session session;
    bool opened = false;
    const std::unique_ptr<TViewerForm> form = ShowViewer(session, *args, opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(PixelsOf(*form->View().GetLayer(0)->Bitmap), Read(file, !off));
  }
  EXPECT_NE(ViewerUsage().find("--no-profile"), std::string::npos);
}

// A 16-bit Adobe RGB TIFF (made by ImageMagick, which embeds the profile it
// is given) shows as LittleCMS converts its 16-bit numbers: within three
// levels, the viewer converting the 8 bits it shows (half a level of
// rounding, which the transform stretches by up to twice in the greens).
TEST(InteropViewerColours, SixteenBitAdobeRgbTiff) {
  if (!HasTool("convert")) GTEST_SKIP() << "ImageMagick is missing";
  const fs::path folder = fs::path(TwoColourPicture("tiff16")).parent_path();
  const Bytes icc = RgbProfile(kAdobePrimaries, 2.2);
  WriteFileBytes((folder / "adobe.icc").string(), std::string(icc.begin(), icc.end()));
  const std::string tiff = (folder / "adobe16.tif").string();
  int status = 0;
  RunCommand("cd '" + folder.string() +
                 "' && convert -size 48x64 gradient:'rgb(250,20,30)-rgb(10,230,60)' -rotate 90 -depth 16 "
                 "-profile adobe.icc -compress none adobe16.tif 2>&1",
             status);
  ASSERT_EQ(status, 0);
  const std::string samples = RunCommand("convert '" + tiff + "' -depth 16 -endian LSB rgb:- 2>/dev/null", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(samples.size(), size_t{64} * 48 * 6);
  const Bytes expected = LcmsToSrgb(icc, TYPE_RGB_16, samples.data(), 64 * 48);
  const Bytes shown = Read(tiff, true);
  EXPECT_LE(LargestDifference(shown, expected), 3);
  EXPECT_GE(LargestDifference(Read(tiff, false), expected), 20) << "the profile should have mattered";
}

}  // namespace viewer_colours_test

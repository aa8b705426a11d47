// PSD files through a display control: the file's layers replacing or
// following the view's, a transparent base under layers off the origin,
// the merged image and its transparency without a view, and the view's
// layers saved with their flattened picture; one layered file made by
// ImageMagick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/impsdlayers.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/view/display/psd_readback.h"
#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_psd_test {

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
// ImageMagick under its versioned name, so that no stand-in on the path
// answers.
const char* const kConvertTool = "convert-im6.q16";

struct PsdView {
  PsdView() {
    static const bool started = [] {
      StartupImagingModel();
      StartupImagingIO();
      return true;
    }();
    (void)started;
    InstallPsdViewHooks();
  }
  ~PsdView() { RemovePsdViewHooks(); }
  Session session;
  TImagingView view;

  TImagingIO& io() { return view.GetIOComponent(); }
  void Load(TMemoryStream& s, bool layers, bool replace) {
    io().Parameters().PsdLoadLayers = layers;
    io().Parameters().PsdReplaceLayers = replace;
    s.SetPosition(0);
    io().LoadPsdFromStream(s);
    ASSERT_EQ(io().AbortFlag.load(), 0);
  }
  TColor At(int32_t layer, int32_t x, int32_t y) {
    return TPaintBench::ColorOf(*view.Layers[size_t(layer)]->Bitmap, x, y);
  }
};

std::unique_ptr<TIMBitmap> Filled(int32_t w, int32_t h, TColor c) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(w, h, im24RGB);
  b->FillWithValue(c);
  return b;
}

// A file of a w x h merged image with the layers given as (w, h, colour, x, y).
struct LayerSpec {
  int32_t w, h;
  TColor colour;
  int32_t x, y;
};
void WritePsd(TMemoryStream& s, int32_t w, int32_t h, const std::vector<LayerSpec>& specs) {
  TPsdLayerList layers(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    layers[i].Bitmap = Filled(specs[i].w, specs[i].h, specs[i].colour);
    layers[i].OffsetX = specs[i].x;
    layers[i].OffsetY = specs[i].y;
    layers[i].Name = "layer " + std::to_string(i);
  }
  auto merged = Filled(w, h, kGreen);
  TIOParamsVals p;
  codec_test::TProgress progress;
  WritePsdStream(s, p, progress.Record, *merged, &layers);
  ASSERT_FALSE(progress.Failed());
}

void ThreeLayers(TImagingView& view) {
  view.IMBitmap->AllocateImage(5, 5, im24RGB);
  view.AddLayer();
  view.AddLayer();
}

// A view of three layers loading a file of a 12 x 10 red layer and a 3 x 4
// blue one at (2, 5).
void LoadTwoLayersOverThree(PsdView& v, bool replace) {
  ThreeLayers(v.view);
  TMemoryStream s;
  WritePsd(s, 12, 10, {{12, 10, kRed, 0, 0}, {3, 4, kBlue, 2, 5}});
  v.Load(s, true, replace);
}

TEST(ViewPaintPsd, LayersReplaceTheViewsLayers) {
  PsdView v;
  LoadTwoLayersOverThree(v, true);
  ASSERT_EQ(v.view.GetLayerCount(), 2);
  EXPECT_EQ(v.view.Layers[0]->Bitmap->Width(), 12);
  EXPECT_EQ(v.At(0, 11, 9), kRed);
  EXPECT_EQ(v.view.Layers[0]->Name, "layer 0");
  EXPECT_EQ(v.view.Layers[1]->Bitmap->Width(), 3);
  EXPECT_EQ(v.view.Layers[1]->OffsetX, 2);
  EXPECT_EQ(v.view.Layers[1]->OffsetY, 5);
  EXPECT_EQ(v.At(1, 0, 0), kBlue);
}

TEST(ViewPaintPsd, LayersFollowTheViewsLayers) {
  PsdView v;
  LoadTwoLayersOverThree(v, false);
  ASSERT_EQ(v.view.GetLayerCount(), 5);
  EXPECT_EQ(v.view.Layers[0]->Bitmap->Width(), 5);
  EXPECT_EQ(v.At(3, 0, 0), kRed);
  EXPECT_EQ(v.view.Layers[3]->Bitmap->Width(), 12);
  EXPECT_EQ(v.At(4, 2, 3), kBlue);
  EXPECT_EQ(v.view.Layers[4]->OffsetX, 2);
}

TEST(ViewPaintPsd, FirstLayerOffTheOriginGetsATransparentBase) {
  PsdView v;
  ThreeLayers(v.view);
  TMemoryStream s;
  WritePsd(s, 30, 40, {{6, 5, kRed, 10, 20}, {3, 4, kBlue, 1, 2}});
  v.Load(s, true, true);
  ASSERT_EQ(v.view.GetLayerCount(), 3);
  TIMLayer& base = *v.view.Layers[0];
  EXPECT_EQ(base.Bitmap->Width(), 30);
  EXPECT_EQ(base.Bitmap->Height(), 40);
  EXPECT_EQ(base.Pinned, 1);
  ASSERT_TRUE(base.Bitmap->HasAlphaBitmap());
  EXPECT_EQ(base.Bitmap->GetAlphaAt(0, 0), 0);
  EXPECT_EQ(base.Bitmap->GetAlphaAt(29, 39), 0);
  EXPECT_EQ(v.view.Layers[1]->OffsetX, 10);
  EXPECT_EQ(v.view.Layers[1]->OffsetY, 20);
  EXPECT_EQ(v.At(1, 5, 4), kRed);
  EXPECT_EQ(v.view.Layers[2]->OffsetX, 1);
  EXPECT_EQ(v.At(2, 0, 0), kBlue);
}

TEST(ViewPaintPsd, WithoutLayersOneLayersTransparencyLandsAtItsOffset) {
  PsdView v;
  TMemoryStream s;
  {
    TPsdLayerList layers(1);
    layers[0].Bitmap = Filled(4, 3, kRed);
    TIMBitmap* a = layers[0].Bitmap->GetAlphaBitmap();
    a->FillWithValue(200);
    a->AllSet = false;
    layers[0].OffsetX = 2;
    layers[0].OffsetY = 1;
    auto merged = Filled(8, 6, kGreen);
    TIOParamsVals p;
    codec_test::TProgress progress;
    WritePsdStream(s, p, progress.Record, *merged, &layers);
    ASSERT_FALSE(progress.Failed());
  }
  // The I/O component alone, then the view without PsdLoadLayers.
  TImagingIO alone;
  s.SetPosition(0);
  alone.LoadPsdFromStream(s);
  for (TIMBitmap* b : {alone.WorkBitmap(), static_cast<TIMBitmap*>(nullptr)}) {
    if (b == nullptr) {
      v.Load(s, false, true);
      b = v.view.IMBitmap;
    }
    ASSERT_EQ(b->Width(), 8);
    ASSERT_TRUE(b->HasAlphaBitmap());
    EXPECT_EQ(b->GetAlphaAt(1, 1), 0);
    EXPECT_EQ(b->GetAlphaAt(2, 1), 200);
    EXPECT_EQ(b->GetAlphaAt(5, 3), 200);
    EXPECT_EQ(b->GetAlphaAt(6, 3), 0);
  }
  EXPECT_EQ(v.view.GetLayerCount(), 1);
}

TEST(ViewPaintPsd, SavingFlattensTheViewsLayers) {
  PsdView v;
  v.view.SetBackground(kGreen);
  v.view.IMBitmap->AllocateImage(10, 8, im24RGB);
  v.view.IMBitmap->FillWithValue(kRed);
  const int32_t i = v.view.AddLayer();
  TIMLayer& top = *v.view.Layers[size_t(i)];
  top.Bitmap->AllocateImage(4, 4, im24RGB);
  top.Bitmap->FillWithValue(kBlue);
  top.OffsetX = 8;
  top.OffsetY = 2;
  TMemoryStream s;
  v.io().SavePsdToStream(s);
  ASSERT_EQ(v.io().AbortFlag.load(), 0);
  // Read back without a view: the merged image is the flattened picture.
  TIMBitmap merged;
  TPsdLayerList layers;
  ASSERT_TRUE(ReadBackPsd(s, merged, layers));
  ASSERT_EQ(merged.Width(), 12);
  ASSERT_EQ(merged.Height(), 8);
  EXPECT_EQ(merged.GetPixelFormat(), im24RGB);
  auto at = [&](int32_t x, int32_t y) { return TPaintBench::ColorOf(merged, x, y); };
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(9, 2), kBlue);
  EXPECT_EQ(at(11, 5), kBlue);
  EXPECT_EQ(at(11, 0), kGreen);
  EXPECT_EQ(at(11, 7), kGreen);
  TPsdLayerList withLayers;
  TIMBitmap ignored;
  ASSERT_TRUE(ReadBackPsd(s, ignored, withLayers, true));
  ASSERT_EQ(withLayers.size(), 2u);
  EXPECT_EQ(withLayers[1].OffsetX, 8);

  // Without a view only the picture, as the one layer.
  TImagingIO alone;
  alone.WorkBitmap()->AllocateImage(3, 2, im24RGB);
  TMemoryStream plain;
  alone.SavePsdToStream(plain);
  TPsdLayerList one;
  ASSERT_TRUE(ReadBackPsd(plain, ignored, one, true));
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Bitmap->Width(), 3);
}

// Writes the fuzz seeds of the PSD targets that this path adds: a file whose
// first layer lies off the origin (the view gives it a transparent base).
TEST(ViewPaintPsd, FuzzSeeds) {
  const char* dir = std::getenv("QRCL_PSD_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QRCL_PSD_SEED_DIR not set";
  TMemoryStream s;
  WritePsd(s, 12, 10, {{4, 3, kRed, 5, 4}, {3, 3, kBlue, 1, 2}});
  for (const char* target : {"psd_read", "psd_roundtrip"})
    std::ofstream(std::filesystem::path(dir) / target / "layers_off_origin.psd", std::ios::binary)
        .write(reinterpret_cast<const char*>(s.Memory()), s.GetSize());
}

TEST(InteropViewPaintPsd, ImageMagickLayersIntoTheView) {
  using namespace codec_test;
  ASSERT_TRUE(HasTool(kConvertTool)) << "imagemagick is installed by scripts/install-deps.sh";
  PsdView v;
  TScratch dir;
  auto a = MakeRgb(9, 7, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 25), uint8_t(y * 30), 40}; });
  auto b = MakeRgb(4, 3, [](int32_t x, int32_t y) { return TIMRGB{200, uint8_t(x * 60), uint8_t(y * 80)}; });
  WriteFile(dir.File("a.ppm"), ToPpm(*a));
  WriteFile(dir.File("b.ppm"), ToPpm(*b));
  // The first image is the merged one, the others the layers.
  ASSERT_TRUE(RunTool(std::string(kConvertTool) + " " + dir.File("a.ppm") + " " + dir.File("a.ppm") + " \\( " +
                      dir.File("b.ppm") + " -repage +3+2 \\) " + dir.File("l.psd")));
  v.view.GetIOComponent().Parameters().PsdLoadLayers = 1;
  v.view.GetIOComponent().LoadPsdFromFile(dir.File("l.psd"));
  ASSERT_EQ(v.io().AbortFlag.load(), 0);
  ASSERT_EQ(v.view.GetLayerCount(), 2);
  EXPECT_TRUE(SameRgb(*v.view.Layers[0]->Bitmap, *a));
  EXPECT_TRUE(SameRgb(*v.view.Layers[1]->Bitmap, *b));
  EXPECT_EQ(v.view.Layers[1]->OffsetX, 3);
  EXPECT_EQ(v.view.Layers[1]->OffsetY, 2);
}

}  // namespace

}  // namespace viewpaint_psd_test

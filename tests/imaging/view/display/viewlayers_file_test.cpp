// The layers file: versions, codecs, the content test, damaged files that
// must leave the view's layers as they were, and loading through the I/O
// component by kind and by detection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imlayersfile.h"
#include "platform/testing/session.h"
#include "tests/support/memory_cap.h"
#include "tests/support/outside_tools.h"
#include "tests/support/temp_folder.h"
#include "viewlayers_fixture.h"

namespace viewlayers_file_test {

namespace {

// A w x h im24RGB picture whose pixel (x, y) is (x + seed, y, seed).
std::unique_ptr<TIMBitmap> Picture(int32_t w, int32_t h, uint8_t seed) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = b->RowPointer(y) + 3 * x;
      p[0] = uint8_t(x + seed), p[1] = uint8_t(y), p[2] = seed;
    }
  return b;
}

bool SamePixels(TIMBitmap& a, TIMBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(a.GetPixelAsRGB(x, y) == b.GetPixelAsRGB(x, y))) return false;
  return true;
}

struct ThreeLayers {
  std::unique_ptr<TIMBitmap> a = Picture(6, 4, 10), b = Picture(3, 5, 50), c = Picture(2, 2, 90);
  std::vector<TLayerSpec> Specs() {
    std::vector<TLayerSpec> s(3);
    s[0].Image = a.get(), s[0].Name = "base";
    s[1].Image = b.get(), s[1].OffsetX = 7, s[1].OffsetY = -2, s[1].Opacity = 128, s[1].Name = "middle";
    s[1].Extra = {1, 2, 3}, s[1].BlendOperation = 4, s[1].MagnifySource = 0, s[1].GreyOthers = 1;
    s[2].Image = c.get(), s[2].Mask = 1, s[2].Selectable = 0, s[2].Width = 8, s[2].Height = 9, s[2].Name = "mask";
    return s;
  }
};

// The view's layers as a comparable snapshot.
struct Snapshot {
  std::vector<std::string> names;
  std::vector<int32_t> offsets, sizes;
  int32_t current;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Snap(TImagingView& v) {
  Snapshot s;
  for (auto& l : v.Layers) {
    s.names.push_back(l->Name);
    s.offsets.push_back(l->OffsetX);
    s.sizes.push_back(l->Bitmap->Width() * 1000 + l->Bitmap->Height());
  }
  s.current = v.LayersCurrent;
  return s;
}

TEST(ViewLayersFile, EveryVersionLoadsItsFields) {
  Session session;
  StartLayersIO();
  for (int32_t version = 1; version <= 6; ++version) {
    SCOPED_TRACE(version);
    ThreeLayers pics;
    const TLayersFixture f = WriteLayersFile(version, -1, pics.Specs());
    TImagingView view;
    view.Layers[0]->SetAngle(30);
    view.Layers[0]->Name = "before";
    TMemoryStream s;
    LoadBytes(s, f.Bytes);
    ASSERT_TRUE(view.LoadLayersFromStream(s)) << view.LayersLoadError;
    EXPECT_EQ(view.LayersLoadError, "");
    ASSERT_EQ(view.GetLayerCount(), 3);
    TIMLayer &l0 = *view.Layers[0], &l1 = *view.Layers[1], &l2 = *view.Layers[2];
    EXPECT_EQ(l0.Angle, 30);  // the file carries no angle
    EXPECT_TRUE(SamePixels(*l0.Bitmap, *pics.a));
    EXPECT_TRUE(SamePixels(*l1.Bitmap, *pics.b));
    // The mask layer is not selectable from version 4 on, and its picture
    // still goes into it, not into the layer below.
    EXPECT_TRUE(SamePixels(*l2.Bitmap, *pics.c));
    EXPECT_EQ(l1.OffsetX, 7);
    EXPECT_EQ(l1.OffsetY, -2);
    EXPECT_EQ(l1.Opacity, 128);
    EXPECT_EQ(l1.BlendOperation, 4);
    EXPECT_EQ(l2.Width, 8);
    EXPECT_EQ(l2.Height, 9);
    const bool v3 = version >= 3;
    EXPECT_EQ(l0.Name, v3 ? "base" : "before");
    EXPECT_EQ(l1.Name, v3 ? "middle" : "");
    EXPECT_EQ(l1.MagnifySource, v3 ? 0 : 1);
    EXPECT_EQ(l1.ExtraDataSize, v3 ? 3 : 0);
    if (v3) {
      EXPECT_EQ(l1.ExtraData[2], 3);
    }
    EXPECT_EQ(l2.MaskLayer, v3 ? 1 : 0);
    EXPECT_EQ(l2.Selectable, version >= 4 ? 0 : 1);
    EXPECT_EQ(l1.GreyOthers, version >= 6 ? 1 : 0);
    // The last layer added stays current, selectable or not.
    EXPECT_EQ(view.LayersCurrent, 2);
    EXPECT_EQ(view.IMBitmap, view.Layers[size_t(view.LayersCurrent)]->Bitmap);
  }
}

TEST(ViewLayersFile, PngPicturesAndUnreadablePictures) {
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  TLayersFixture f = WriteLayersFile(6, ioPNG, pics.Specs());
  TImagingView view;
  TMemoryStream s;
  LoadBytes(s, f.Bytes);
  ASSERT_TRUE(view.LoadLayersFromStream(s)) << view.LayersLoadError;
  ASSERT_EQ(view.GetLayerCount(), 3);
  EXPECT_TRUE(SamePixels(*view.Layers[1]->Bitmap, *pics.b));
  EXPECT_TRUE(SamePixels(*view.Layers[2]->Bitmap, *pics.c));

  // A picture its codec cannot read is no damage of the file: the load goes
  // on and that layer keeps the bitmap it was given.
  f.Bytes[f.ImageAt[1]] ^= 0xFF;
  TImagingView again;
  LoadBytes(s, f.Bytes);
  ASSERT_TRUE(again.LoadLayersFromStream(s)) << again.LayersLoadError;
  ASSERT_EQ(again.GetLayerCount(), 3);
  EXPECT_EQ(again.Layers[1]->Name, "middle");
  EXPECT_TRUE(SamePixels(*again.Layers[2]->Bitmap, *pics.c));
}

TEST(ViewLayersFile, ContentTest) {
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  const TLayersFixture three = WriteLayersFile(6, -1, pics.Specs());
  const TLayersFixture none = WriteLayersFile(6, -1, {});
  TMemoryStream s;
  LoadBytes(s, three.Bytes);
  EXPECT_TRUE(IsLayersStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(DetectStreamFormat(s), ioLYR);
  LoadBytes(s, none.Bytes);
  EXPECT_FALSE(IsLayersStream(s));  // no layers
  // ... but the loader takes it: every layer but the base goes.
  TImagingView view;
  view.AddLayer();
  EXPECT_TRUE(view.LoadLayersFromStream(s));
  EXPECT_EQ(view.GetLayerCount(), 1);
  std::vector<uint8_t> short24(three.Bytes.begin(), three.Bytes.begin() + 24);
  LoadBytes(s, short24);
  EXPECT_FALSE(IsLayersStream(s));
  // At a later position.
  std::vector<uint8_t> later(5, 0);
  later.insert(later.end(), three.Bytes.begin(), three.Bytes.end());
  LoadBytes(s, later);
  s.SetPosition(5);
  EXPECT_TRUE(IsLayersStream(s));
  EXPECT_EQ(s.GetPosition(), 5);
}

void PutInt(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(ViewLayersFile, DamagedFilesLeaveTheViewUnchanged) {
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  const TLayersFixture good = WriteLayersFile(6, -1, pics.Specs());
  std::vector<TLayerSpec> longName(1);
  longName[0].Image = pics.c.get(), longName[0].Name = std::string(100, 'n');
  const TLayersFixture single = WriteLayersFile(6, -1, longName);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"wrong magic", [](auto& b) { b[0] = 'X'; }, "magic"},
      {"truncated header", [](auto& b) { b.resize(20); }, "header"},
      {"version 0", [](auto& b) { PutInt(b, 13, 0); }, "version"},
      {"count beyond the data", [](auto& b) { PutInt(b, 21, 100000); }, "count"},
      {"negative count", [](auto& b) { PutInt(b, 21, uint32_t(-1)); }, "count"},
      {"truncated record",
       [&](auto& b) {
         b = single.Bytes;
         b.resize(single.PositionField[0] + 3);
       },
       "record"},
      {"name past the end", [&](auto& b) { PutInt(b, good.NameField[1], 0x7FFFFFF0); }, "name"},
      {"size override over the budget", [&](auto& b) { PutInt(b, good.NameField[2] - 10, 1 << 30); }, "size"},
      {"image position past the end", [&](auto& b) { PutInt(b, good.PositionField[1], uint32_t(b.size() + 1)); },
       "position"},
      {"high half set", [&](auto& b) { PutInt(b, good.PositionField[1] + 4, 1); }, "position"},
      {"N past the end", [&](auto& b) { PutInt(b, good.ImageAt[2], 1 << 20); }, "data"},
      {"negative N", [&](auto& b) { PutInt(b, good.ImageAt[2], uint32_t(-4)); }, "data"},
      {"inflate failure", [&](auto& b) { b[good.ImageAt[1] + 4 + 5] ^= 0x55; b[good.ImageAt[1] + 4 + 6] ^= 0x55; },
       "inflate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good.Bytes;
    c.damage(bytes);
    TImagingView view;
    view.AddLayer();
    view.Layers[0]->Name = "mine";
    view.Layers[1]->Name = "also mine";
    view.Layers[1]->OffsetX = 33;
    const Snapshot before = Snap(view);
    TMemoryStream s;
    LoadBytes(s, bytes);
    EXPECT_FALSE(view.LoadLayersFromStream(s));
    EXPECT_EQ(view.LayersLoadError, c.reason);
    EXPECT_TRUE(Snap(view) == before);
  }
}

TEST(ViewLayersFile, TheBudgetBoundsEveryPicture) {
  Session session;
  StartLayersIO();
  auto big = Picture(40, 40, 1);
  std::vector<TLayerSpec> specs(1);
  specs[0].Image = big.get();
  const TLayersFixture f = WriteLayersFile(6, -1, specs);
  TImagingView view;
  view.LayersPixelBudget = 1000;
  TMemoryStream s;
  LoadBytes(s, f.Bytes);
  EXPECT_FALSE(view.LoadLayersFromStream(s));
  EXPECT_TRUE(view.LayersLoadError == "inflate" || view.LayersLoadError == "budget") << view.LayersLoadError;
  view.LayersPixelBudget = 1600;
  s.SetPosition(0);
  EXPECT_TRUE(view.LoadLayersFromStream(s)) << view.LayersLoadError;
}

// The layers of one file share one pixel budget: four 16 x 16 pictures
// load within 4 x 256 pixels and are refused, the view unchanged, one pixel
// below, whichever codec holds them (PNG states its size before it is
// decoded, JPEG 2000 and raw bitmaps are counted as they are made).
TEST(ViewLayersFile, AllLayersOfAFileShareOneBudget) {
  Session session;
  StartLayersIO();
  std::vector<std::unique_ptr<TIMBitmap>> pictures;
  std::vector<TLayerSpec> specs(4);
  for (size_t i = 0; i < specs.size(); ++i) {
    pictures.push_back(Picture(16, 16, uint8_t(20 * i)));
    specs[i].Image = pictures.back().get();
    specs[i].Name = "layer " + std::to_string(i);
  }
  for (const int32_t codec : {-1, ioPNG, ioJ2K}) {
    SCOPED_TRACE(codec);
    const TLayersFixture f = WriteLayersFile(6, codec, specs);
    for (const int64_t budget : {4 * 256, 4 * 256 - 1}) {
      TImagingView view;
      view.Layers[0]->Name = "mine";
      view.LayersPixelBudget = budget;
      const Snapshot before = Snap(view);
      TMemoryStream s;
      LoadBytes(s, f.Bytes);
      const bool loaded = view.LoadLayersFromStream(s);
      EXPECT_EQ(loaded, budget == 4 * 256) << view.LayersLoadError;
      if (loaded) {
        ASSERT_EQ(view.GetLayerCount(), 4);
        EXPECT_TRUE(SamePixels(*view.Layers[3]->Bitmap, *pictures[3]));
        continue;
      }
      EXPECT_EQ(view.LayersLoadError, "budget");
      EXPECT_TRUE(Snap(view) == before);
    }
  }
}

// Pictures are read from their own bytes: records that point at one
// picture would decode it once for each (a few hundred bytes of records
// could cost gigabytes), and are refused before anything is decoded. A
// picture that reads on into the next one's bytes meets their start as its
// end.
TEST(ViewLayersFile, RecordsThatShareAPictureAreRefused) {
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  for (const int32_t codec : {-1, ioPNG}) {
    SCOPED_TRACE(codec);
    const TLayersFixture good = WriteLayersFile(6, codec, pics.Specs());
    std::vector<uint8_t> shared = good.Bytes;
    PutInt(shared, good.PositionField[2], uint32_t(good.ImageAt[0]));
    TImagingView view;
    view.Layers[0]->Name = "mine";
    const Snapshot before = Snap(view);
    TMemoryStream s;
    LoadBytes(s, shared);
    EXPECT_FALSE(view.LoadLayersFromStream(s));
    EXPECT_EQ(view.LayersLoadError, "shared");
    EXPECT_TRUE(Snap(view) == before);
    // Through the I/O component the refusal is a failed load, and a sound
    // file afterwards clears it.
    TImagingIO io;
    io.SetAttachedImaging(&view);
    LoadBytes(s, shared);
    io.LoadStreamAs(s, ioLYR);
    EXPECT_EQ(io.AbortFlag.load(), 1);
    LoadBytes(s, good.Bytes);
    io.LoadStreamAs(s, ioLYR);
    EXPECT_EQ(io.AbortFlag.load(), 0);
    io.SetAttachedImaging(nullptr);
  }
  // Codec -1 states its data's length: one that reaches into the next
  // picture finds the end of its own.
  TLayersFixture f = WriteLayersFile(6, -1, pics.Specs());
  PutInt(f.Bytes, f.ImageAt[0], uint32_t(f.ImageAt[1] - f.ImageAt[0]));
  TImagingView view;
  TMemoryStream s;
  LoadBytes(s, f.Bytes);
  EXPECT_FALSE(view.LoadLayersFromStream(s));
  EXPECT_EQ(view.LayersLoadError, "data");
}

// A version-2 layers file of `count` records, record i pointing at the
// picture copy that `copyOf[i]` names; the copies of `picture` follow the
// records.
std::vector<uint8_t> Version2Records(const std::vector<uint8_t>& picture, int32_t count, int32_t copies) {
  std::vector<uint8_t> b(kLayersFileMagic, kLayersFileMagic + 13);
  PutLe<int32_t>(b, 2);
  PutLe<int32_t>(b, ioJ2K);
  PutLe<int32_t>(b, count);
  const size_t first = b.size() + size_t(count) * 43;
  for (int32_t i = 0; i < count; ++i) {
    PutLe<uint8_t>(b, 1), PutLe<uint8_t>(b, 1);
    PutLe<int32_t>(b, 255), PutLe<int32_t>(b, 0), PutLe<int32_t>(b, 0);
    PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0);
    PutLe<double>(b, 2.0);
    PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0);
    PutLe<int32_t>(b, 0), PutLe<int32_t>(b, 0);
    PutLe<uint32_t>(b, uint32_t(first + size_t(i % copies) * picture.size())), PutLe<uint32_t>(b, 0);
  }
  for (int32_t i = 0; i < copies; ++i) b.insert(b.end(), picture.begin(), picture.end());
  return b;
}

// A flat 4096 x 4096 JPEG 2000 code stream of a few hundred bytes made by
// OpenJPEG's encoder: records that all point at it are refused before it is
// decoded even once, under a memory cap far below one layer's 48 MiB; two
// layers with a copy each load.
TEST(InteropLayersFile, RecordsSharingOneLargePictureAreRefusedCheaply) {
  ASSERT_TRUE(RunShell("command -v opj_compress")) << "scripts/install-deps.sh installs libopenjp2-tools";
  Session session;
  StartLayersIO();
  TempFolder dir;
  {
    std::ofstream pgm(dir / "flat.pgm", std::ios::binary);
    pgm << "P5\n4096 4096\n255\n";
    const std::vector<char> row(4096, 0);
    for (int y = 0; y < 4096; ++y) pgm.write(row.data(), std::streamsize(row.size()));
  }
  ASSERT_TRUE(RunShell("opj_compress -i " + (dir / "flat.pgm") + " -o " + (dir / "flat.j2k")));
  const std::vector<uint8_t> j2k = ReadFileBytes(dir / "flat.j2k");
  ASSERT_LT(j2k.size(), 1000u);
  for (const int32_t count : {16, 92}) {
    SCOPED_TRACE(count);
    TImagingView view;
    TMemoryStream s;
    LoadBytes(s, Version2Records(j2k, count, 1));
    test_support::ScopedMemoryCap cap(uint64_t{32} << 20);
    EXPECT_FALSE(view.LoadLayersFromStream(s));
    EXPECT_EQ(view.LayersLoadError, "shared");
    EXPECT_EQ(view.GetLayerCount(), 1);
  }
  TImagingView view;
  TMemoryStream s;
  LoadBytes(s, Version2Records(j2k, 2, 2));
  ASSERT_TRUE(view.LoadLayersFromStream(s)) << view.LayersLoadError;
  ASSERT_EQ(view.GetLayerCount(), 2);
  EXPECT_EQ(view.Layers[1]->Bitmap->Width(), 4096);
  EXPECT_EQ(view.Layers[1]->Bitmap->Height(), 4096);
}

TEST(ViewLayersFile, LoadsByKindAndByDetection) {
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  const TLayersFixture f = WriteLayersFile(6, -1, pics.Specs());
  TMemoryStream s;
  {
    TImagingView view;
    TImagingIO io;
    io.SetAttachedImaging(&view);
    LoadBytes(s, f.Bytes);
    io.LoadStreamAs(s, ioLYR);
    EXPECT_EQ(view.GetLayerCount(), 3);
    EXPECT_EQ(io.Parameters().FileKind, ioLYR);
    TImagingView detected;
    io.SetAttachedImaging(&detected);
    LoadBytes(s, f.Bytes);
    io.LoadStreamAs(s, ioUnknown);
    EXPECT_EQ(detected.GetLayerCount(), 3);
    io.SetAttachedImaging(nullptr);
  }
  {
    // From a file by its extension.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "viewlayers_kind_test.lyr";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.Bytes.data()), f.Bytes.size());
    TImagingView view;
    TImagingIO io;
    io.SetAttachedImaging(&view);
    io.LoadFileByExtension(path.string());
    EXPECT_EQ(view.GetLayerCount(), 3);
    EXPECT_EQ(io.Parameters().FileKind, ioLYR);
    io.SetAttachedImaging(nullptr);
    EXPECT_TRUE(view.LoadLayersFromFile(path.string()));
    std::filesystem::remove(path);
    EXPECT_FALSE(view.LoadLayersFromFile(path.string()));
    EXPECT_EQ(view.GetLayerCount(), 3);
  }
  {
    // Without a display control nothing is loaded.
    TImagingIO io;
    LoadBytes(s, f.Bytes);
    io.LoadStreamAs(s, ioLYR);
    EXPECT_EQ(io.Parameters().FileKind, ioLYR);
  }
}

// Writes the fuzz seeds when QRCL_LAYERS_SEED_DIR names the corpus folder
// (layers files into layers_file/, layer records into layer_record/).
TEST(ViewLayersFile, FuzzSeeds) {
  const char* dir = std::getenv("QRCL_LAYERS_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QRCL_LAYERS_SEED_DIR not set";
  Session session;
  StartLayersIO();
  ThreeLayers pics;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(std::filesystem::path(dir) / "layers_file" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  for (int32_t version = 1; version <= 6; ++version) {
    write("v" + std::to_string(version) + "_raw_3", WriteLayersFile(version, -1, pics.Specs()).Bytes);
    write("v" + std::to_string(version) + "_raw_0", WriteLayersFile(version, -1, {}).Bytes);
  }
  write("v6_png_3", WriteLayersFile(6, ioPNG, pics.Specs()).Bytes);
  write("v3_png_3", WriteLayersFile(3, ioPNG, pics.Specs()).Bytes);
  for (bool withBitmap : {false, true}) {
    TIMLayer layer(nullptr, true, pics.b.get());
    layer.Name = "record";
    layer.SetAngle(12.5);
    TMemoryStream s;
    layer.SaveToStream(s, withBitmap);
    std::ofstream(std::filesystem::path(dir) / "layer_record" / (withBitmap ? "with_bitmap" : "fields_only"),
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(s.Memory()), s.GetSize());
  }
}

}  // namespace

}  // namespace viewlayers_file_test

// The object file: the empty stream, round trips over every kind, stored
// files of older versions with the values they leave out, damaged files that
// must leave the user's objects alone, the content tests, the
// layers-and-objects stream, loads by kind and by detection, and object undo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "imaging/io/common/imstreams.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/imzlib.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/view/vect/imvect.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_fixture.h"
#include "tests/imaging/view/vect/vect_test_support.h"
#include "tests/imaging/view/display/viewlayers_fixture.h"

namespace vect_file_test {

namespace {

// Version 'P' at scale 2.5 with an object of every kind and no slots.
vectfx::File EveryKindFile() {
  vectfx::File f;
  f.version = 'P';
  f.scale = 2.5;
  f.objects = vectfx::EveryKind(-1);
  return f;
}

TMemoryStream StreamOf(const std::vector<uint8_t>& b) {
  TMemoryStream m;
  if (!b.empty()) m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m.SetPosition(0);
  return m;
}

bool Load(TImagingVect& v, const std::vector<uint8_t>& b) {
  TMemoryStream m = StreamOf(b);
  return v.LoadObjectsFromStream(m);
}

// What a control holds, for comparing before and after.
std::string Shape(TImagingVect& v) {
  std::string s = std::to_string(v.ObjectCount()) + "/" + std::to_string(v.SharedBitmapCount()) + ":";
  for (const TIMVItemRecord& r : v.ObjectTable)
    s += std::to_string(r.Kind) + "@" + std::to_string(r.X1) + "," + std::to_string(r.Y2) + "#" +
         std::to_string(r.BitmapIndex) + (r.Text ? *r.Text : "-") + ";";
  return s;
}

ObjectHandle AddBox(TImagingVect& v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return v.AppendObject(Rec(vikBox, x1, y1, x2, y2));
}

TEST(VectFile, AnEmptyControlWritesAStreamThatParsesBack) {
  Session session;
  TImagingVect v;
  TMemoryStream m;
  v.SaveObjectsToStream(m);
  const uint8_t* b = m.Memory();
  ASSERT_GT(m.GetSize(), 24);
  EXPECT_EQ(std::memcmp(b, "IMVP", 4), 0);
  int32_t length = 0, slots = 0, uses = -1;
  double scale = 0;
  std::memcpy(&length, b + 4, 4);
  std::memcpy(&scale, b + 8, 8);
  std::memcpy(&slots, b + 16, 4);
  std::memcpy(&uses, b + 20, 4);
  EXPECT_EQ(length, m.GetSize());
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(slots, 1);  // the template's picture only
  EXPECT_EQ(uses, 0);   // ... which is not stored
  TIMMemStream packed(b + 24, m.GetSize() - 24);
  TZDecompressionStream z(packed);
  uint8_t out[8] = {};
  EXPECT_EQ(z.Read(out, 8), 4);
  int32_t count = -1;
  std::memcpy(&count, out, 4);
  EXPECT_EQ(count, 0);
  m.SetPosition(0);
  EXPECT_TRUE(v.LoadObjectsFromStream(m));
  EXPECT_EQ(v.ObjectCount(), 0);
}

TEST(VectFile, EveryKindSurvivesARoundTrip) {
  Session session;
  TImagingVect a;
  TIMBitmap pic;
  pic.AllocateImage(4, 3, im24RGB);
  pic.FillWithValue(0x112233);
  pic.GetAlphaBitmap()->FillWithValue(77);
  TMemoryStream fx = StreamOf(vectfx::Write(EveryKindFile()));
  ASSERT_TRUE(a.LoadObjectsFromStream(fx)) << a.LoadError;
  // Two bitmap objects share one picture; the template has its own.
  a.SetObjectBitmap(4, &pic);
  TIMVItemRecord extra;
  extra.Kind = vikBitmap;
  extra.BitmapIndex = a.GetRecord(4)->BitmapIndex;
  const ObjectHandle twin = a.AppendObject(extra);
  a.GetRecord(twin)->Shadow->OffsetX = -9;
  TIMVItemRecord* memo = a.GetRecord(9);
  ASSERT_EQ(memo->Kind, vikMemo);
  memo->MemoHasBitmap = 1;
  a.ShareBitmapIndex(9, a.GetRecord(4)->BitmapIndex);
  ASSERT_EQ(a.SharedBitmaps[size_t(a.GetRecord(4)->BitmapIndex)].UseCount, 3);

  TMemoryStream m;
  a.SaveObjectsToStream(m);
  TImagingVect b;
  m.SetPosition(0);
  ASSERT_TRUE(b.LoadObjectsFromStream(m)) << b.LoadError;
  EXPECT_EQ(b.ScaleFactor, 2.5);
  ASSERT_EQ(b.ObjectCount(), a.ObjectCount());
  for (int32_t h = 0; h < a.ObjectCount(); ++h) {
    SCOPED_TRACE(h);
    TIMVItemRecord& x = *a.GetRecord(h);
    TIMVItemRecord& y = *b.GetRecord(h);
    EXPECT_EQ(y.Kind, x.Kind);
    EXPECT_EQ(y.X1, x.X1);
    EXPECT_EQ(y.Y1, x.Y1);
    EXPECT_EQ(y.X2, x.X2);
    EXPECT_EQ(y.Y2, x.Y2);
    EXPECT_EQ(y.Name, x.Name);
    EXPECT_EQ(y.PenWidth, x.PenWidth);
    EXPECT_EQ(y.Transparency, x.Transparency);
    EXPECT_EQ(y.Shadow->OffsetX, x.Shadow->OffsetX);
    EXPECT_EQ(y.Shadow->Intensity, x.Shadow->Intensity);
    EXPECT_EQ(y.UserData, x.UserData);
    EXPECT_EQ(bool(y.Text), bool(x.Text));
    if (x.Text && y.Text) {
      EXPECT_EQ(*y.Text, *x.Text);
    }
    ASSERT_EQ(bool(y.Font), bool(x.Font));
    if (x.Font) {
      EXPECT_EQ(std::memcmp(y.Font.get(), x.Font.get(), 60), 0);
    }
    EXPECT_EQ(y.CurvePoints.size(), x.CurvePoints.size());
    EXPECT_EQ(y.PolyPoints.size(), x.PolyPoints.size());
    EXPECT_EQ(y.MemoFormats.size(), x.MemoFormats.size());
    if (x.Kind == vikRuler) {
      EXPECT_EQ(y.RulerLabel, x.RulerLabel);
    }
    if (x.Kind == vikLabelledLine) {
      EXPECT_EQ(y.LabelBorder, x.LabelBorder);
    }
    if (x.Kind == vikAngle) {
      EXPECT_EQ(y.AnglePoints[2].Y, x.AnglePoints[2].Y);
    }
    EXPECT_EQ(y.BitmapIndex < 0, x.BitmapIndex < 0);
  }
  EXPECT_EQ(b.GetRecord(0)->X1, a.GetRecord(0)->X1);
  EXPECT_GT(b.GetRecord(0)->X1, b.GetRecord(0)->X2);  // the line kept its direction
  // Shared pictures come back shared, with the same counts; the template
  // keeps its own picture beside them.
  const int32_t slot = b.GetRecord(4)->BitmapIndex;
  EXPECT_EQ(b.GetRecord(twin)->BitmapIndex, slot);
  EXPECT_EQ(b.GetRecord(9)->BitmapIndex, slot);
  EXPECT_EQ(b.SharedBitmaps[size_t(slot)].UseCount, 3);
  EXPECT_EQ(b.GetSharedBitmap(slot)->GetAlphaAt(1, 1), 77);
  ASSERT_NE(b.GetSharedBitmap(b.Template.BitmapIndex), nullptr);
  EXPECT_EQ(b.GetSharedBitmap(b.Template.BitmapIndex)->Width(), 64);
  EXPECT_EQ(b.SharedBitmaps[size_t(b.Template.BitmapIndex)].UseCount, 1);
}

// What stored files of older versions leave out gets the format's values.
TEST(VectFile, OlderVersionsGetTheValuesTheyLeaveOut) {
  Session session;
  struct Case {
    uint8_t version;
    int32_t shadowOffset;  // written files give 6
    int32_t transparency;  // written files give 200
    int32_t rulerFontHeight;
  };
  const Case cases[] = {{'1', 2, 255, 12}, {'2', 2, 255, 12}, {'9', 2, 255, 12}, {'<', 2, 255, 12},
                        {64, 6, 200, 12},  {67, 6, 200, -13},  {'@', 6, 200, 12}, {'A', 6, 200, -13},
                        {'P', 6, 200, -13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    vectfx::File f;
    f.version = c.version;
    f.slots = {vectfx::Slot{}};
    f.alphaRowLength = 4;
    f.objects = vectfx::EveryKind(0);
    TImagingVect v;
    ASSERT_TRUE(Load(v, vectfx::Write(f))) << v.LoadError;
    ASSERT_EQ(v.ObjectCount(), 12);
    EXPECT_EQ(v.ScaleFactor, 2.0);  // an int32 in version '1'
    EXPECT_EQ(v.GetRecord(1)->Shadow->OffsetX, c.shadowOffset);
    EXPECT_EQ(v.GetRecord(1)->Transparency, c.transparency);
    EXPECT_EQ(v.GetRecord(1)->Shadow->Intensity, c.version >= 'O' ? 80 : 100);
    const TIMVItemRecord& ruler = *v.GetRecord(6);
    ASSERT_TRUE(ruler.Font);
    EXPECT_EQ(ruler.Font->lfHeight, c.rulerFontHeight);
    EXPECT_EQ(LogFontFace(*ruler.Font), c.version >= 'A' ? "Tahoma" : "Arial");
    const TIMVItemRecord& angle = *v.GetRecord(8);
    EXPECT_EQ(angle.Font->lfHeight, c.version >= 'K' ? -13 : 10);
    // The picture: BMP in '1' and '2', PNG later; '7' to '<' add an alpha block.
    TIMBitmap* pic = v.GetSharedBitmap(v.GetRecord(4)->BitmapIndex);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Width(), 3);
    if (c.version >= '7' && c.version <= '<') {
      ASSERT_TRUE(pic->HasAlphaBitmap());
      EXPECT_EQ(pic->GetAlphaAt(2, 1), 128);
    }
    // Memo formats: before 67 the indexes are always there.
    EXPECT_TRUE(v.GetRecord(9)->MemoCharFormats);
    EXPECT_EQ(v.GetRecord(9)->MemoMargins[0], c.version >= 'H' ? 1.5 : 0.0);
    EXPECT_EQ(v.GetRecord(0)->Editable, c.version >= 'J' ? 0 : 1);
  }
}

TEST(VectFile, TheContentTestsAcceptOnlyTheirVersions) {
  struct Case {
    const char* head;
    bool imv;
  };
  const Case cases[] = {{"IMV0", false}, {"IMV1", true}, {"IMVP", true}, {"IMVQ", false}, {"IMX1", false}};
  for (const Case& c : cases) {
    TMemoryStream m;
    m.WriteBuffer("xx", 2);
    m.WriteBuffer(c.head, 4);
    m.SetPosition(2);
    EXPECT_EQ(IsIMVStream(m), c.imv) << c.head;
    EXPECT_EQ(m.GetPosition(), 2);
  }
  // Layers and objects: an offset past the end is refused unread.
  TMemoryStream all;
  const int32_t far = 1000;
  all.WriteBuffer(&far, 4);
  all.WriteBuffer("IMAGINGLAYERS", 13);
  all.SetPosition(0);
  EXPECT_FALSE(IsLayersAndObjectsStream(all));
  EXPECT_EQ(all.GetPosition(), 0);
  Session session;
  TImagingVect v;
  AddBox(v, 1, 2, 3, 4);
  all.SetPosition(0);
  EXPECT_FALSE(v.LoadLayersAndObjectsFromStream(all));
  EXPECT_EQ(v.LoadError, "offset");
  EXPECT_EQ(v.ObjectCount(), 1);
}

TEST(VectFile, TheExtentReachesOnePastTheFarthestCorner) {
  Session session;
  TImagingVect v;
  TRect r{9, 9, 9, 9};
  v.GetObjectsExtent(r);
  EXPECT_EQ(r.Right, 0);
  TIMVItemRecord line;
  line.Kind = vikLine;
  line.X1 = 10;
  line.Y1 = 5;
  line.X2 = 3;
  line.Y2 = 20;
  v.AppendObject(line);
  v.GetObjectsExtent(r);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 11);
  EXPECT_EQ(r.Bottom, 21);
}

// A damaged file is refused whole: the user's objects stay as they were.
TEST(VectFile, DamagedFilesLeaveTheObjectsUnchanged) {
  Session session;
  auto base = [] {
    vectfx::File f;
    f.slots = {vectfx::Slot{}};
    f.objects = vectfx::EveryKind(0);
    return f;
  };
  struct Case {
    const char* name;
    std::function<void(vectfx::File&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"slot count", [](vectfx::File& f) { f.slotCountField = 1 << 28; }, "slot count"},
      {"object count", [](vectfx::File& f) { f.objectCountField = 1 << 27; }, "object count"},
      {"name length", [](vectfx::File& f) { f.objects[0].nameLen = 1 << 30; }, "string"},
      {"user data", [](vectfx::File& f) { f.objects[10].userDataLen = 1 << 30; }, "user data"},
      {"curve count", [](vectfx::File& f) { f.objects[5].curveCount = 1 << 26; }, "curve count"},
      {"point count", [](vectfx::File& f) { f.objects[7].polyCount = 1 << 29; }, "point count"},
      {"format count", [](vectfx::File& f) { f.objects[9].formatCountField = 1 << 24; }, "format count"},
      {"kind 13", [](vectfx::File& f) { f.objects[2].kind = 13; }, "kind"},
      {"bitmap index", [](vectfx::File& f) { f.objects[4].bitmapIndex = 1; }, "bitmap index"},
      {"format index", [](vectfx::File& f) { f.objects[9].charFormats = {0, 0, 2, 0}; }, "format index"},
      {"nesting",
       [](vectfx::File& f) {
         vectfx::Object o;
         o.kind = 2;
         for (int i = 0; i < 20; ++i) {
           vectfx::Object c;
           c.kind = 0;
           c.nested = {o};
           o = c;
         }
         f.objects.push_back(o);
       },
       "nesting"},
      {"nested count", [](vectfx::File& f) {
         vectfx::Object c;
         c.kind = 0;
         c.nestedCount = 1 << 28;
         f.objects.push_back(c);
       }, "nested count"},
      {"truncated zlib", [](vectfx::File& f) { f.cutObjectsBytes = 30; }, nullptr},
      {"unknown plug-in", [](vectfx::File& f) { f.objects[11].plugin = "NoSuchPlugin"; }, "plugin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vectfx::File f = base();
    c.damage(f);
    TImagingVect v;
    AddBox(v, 1, 2, 3, 4);
    TIMBitmap pic;
    pic.AllocateImage(2, 2, im24RGB);
    v.SetObjectBitmap(0, &pic);
    const std::string before = Shape(v);
    EXPECT_FALSE(Load(v, vectfx::Write(f)));
    if (c.reason != nullptr) {
      EXPECT_EQ(v.LoadError, c.reason);
    }
    EXPECT_FALSE(v.LoadError.empty());
    EXPECT_EQ(Shape(v), before);
  }
  // The undamaged file loads.
  TImagingVect v;
  EXPECT_TRUE(Load(v, vectfx::Write(base()))) << v.LoadError;
}

TEST(VectFile, TheAlphaBlockMustFillTheChannelExactly) {
  Session session;
  vectfx::File f;
  f.version = '9';
  f.slots = {vectfx::Slot{}};
  f.objects = vectfx::EveryKind(0);
  f.alphaRowLength = 3;  // one byte short per row
  TImagingVect v;
  EXPECT_FALSE(Load(v, vectfx::Write(f)));
  EXPECT_EQ(v.LoadError, "alpha");
}

TEST(VectFile, ACp1252MemoIsConvertedWithItsFormats) {
  Session session;
  vectfx::File f;
  vectfx::Object memo;
  memo.kind = 10;
  memo.text = "a\xE9z";  // é in CP1252
  memo.charFormats = {0, 1, 0};
  memo.formatCount = 2;
  f.objects = {memo};
  TImagingVect v;
  ASSERT_TRUE(Load(v, vectfx::Write(f))) << v.LoadError;
  const TIMVItemRecord& r = *v.GetRecord(0);
  EXPECT_EQ(*r.Text, "a\xC3\xA9z");
  ASSERT_TRUE(r.MemoCharFormats);
  EXPECT_EQ((*r.MemoCharFormats)[0], 0);
  EXPECT_EQ((*r.MemoCharFormats)[1], 1);
  EXPECT_EQ((*r.MemoCharFormats)[2], 1);
  EXPECT_EQ((*r.MemoCharFormats)[3], 0);
  EXPECT_EQ(v.LoadWarnings.size(), 1u);
}

TEST(VectFile, LoadsByKindAndByDetection) {
  Session session;
  StartLayersIO();
  vectfx::File f;
  f.objects = vectfx::EveryKind(-1);
  const std::vector<uint8_t> bytes = vectfx::Write(f);
  const std::string path = GetTempDirectory() + "vect_load_test.imv";
  {
    TMemoryStream m = StreamOf(bytes);
    m.SaveToFile(path);
  }
  TImagingVect v;
  TImagingIO io;
  io.SetAttachedImaging(&v);
  io.LoadLayerFileAs(path, ioIMV);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(v.ObjectCount(), 12);
  EXPECT_EQ(io.Parameters().FileKind, ioIMV);
  // The file form sizes the image to the objects, white and transparent.
  TRect ext;
  v.GetObjectsExtent(ext);
  EXPECT_EQ(v.IMBitmap->Width(), ext.Right);
  EXPECT_EQ(v.IMBitmap->Height(), ext.Bottom);
  ASSERT_TRUE(v.IMBitmap->HasAlphaBitmap());
  EXPECT_EQ(v.IMBitmap->GetAlphaAt(1, 1), 0);

  TMemoryStream m = StreamOf(bytes);
  EXPECT_EQ(DetectStreamFormat(m), ioIMV);
  TImagingVect w;
  io.SetAttachedImaging(&w);
  io.LoadStreamAs(m, ioUnknown);
  EXPECT_EQ(w.ObjectCount(), 12);
  // A damaged file through the component: nothing raises, AbortFlag is set.
  std::vector<uint8_t> bad = bytes;
  bad.resize(bad.size() - 20);
  TMemoryStream mb = StreamOf(bad);
  io.LoadLayerStreamAs(mb, ioIMV);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(w.ObjectCount(), 12);
  // A plain display control loads no objects.
  TImagingView plain;
  io.SetAttachedImaging(&plain);
  io.AbortFlag.store(0);
  TMemoryStream m2 = StreamOf(bytes);
  io.LoadLayerStreamAs(m2, ioIMV);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  io.SetAttachedImaging(nullptr);
  // The control's own file load: an empty name is no file, a missing one
  // raises the file error (the I/O component's path above catches it).
  EXPECT_FALSE(w.LoadObjectsFromFile(""));
  EXPECT_THROW(w.LoadObjectsFromFile(path + ".missing"), EFOpenError);
  EXPECT_TRUE(w.LoadObjectsFromFile(path));
  TImagingIO io2;
  io2.SetAttachedImaging(&w);
  io2.LoadLayerFileAs(path + ".missing", ioIMV);
  EXPECT_EQ(io2.AbortFlag.load(), 1);
  io2.SetAttachedImaging(nullptr);
  DeleteFile(path);
}

TEST(VectFile, ObjectUndoAndRedoOnARealControl) {
  Session session;
  TImagingVect v;
  AddBox(v, 1, 2, 30, 40);
  TImagingProc& proc = v.GetProcComponent();
  proc.UndoLimit = 4;
  proc.SaveUndo(imuObject);
  ASSERT_EQ(proc.UndoEntryCount(), 1);
  AddBox(v, 5, 6, 7, 8);
  ASSERT_EQ(v.ObjectCount(), 2);
  proc.Undo(true);
  EXPECT_EQ(v.ObjectCount(), 1);
  EXPECT_EQ(v.GetRecord(0)->X2, 30);
  proc.Redo();
  EXPECT_EQ(v.ObjectCount(), 2);
}

}  // namespace

namespace {

// A layers-and-objects stream: the offset, a two-layer layers file, then an
// object file.
std::vector<uint8_t> LayersAndObjects(const std::vector<uint8_t>& objects, size_t gap = 0) {
  TIMBitmap a, b;
  a.AllocateImage(5, 4, im24RGB);
  b.AllocateImage(2, 3, im24RGB);
  a.FillWithValue(0x102030);
  b.FillWithValue(0x405060);
  std::vector<TLayerSpec> specs(2);
  specs[0].Image = &a;
  specs[0].Name = "base layer";
  specs[1].Image = &b;
  specs[1].Name = "top";
  TLayersFixture layers = WriteLayersFile(6, -1, specs);
  // Picture positions are absolute: the layers start 4 bytes in.
  for (size_t i = 0; i < layers.PositionField.size(); ++i) {
    const uint32_t at = layers.ImageAt[i] + 4;
    std::memcpy(layers.Bytes.data() + layers.PositionField[i], &at, 4);
  }
  std::vector<uint8_t> out(4);
  const int32_t offset = static_cast<int32_t>(4 + layers.Bytes.size() + gap);
  std::memcpy(out.data(), &offset, 4);
  out.insert(out.end(), layers.Bytes.begin(), layers.Bytes.end());
  out.resize(out.size() + gap);
  out.insert(out.end(), objects.begin(), objects.end());
  return out;
}

// The stream, its kind found by its content, loads into a vector control as
// the two layers and the twelve objects the tests write.
void ExpectLoadedByContent(TMemoryStream& m) {
  TImagingVect v;
  TImagingIO io;
  io.SetAttachedImaging(&v);
  io.LoadStreamAs(m, ioUnknown);
  EXPECT_EQ(io.AbortFlag.load(), 0) << v.LoadError;
  EXPECT_EQ(v.GetLayerCount(), 2);
  EXPECT_EQ(v.ObjectCount(), 12);
  io.SetAttachedImaging(nullptr);
}

TEST(VectFile, LayersAndObjectsLoadTogetherOrNotAtAll) {
  Session session;
  StartLayersIO();
  vectfx::File f;
  f.objects = vectfx::EveryKind(-1);
  const std::vector<uint8_t> all = LayersAndObjects(vectfx::Write(f));
  TMemoryStream m = StreamOf(all);
  EXPECT_TRUE(IsLayersAndObjectsStream(m));
  EXPECT_EQ(DetectStreamFormat(m), ioALL);
  ExpectLoadedByContent(m);
  // Damaged objects after sound layers: neither the layers nor the objects change.
  std::vector<uint8_t> bad = all;
  bad.resize(bad.size() - 25);
  TImagingVect w;
  AddBox(w, 1, 1, 2, 2);
  TMemoryStream mb = StreamOf(bad);
  EXPECT_FALSE(w.LoadLayersAndObjectsFromStream(mb));
  EXPECT_EQ(w.GetLayerCount(), 1);
  EXPECT_EQ(w.ObjectCount(), 1);
}

// The offset at the start of a layers-and-objects file can read as the
// first bytes of a PCX header (10, then a version up to 5): the file is
// still known by its layers and objects, not taken for a PCX picture.
TEST(VectFile, AnOffsetThatLooksLikeAPcxHeaderIsNoPcx) {
  Session session;
  StartLayersIO();
  vectfx::File f;
  f.objects = vectfx::EveryKind(-1);
  const std::vector<uint8_t> objects = vectfx::Write(f);
  const size_t plain = LayersAndObjects(objects).size() - objects.size();
  // The next offset of the form 10 + 256 k (k up to 5) modulo 65536.
  size_t target = 10;
  while (target < plain || ((target & 0xFF) != 10 || ((target >> 8) & 0xFF) > 5)) ++target;
  const std::vector<uint8_t> all = LayersAndObjects(objects, target - plain);
  ASSERT_EQ(all[0], 10);
  ASSERT_LE(all[1], 5);
  TMemoryStream m = StreamOf(all);
  EXPECT_EQ(DetectStreamFormat(m), ioALL);
  ExpectLoadedByContent(m);
}

// Seeds of the fuzz targets, written when QRCL_IMV_SEEDS names a folder.
TEST(VectFile, WritesFuzzSeedsWhenAsked) {
  const char* dir = std::getenv("QRCL_IMV_SEEDS");
  if (dir == nullptr) GTEST_SKIP() << "QRCL_IMV_SEEDS not set";
  Session session;
  StartLayersIO();
  auto save = [&](const std::string& name, const std::vector<uint8_t>& b) {
    TMemoryStream m = StreamOf(b);
    m.SaveToFile(std::string(dir) + "/" + name);
  };
  const uint8_t versions[] = {'1', '2', '9', '<', 64, 67, '@', 'P'};
  for (uint8_t ver : versions) {
    vectfx::File f;
    f.version = ver;
    f.slots = {vectfx::Slot{}, vectfx::Slot{0}};
    f.objects = vectfx::EveryKind(0);
    vectfx::Object box, group;
    group.kind = 0;
    group.nested = {box, box};
    f.objects.push_back(group);
    const std::vector<uint8_t> b = vectfx::Write(f);
    save("imv_v" + std::to_string(ver), b);
    if (ver == 'P') save("all_vP", LayersAndObjects(b));
  }
}

}  // namespace

namespace {

TEST(VectFile, RecordsAloneAndFacesWithoutEnd) {
  Session session;
  TImagingVect v;
  TIMBitmap pic;
  pic.AllocateImage(2, 2, im24RGB);
  TIMVItemRecord r;
  r.Kind = vikBitmap;
  const ObjectHandle h = v.AppendObject(r);
  v.SetObjectBitmap(h, &pic);
  const int32_t slot = v.GetRecord(h)->BitmapIndex;
  TMemoryStream m;
  v.WriteObjectRecord(m, kHandleTemplate);  // the template is never written
  EXPECT_EQ(m.GetSize(), 0);
  v.WriteObjectRecord(m, h);
  for (const bool keep : {true, false}) {
    m.SetPosition(0);
    const ObjectHandle copy = v.ReadObjectRecord(m, 'P', keep);
    EXPECT_EQ(m.GetPosition(), m.GetSize());
    EXPECT_EQ(v.GetRecord(copy)->BitmapIndex, keep ? slot : -1);
  }
  EXPECT_EQ(v.SharedBitmaps[size_t(slot)].UseCount, 2);
  m.SetSize(m.GetSize() - 3);
  m.SetPosition(0);
  EXPECT_THROW(v.ReadObjectRecord(m, 'P', true), EReadError);

  // A face that fills its 32 bytes has no end: it is cut there.
  vectfx::File f;
  vectfx::Object t;
  t.kind = vikText;
  t.face = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  f.objects = {t};
  TImagingVect w;
  ASSERT_TRUE(Load(w, vectfx::Write(f))) << w.LoadError;
  EXPECT_EQ(LogFontFace(*w.GetRecord(0)->Font), t.face.substr(0, 32));
}

}  // namespace

}  // namespace vect_file_test

// Objects on the clipboard: copied with the pictures they use, pasted into
// the same control (beside their originals) and into another one, cut, each
// change with its undo step; a damaged block pastes nothing and raises
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/io/common/imstreams.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvectunit.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"
#include "tests/imaging/view/vect/vect_fixture.h"

namespace vect_clipboard_test {

namespace {

struct VectClipboard : ::testing::Test {
  TVectDrawBench a{80, 60};
  ObjectHandle box = -1, text = -1, picture = -1;

  void SetUp() override {
    static const bool started = [] {
      StartupImagingModel();
      StartupImagingIO();
      StartupIMTextControl();
      StartupImagingVect();
      return true;
    }();
    (void)started;
    ResetClipboard();
    box = a.Add(TVectDrawBench::Solid(vikBox, 5, 5, 20, 15, clRed, clBlue));
    TIMVItemRecord t = Rec(vikText, 30, 5, 70, 20);
    t.Text = std::make_unique<std::string>("caf\xC3\xA9");
    t.Name = "label";
    text = a.Add(t);
    picture = a.Add(Rec(vikBitmap, 10, 30, 25, 45));
    TIMBitmap pic;
    pic.AllocateImage(3, 2, im24RGB);
    pic.FillWithValue(0x336699);
    pic.SetPixel24(1, 1, TIMRGB{1, 2, 3});
    a.view->SetObjectBitmap(picture, &pic);
  }
  void TearDown() override { ResetClipboard(); }

  static void Select(TImagingVect& v, std::initializer_list<ObjectHandle> handles) {
    v.DeselectAll();
    for (ObjectHandle h : handles) v.SelectObject(h);
  }
  static void PutBlock(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    TGlobalHandle block = TGlobalHandle::Alloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) std::memcpy(block.Lock(), bytes.data(), bytes.size()), block.Unlock();
    if (SetClipboardData(ObjectsClipboardFormat, block.Handle()) != 0) block.Release();
    CloseClipboard();
  }
  static std::vector<int32_t> Corners(const TIMVItemRecord& r) { return {r.Kind, r.X1, r.Y1, r.X2, r.Y2}; }
};

TEST_F(VectClipboard, CopyAndPasteInTheSameControlLandsBesideTheOriginals) {
  TImagingVect& v = *a.view;
  Select(v, {box, picture});
  ASSERT_TRUE(v.CopyObjectsToClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(ObjectsClipboardFormat));
  const size_t undoBefore = v.ObjUndoList.size();
  ASSERT_TRUE(v.PasteObjectsFromClipboard());
  ASSERT_EQ(v.ObjectCount(), 5);
  // In drawing order, one step down and right; the paste is what is selected.
  EXPECT_EQ(Corners(*v.GetRecord(3)), (std::vector<int32_t>{vikBox, 5 + kPasteStep, 5 + kPasteStep, 20 + kPasteStep,
                                                             15 + kPasteStep}));
  EXPECT_EQ(Corners(*v.GetRecord(4)), (std::vector<int32_t>{vikBitmap, 10 + kPasteStep, 30 + kPasteStep,
                                                             25 + kPasteStep, 45 + kPasteStep}));
  EXPECT_EQ(v.SelectedObjects, (std::vector<ObjectHandle>{3, 4}));
  EXPECT_EQ(v.GetRecord(3)->PenColor, clRed);
  EXPECT_EQ(v.GetRecord(3)->BrushColor, clBlue);
  // The equal picture is shared, not copied.
  EXPECT_EQ(v.GetRecord(4)->BitmapIndex, v.GetRecord(picture)->BitmapIndex);
  EXPECT_EQ(v.SharedBitmaps[size_t(v.GetRecord(4)->BitmapIndex)].UseCount, 2);
  // The undo step holds the objects as they were before the paste.
  ASSERT_EQ(v.ObjUndoList.size(), std::max<size_t>(undoBefore, 1));
  TImagingVect before;
  v.ObjUndoList.back()->SetPosition(0);
  ASSERT_TRUE(before.LoadObjectsFromStream(*v.ObjUndoList.back()));
  EXPECT_EQ(before.ObjectCount(), 3);
  // Pasted again: over the first paste, one step further.
  ASSERT_TRUE(v.PasteObjectsFromClipboard());
  EXPECT_EQ(v.GetRecord(5)->X1, 5 + 2 * kPasteStep);
}

TEST_F(VectClipboard, PasteIntoASecondControlKeepsPlacesTextsAndPictures) {
  // Made before the copy: a session starts with an empty clipboard.
  TVectDrawBench b(80, 60);
  TImagingVect& w = *b.view;
  Select(*a.view, {text, picture, box});
  ASSERT_TRUE(a.view->CopyObjectsToClipboard());
  ASSERT_TRUE(w.PasteObjectsFromClipboard());
  ASSERT_EQ(w.ObjectCount(), 3);
  // Nothing lay there: no offset; the drawing order of the source.
  EXPECT_EQ(Corners(*w.GetRecord(0)), Corners(*a.view->GetRecord(box)));
  EXPECT_EQ(Corners(*w.GetRecord(1)), Corners(*a.view->GetRecord(text)));
  ASSERT_TRUE(w.GetRecord(1)->Text);
  EXPECT_EQ(*w.GetRecord(1)->Text, "caf\xC3\xA9");
  EXPECT_EQ(w.GetRecord(1)->Name, "label");
  TIMBitmap* pic = w.GetSharedBitmap(w.GetRecord(2)->BitmapIndex);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Width(), 3);
  EXPECT_EQ(pic->GetPixelAsRGB(1, 1).Blue, 1);
  EXPECT_EQ(pic->GetPixelAsRGB(1, 1).Red, 3);
  EXPECT_EQ(pic->GetPixelAsRGB(0, 0).Red, 0x99);
  w.DeselectAll();  // no grips over the box
  b.Repaint();
  EXPECT_EQ(b.At(12, 10), clBlue);
}

TEST_F(VectClipboard, CutTakesTheObjectsAwayAndPasteBringsThemBack) {
  TImagingVect& v = *a.view;
  int changes = 0;
  v.OnVectorialChanged = [&](TObject*) { ++changes; };
  Select(v, {box});
  ASSERT_TRUE(v.CutObjectsToClipboard());
  EXPECT_EQ(v.DrawOrder, (std::vector<ObjectHandle>{text, picture}));
  EXPECT_TRUE(v.SelectedObjects.empty());
  EXPECT_GE(changes, 1);
  ASSERT_FALSE(v.ObjUndoList.empty());
  TImagingVect before;
  v.ObjUndoList.back()->SetPosition(0);
  ASSERT_TRUE(before.LoadObjectsFromStream(*v.ObjUndoList.back()));
  EXPECT_EQ(before.ObjectCount(), 3);
  // The place is free again: the paste lands where the box was.
  ASSERT_TRUE(v.PasteObjectsFromClipboard());
  EXPECT_EQ(Corners(*v.GetRecord(v.DrawOrder.back())), (std::vector<int32_t>{vikBox, 5, 5, 20, 15}));
  v.DeselectAll();  // no grips over the box
  a.Repaint();
  EXPECT_EQ(a.At(12, 10), clBlue);
}

TEST_F(VectClipboard, NothingSelectedCopiesNothing) {
  a.view->DeselectAll();
  EXPECT_FALSE(a.view->CopyObjectsToClipboard());
  EXPECT_FALSE(a.view->CutObjectsToClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(ObjectsClipboardFormat));
  EXPECT_FALSE(a.view->PasteObjectsFromClipboard());
  EXPECT_EQ(a.view->ObjectCount(), 3);
}

// Damaged blocks: cut short anywhere, another program's bytes, counts and
// sizes far beyond what is there.
TEST_F(VectClipboard, ADamagedBlockPastesNothingAndRaisesNothing) {
  TImagingVect& v = *a.view;
  const std::vector<uint8_t> good = v.EncodeObjectsBlock({box, text, picture});
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"other program", {'h', 'e', 'l', 'l', 'o', 0}});
  // (The zlib stream's last four bytes are its check sum: a block cut there
  // still holds every record, and pastes.)
  for (size_t cut : {size_t{4}, size_t{12}, size_t{20}, good.size() / 2, good.size() - 12})
    cases.push_back({"cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  auto patched = [&](size_t at, int32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  cases.push_back({"huge slot count", patched(16, 0x7FFFFFFF)});
  cases.push_back({"negative slot count", patched(16, -5)});
  std::vector<uint8_t> flipped = good;
  for (size_t i = 24; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  cases.push_back({"flipped bytes", flipped});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    PutBlock(bytes);
    const size_t undo = v.ObjUndoList.size();
    bool pasted = true;
    EXPECT_NO_THROW(pasted = v.PasteObjectsFromClipboard());
    EXPECT_FALSE(pasted);
    EXPECT_EQ(v.ObjectCount(), 3);
    EXPECT_EQ(v.ObjUndoList.size(), undo);
  }
  // The sound block itself pastes.
  PutBlock(good);
  EXPECT_TRUE(v.PasteObjectsFromClipboard());
  EXPECT_EQ(v.ObjectCount(), 6);
}

// Style bytes name a pen or brush style the canvas knows: a block with any
// other is damaged and pastes nothing (before, such a box pasted and its
// first paint raised from the brush it could not make); read as a file the
// same record is refused with its reason. A control writes such a byte, set
// by a program, as it draws it: solid.
TEST_F(VectClipboard, AStyleNoCanvasKnowsPastesNothing) {
  TImagingVect& v = *a.view;
  struct Case {
    const char* reason;
    uint8_t kind;
    void (*damage)(vectfx::Object&);
  };
  const Case cases[] = {
      {"brush style", vikBox, [](vectfx::Object& o) { o.brushStyle = bsDiagCross + 1; }},
      {"brush style", vikEllipse, [](vectfx::Object& o) { o.brushStyle = 255; }},
      {"pen style", vikLine, [](vectfx::Object& o) { o.penStyle = psInsideFrame + 1; }},
      {"label brush style", vikLabelledLine, [](vectfx::Object& o) { o.labelBrushStyle = 200; }},
      {"memo background style", vikMemo, [](vectfx::Object& o) { o.memoBackStyle = 8; }},
      {"memo border style", vikMemo, [](vectfx::Object& o) { o.memoBorderStyle = 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reason) + " of kind " + std::to_string(c.kind));
    vectfx::File file;
    vectfx::Object o;
    o.kind = c.kind;
    if (c.kind == vikMemo) o.charFormats = {0, 0, 0, 0, 0};
    file.objects = {o};
    {
      // The sound record reads.
      const std::vector<uint8_t> sound = vectfx::Write(file);
      TIMMemStream stream(sound.data(), static_cast<int64_t>(sound.size()));
      TImagingVect w;
      ASSERT_TRUE(w.LoadObjectsFromStream(stream)) << w.LoadError;
    }
    c.damage(file.objects[0]);
    const std::vector<uint8_t> damaged = vectfx::Write(file);
    PutBlock(damaged);
    bool pasted = true;
    EXPECT_NO_THROW(pasted = v.PasteObjectsFromClipboard());
    EXPECT_FALSE(pasted);
    EXPECT_EQ(v.ObjectCount(), 3);
    TIMMemStream stream(damaged.data(), static_cast<int64_t>(damaged.size()));
    TImagingVect w;
    EXPECT_FALSE(w.LoadObjectsFromStream(stream));
    EXPECT_EQ(w.LoadError, c.reason);
  }
  // Set by a program, the byte is drawn solid and written so.
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 5, 5, 40, 30, clRed, clBlue);
  r.BrushStyle = 200;
  r.PenStyle = 100;
  const ObjectHandle h = v.AppendObject(r);
  const std::vector<uint8_t> block = v.EncodeObjectsBlock({h});
  TVectDrawBench other(80, 60);
  ASSERT_TRUE(other.view->PasteObjectsBlock(block.data(), block.size()));
  EXPECT_EQ(other.view->GetRecord(0)->BrushStyle, bsSolid);
  EXPECT_EQ(other.view->GetRecord(0)->PenStyle, psSolid);
}

// Writes the seeds of the clipboard fuzz target (run with
// QRCL_VECT_CLIP_SEED_DIR set to tests/fuzz/corpus).
TEST_F(VectClipboard, FuzzSeeds) {
  const char* dir = std::getenv("QRCL_VECT_CLIP_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QRCL_VECT_CLIP_SEED_DIR not set";
  auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream(std::filesystem::path(dir) / "imv_clipboard" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  TImagingVect& v = *a.view;
  write("box", v.EncodeObjectsBlock({box}));
  write("text", v.EncodeObjectsBlock({text}));
  write("picture", v.EncodeObjectsBlock({picture}));
  write("all", v.EncodeObjectsBlock({box, text, picture}));
  TIMVItemRecord poly = Rec(vikPolyline, 1, 1, 9, 9);
  poly.PolyPoints = {{0, 0}, {8, 3}, {2, 8}};
  poly.PolyFrame = {0, 0, 8, 8};
  TIMVItemRecord angle = Rec(vikAngle, 1, 1, 9, 9);
  angle.AnglePoints[0] = {1, 1}, angle.AnglePoints[1] = {5, 5}, angle.AnglePoints[2] = {9, 1};
  write("poly_angle", v.EncodeObjectsBlock({v.AppendObject(poly), v.AppendObject(angle)}));
  // A style byte past the known ones (refused as damage).
  vectfx::File hatched;
  hatched.objects.resize(1);
  hatched.objects[0].brushStyle = bsDiagCross + 1;
  write("unknown_brush_style", vectfx::Write(hatched));
}

}  // namespace

}  // namespace vect_clipboard_test

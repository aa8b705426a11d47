// The vector control's object table: growth with stable handles, what an
// append keeps and orders, shared bitmaps and their counts, clearing,
// compacting, selection and its events, the change notices, and the
// control's own defaults.
#include <gtest/gtest.h>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/view/vect/imvect.h"
#include "platform/sysutils.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_test_support.h"
#include "platform/ui/extctrls.h"

namespace vect_table_test {

namespace {

std::unique_ptr<TIMBitmap> Picture(uint8_t value) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(3, 2, im24RGB);
  b->FillWithValue(value);
  return b;
}

TEST(VectTable, GrowsInStepsAndKeepsHandles) {
  Session session;
  TImagingVect v;
  v.AppendObject(Rec(vikBox, 0, 0, 1, 1));
  EXPECT_EQ(v.ObjectCapacity(), 522u);
  EXPECT_EQ(v.DrawOrderCapacity(), 522u);
  for (int32_t i = 1; i < 512; ++i) EXPECT_EQ(v.AppendObject(Rec(vikBox, i, 0, i + 1, 1)), i);
  EXPECT_EQ(v.ObjectCapacity(), 522u);
  EXPECT_EQ(v.AppendObject(Rec(vikBox, 512, 0, 513, 1)), 512);
  EXPECT_EQ(v.ObjectCapacity(), 1034u);
  EXPECT_EQ(v.DrawOrderCapacity(), 1034u);
  EXPECT_EQ(v.GetRecord(300)->X1, 300);
  EXPECT_EQ(v.GetRecord(kHandleNewest)->X1, 512);
  EXPECT_EQ(v.DrawOrder[300], 300);
}

TEST(VectTable, AnAppendOrdersAndCopiesByKind) {
  Session session;
  TImagingVect v;
  // A line keeps its direction, a box is ordered; so is an angle's
  // rectangle, as the append rule (not the kinds table) says.
  const ObjectHandle line = v.AppendObject(Rec(vikLine, 50, 40, 10, 5));
  const ObjectHandle box = v.AppendObject(Rec(vikBox, 50, 40, 10, 5));
  const ObjectHandle angle = v.AppendObject(Rec(vikAngle, 50, 40, 10, 5));
  const ObjectHandle ruler = v.AppendObject(Rec(vikRuler, 50, 40, 10, 5));
  EXPECT_EQ(v.GetRecord(line)->X1, 50);
  EXPECT_EQ(v.GetRecord(ruler)->X1, 50);
  EXPECT_EQ(v.GetRecord(box)->X1, 10);
  EXPECT_EQ(v.GetRecord(box)->Y2, 40);
  EXPECT_EQ(v.GetRecord(angle)->X1, 10);
  // A text without text gets an empty one; a box keeps no text nor font.
  TIMVItemRecord t = Rec(vikText, 0, 0, 9, 9);
  const ObjectHandle text = v.AppendObject(t);
  ASSERT_TRUE(v.GetRecord(text)->Text);
  EXPECT_EQ(*v.GetRecord(text)->Text, "");
  TIMVItemRecord b = Rec(vikBox, 0, 0, 9, 9);
  b.Text = std::make_unique<std::string>("x");
  b.Font = std::make_unique<TLogFont>();
  b.Name = "named";
  const ObjectHandle b2 = v.AppendObject(b);
  EXPECT_FALSE(v.GetRecord(b2)->Text);
  EXPECT_FALSE(v.GetRecord(b2)->Font);
  EXPECT_EQ(v.GetRecord(b2)->Name, "named");
  ASSERT_TRUE(v.GetRecord(b2)->Shadow);
  // A memo keeps "no text" as none, and its format indexes as a copy.
  TIMVItemRecord m = Rec(vikMemo, 0, 0, 9, 9);
  m.Text = std::make_unique<std::string>("ab");
  m.MemoCharFormats = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{1, 0});
  m.MemoFormats.resize(2);
  const ObjectHandle memo = v.AppendObject(m);
  ASSERT_TRUE(v.GetRecord(memo)->MemoCharFormats);
  EXPECT_EQ(v.GetRecord(memo)->MemoCharFormats->size(), 3u);
  EXPECT_EQ((*v.GetRecord(memo)->MemoCharFormats)[0], 1);
  EXPECT_FALSE(v.GetRecord(v.AppendObject(Rec(vikMemo, 0, 0, 1, 1)))->Text);
}

TEST(VectTable, HandlesOutsideTheTableRaise) {
  Session session;
  TImagingVect v;
  EXPECT_EQ(v.GetRecord(kHandleTemplate), &v.Template);
  EXPECT_EQ(v.GetRecord(kHandleAll), nullptr);
  EXPECT_EQ(v.GetRecord(kHandleNoGrip), nullptr);
  EXPECT_THROW(v.GetRecord(0), EListError);
  EXPECT_THROW(v.GetRecord(kHandleNewest), EListError);
  v.AppendObject(Rec(vikBox, 0, 0, 1, 1));
  EXPECT_NE(v.GetRecord(0), nullptr);
  EXPECT_THROW(v.GetRecord(1), EListError);
  EXPECT_THROW(v.GetRecord(-5), EListError);
}

TEST(VectTable, SharedBitmapsCountTheirUsers) {
  Session session;
  for (const bool share : {true, false}) {
    SCOPED_TRACE(share);
    TImagingVect v;
    v.ShareBitmaps = share;
    const int32_t base = v.SharedBitmapCount();  // the template's
    const ObjectHandle a = v.AppendObject(Rec(vikBitmap, 0, 0, 9, 9));
    const ObjectHandle b = v.AppendObject(Rec(vikBitmap, 0, 0, 9, 9));
    auto p1 = Picture(7), p2 = Picture(7);
    v.SetObjectBitmap(a, p1.get());
    v.SetObjectBitmap(b, p2.get());
    if (share) {
      EXPECT_EQ(v.GetRecord(a)->BitmapIndex, v.GetRecord(b)->BitmapIndex);
      EXPECT_EQ(v.SharedBitmaps[size_t(v.GetRecord(a)->BitmapIndex)].UseCount, 2);
      const int32_t slot = v.GetRecord(a)->BitmapIndex;
      v.ReleaseBitmap(slot);
      EXPECT_EQ(v.SharedBitmaps[size_t(slot)].UseCount, 1);
      v.ReleaseBitmap(slot);
      EXPECT_EQ(v.GetSharedBitmap(slot), nullptr);
    } else {
      EXPECT_NE(v.GetRecord(a)->BitmapIndex, v.GetRecord(b)->BitmapIndex);
      EXPECT_EQ(v.SharedBitmapCount(), base + 2);
    }
    // An index that names no slot holding a bitmap gives none.
    v.ShareBitmapIndex(a, 99);
    EXPECT_EQ(v.GetRecord(a)->BitmapIndex, -1);
    v.ShareBitmapIndex(b, -1);
    EXPECT_EQ(v.GetRecord(b)->BitmapIndex, -1);
  }
}

TEST(VectTable, ClearingKeepsTheTemplatePictureAndCompactingRenumbers) {
  Session session;
  TImagingVect v;
  ASSERT_EQ(v.SharedBitmapCount(), 1);
  TIMBitmap* icon = v.GetSharedBitmap(v.Template.BitmapIndex);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 64);
  EXPECT_EQ(icon->Height(), 64);
  // Slots 1 to 4 for four objects; free 0 (the template's) and 2.
  std::vector<ObjectHandle> h;
  for (uint8_t k = 1; k <= 4; ++k) {
    h.push_back(v.AppendObject(Rec(vikBitmap, 0, 0, 9, 9)));
    auto p = Picture(k);
    v.SetObjectBitmap(h.back(), p.get());
  }
  EXPECT_EQ(v.SharedBitmapCount(), 5);
  v.SetObjectBitmap(kHandleTemplate, nullptr);
  v.SetObjectBitmap(h[1], nullptr);  // slot 2
  v.CompactBitmaps();
  EXPECT_EQ(v.SharedBitmapCount(), 3);
  EXPECT_EQ(v.GetRecord(h[0])->BitmapIndex, 0);
  EXPECT_EQ(v.GetRecord(h[2])->BitmapIndex, 1);
  EXPECT_EQ(v.GetRecord(h[3])->BitmapIndex, 2);
  EXPECT_TRUE(SameBitmaps(*v.GetSharedBitmap(1), *Picture(3)));
  EXPECT_FALSE(SameBitmaps(*v.GetSharedBitmap(1), *Picture(4)));

  TImagingVect w;
  w.AppendObject(Rec(vikBitmap, 0, 0, 9, 9));
  auto p = Picture(5);
  w.SetObjectBitmap(0, p.get());
  w.ClearObjects();
  EXPECT_EQ(w.ObjectCount(), 0);
  ASSERT_EQ(w.SharedBitmapCount(), 1);
  EXPECT_EQ(w.Template.BitmapIndex, 0);
  EXPECT_EQ(w.GetSharedBitmap(0)->Width(), 64);
}

TEST(VectTable, SelectionFiresOnlyWhenItChanges) {
  Session session;
  TImagingVect v;
  int events = 0;
  v.OnSelectObject = [&](TObject*) { ++events; };
  const ObjectHandle a = v.AppendObject(Rec(vikBox, 0, 0, 9, 9));
  TIMVItemRecord fixed = Rec(vikBox, 0, 0, 9, 9);
  fixed.Style = visVisible;
  const ObjectHandle b = v.AppendObject(fixed);
  v.DeselectObject(a);
  EXPECT_EQ(events, 0);
  v.SelectObject(b);
  EXPECT_EQ(v.SelectedObjectCount(), 0);
  v.SelectObjectNotify(a);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(v.IsObjectSelected(a));
  v.DeselectObject(a);
  EXPECT_EQ(events, 2);
  v.DeselectAll();
  EXPECT_EQ(events, 3);
}

TEST(VectTable, TheBeforeChangeNoticeFiresOncePerSeries) {
  Session session;
  TImagingVect v;
  int before = 0, after = 0;
  v.OnBeforeVectorialChanged = [&](TObject*) { ++before; };
  v.OnVectorialChanged = [&](TObject*) { ++after; };
  const ObjectHandle a = v.AppendObject(Rec(vikBox, 0, 0, 9, 9));
  for (int i = 0; i < 5; ++i) {
    v.DoBeforeVectorialChanged();
    v.MoveObject(a, 1, 1);
  }
  EXPECT_EQ(before, 1);
  v.DoVectorialChanged();
  EXPECT_EQ(after, 1);
  v.DoBeforeVectorialChanged();
  EXPECT_EQ(before, 2);
  EXPECT_EQ(v.GetRecord(a)->X1, 5);
}

TEST(VectTable, TheControlsOwnSettings) {
  Session session;
  TImagingVect v;
  EXPECT_EQ(v.GetFloatDigits(), 2);
  EXPECT_EQ(v.GetFloatPrecision(), 15);
  EXPECT_TRUE(v.ShareBitmaps);
  EXPECT_EQ(v.ObjUndoLimit, 1);
  EXPECT_EQ(v.GripSize, 5);
  ASSERT_TRUE(v.Template.Font);
  EXPECT_EQ(LogFontFace(*v.Template.Font), "Arial");
  EXPECT_EQ(v.Template.X2, 63);
  EXPECT_EQ(v.Template.RulerLabel, 2);
  // A view interaction switches the creating and editing ones off.
  v.SetVectInteract(TIMVInteractions(0x1FFFF));
  v.SetMouseInteract(TIMMouseInteract{});
  EXPECT_EQ(v.GetVectInteract().bits(), 0x1FFFFu);
  v.SetMouseInteract(TIMMouseInteract{miZoom});
  EXPECT_EQ(v.GetVectInteract().bits(), 0x8003u);
  // A grip picture sets the grip size to half its larger side.
  TPicture pic;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(9, 14);
  pic.SetGraphic(std::move(bmp));
  v.SetObjGripImage(pic);
  EXPECT_EQ(v.GripSize, 7);
}

TEST(VectTable, CopiesBetweenControlsKeepCountsExact) {
  Session session;
  TImagingVect a, b;
  auto p = Picture(9);
  for (int i = 0; i < 2; ++i) {
    const ObjectHandle h = a.AppendObject(Rec(vikBitmap, i, 0, 9, 9));
    a.SetObjectBitmap(h, p.get());
  }
  a.SetScaleFactor(3);
  b.Assign(&a);
  ASSERT_EQ(b.ObjectCount(), 2);
  EXPECT_EQ(b.GetScaleFactor(), 3);
  // Each copy has a slot of its own, counted once.
  EXPECT_NE(b.GetRecord(0)->BitmapIndex, b.GetRecord(1)->BitmapIndex);
  EXPECT_EQ(b.SharedBitmaps[size_t(b.GetRecord(0)->BitmapIndex)].UseCount, 1);
  b.Assign(nullptr);
  EXPECT_EQ(b.ObjectCount(), 0);
}

}  // namespace

}  // namespace vect_table_test

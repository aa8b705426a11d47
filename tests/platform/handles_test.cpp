// The per-kind handle tables: every kind's handle works while live, fails
// once freed, and a handle of another kind never reaches its table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas/gdibitmaps.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/globalmem.h"
#include "platform/modules.h"

namespace handles_test {

namespace {
struct Kind {
  std::string name;
  std::function<THandle()> create;
  std::function<bool(THandle)> use;
  std::function<bool(THandle)> free;
};

std::vector<Kind> Kinds() {
  return {
      {"bitmap",
       [] {
         auto b = std::make_shared<TBitmap>();
         b->SetPixelFormat(pf24bit);
         b->SetSize(3, 2);
         return BitmapHandle(b);
       },
       [](THandle h) {
         const std::shared_ptr<TBitmap> b = BitmapOfHandle(h);
         return b && b->Width() == 3 && b->Height() == 2;
       },
       [](THandle h) { return DeleteBitmapHandle(h); }},
      {"module", [] { return RegisterModule("viewer.dll"); },
       [](THandle h) {
         const auto m = ModuleOfHandle(h);
         return m && m->Name == "viewer.dll";
       },
       [](THandle h) { return FreeModuleHandle(h); }},
      {"global memory", [] { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16); },
       [](THandle h) {
         uint8_t* p = GlobalLock(h);
         if (!p) return false;
         p[15] = 7;
         GlobalUnlock(h);
         return GlobalSize(h) == 16;
       },
       [](THandle h) { return GlobalFree(h) != h; }},
      {"region", [] { return CreateRectRgn(0, 0, 4, 4); }, [](THandle h) { return PtInRegion(h, 1, 1); },
       [](THandle h) { return DeleteRegionHandle(h); }},
  };
}
}  // namespace

TEST(HandleTables, FreedAndForeignHandlesFail) {
  const std::vector<Kind> kinds = Kinds();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const THandle h = kind.create();
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(kind.use(h));
    // Every other kind's handle, live, is foreign here and is left alone.
    for (const Kind& other : kinds) {
      if (&other == &kind) continue;
      SCOPED_TRACE("handle of " + other.name);
      const THandle foreign = other.create();
      EXPECT_FALSE(kind.use(foreign));
      EXPECT_FALSE(kind.free(foreign));
      EXPECT_TRUE(other.use(foreign)) << "still live after the failed calls";
      EXPECT_TRUE(other.free(foreign));
    }
    EXPECT_TRUE(kind.free(h));
    EXPECT_FALSE(kind.use(h));
    EXPECT_FALSE(kind.free(h)) << "freed twice";
    // Made-up numbers: none, the bare serial, all bits.
    for (const THandle made : {THandle{0}, h & ((THandle{1} << 56) - 1), ~THandle{0}}) {
      EXPECT_FALSE(kind.use(made));
      EXPECT_FALSE(kind.free(made));
    }
  }
}

TEST(HandleTables, ACompatibleBitmapTakesTheContextsFormat) {
  TBitmap target;
  target.SetPixelFormat(pf8bit);
  target.SetSize(4, 4);
  const HDC dc = target.Canvas().Handle();
  const HBITMAP h = CreateCompatibleBitmap(dc, 5, 3);
  const std::shared_ptr<TBitmap> b = BitmapOfHandle(h);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PixelFormat(), pf8bit);
  EXPECT_EQ(b->Width(), 5);
  EXPECT_EQ(b->Height(), 3);
  EXPECT_TRUE(DeleteObject(h)) << "DeleteObject frees bitmaps too";
  EXPECT_EQ(BitmapOfHandle(h), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 3), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 20, 1 << 20), 0u) << "over the pixel budget";
  EXPECT_EQ(CreateCompatibleBitmap(h, 5, 3), 0u) << "a bitmap is no device context";
}

// The owner of a block frees it on going out of scope, and gives the handle
// away with Release; a block freed behind the owner's back leaves it empty.
TEST(HandleTables, GlobalHandleOwnerFollowsTheTable) {
  HGLOBAL kept;
  {
    TGlobalHandle owner = TGlobalHandle::Alloc(GMEM_MOVEABLE, 8);
    kept = owner.Handle();
    EXPECT_EQ(GlobalSize(kept), 8u);
  }
  EXPECT_EQ(GlobalSize(kept), 0u);
  EXPECT_EQ(GlobalLock(kept), nullptr);

  TGlobalHandle giver = TGlobalHandle::Alloc(GMEM_MOVEABLE, 4);
  const HGLOBAL given = giver.Release();
  EXPECT_FALSE(giver);
  EXPECT_EQ(GlobalSize(given), 4u);
  EXPECT_EQ(GlobalFree(given), 0u);

  TGlobalHandle robbed = TGlobalHandle::Alloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(GlobalFree(robbed.Handle()), 0u);
  EXPECT_FALSE(robbed);
  EXPECT_EQ(robbed.Lock(), nullptr);
  EXPECT_EQ(robbed.Size(), 0u);

  TGlobalHandle empty = TGlobalHandle::Alloc(0, 0);
  EXPECT_TRUE(empty) << "a zero-size block is a live handle";
  EXPECT_NE(empty.Lock(), nullptr);
}

}  // namespace handles_test

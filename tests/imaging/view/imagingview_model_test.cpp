// The display control's data model and lifecycle: a fresh view, Assign,
// MakeEmpty, the update locks, the version property, the client area of a
// view without a window.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/view/imagingview.h"
#include "imaging/view/imlayer.h"
#include "imaging/view/imviewhelpers.h"
#include "platform/testing/session.h"

namespace {

TEST(ImagingViewModel, AFreshViewHasItsDefaults) {
  Session session;
  TImagingView view;
  EXPECT_EQ(view.Width(), 105);
  EXPECT_EQ(view.Height(), 105);
  EXPECT_EQ(view.ZoomX, 100);
  EXPECT_EQ(view.ZoomY, 100);
  EXPECT_EQ(view.GetZoom(), 100);
  EXPECT_EQ(view.GetCursor(), 1785);
  EXPECT_EQ(view.Cursor, 1785);
  EXPECT_EQ(view.GetBackground(), static_cast<TColor>(0xFF00000F));
  ASSERT_EQ(view.GetLayerCount(), 1);
  EXPECT_EQ(view.Layers[0]->ShowFrame, 0);
  EXPECT_EQ(view.Layers[0]->Pinned, 1);
  EXPECT_EQ(view.Layers[0]->Bitmap, view.IMBitmap);
  EXPECT_EQ(view.LayersCurrent, 0);
  // The image lives in the legacy class-library bitmap.
  EXPECT_TRUE(view.GetLegacyBitmap());
  ASSERT_NE(view.Bitmap, nullptr);
  EXPECT_EQ(view.IMBitmap->VclBitmap(), view.Bitmap);
  EXPECT_EQ(view.GetVclBitmap(), view.Bitmap);
  EXPECT_EQ(view.GetSelectionOptions().bits(), 71);
  EXPECT_TRUE(view.GetSelectionOptions().contains(imsoAnimated));
  EXPECT_TRUE(view.GetSelectionOptions().contains(imsoCanScroll));
  EXPECT_FALSE(view.GetSelectionOptions().contains(imsoFilled));
  EXPECT_EQ(view.GetScrollBars(), ssBoth);
  EXPECT_TRUE(view.GetMouseInteract().empty());
  EXPECT_EQ(view.GetZoomFilter(), rfNone);
  EXPECT_TRUE(view.GetCenter());
  EXPECT_TRUE(view.DoubleBuffer);
  EXPECT_TRUE(view.EnableInteractionHints);
  EXPECT_EQ(view.GetDpiX(), 300);
  EXPECT_EQ(view.GetDpiY(), 300);
  EXPECT_EQ(view.UpdateBlockCount, 0);
  EXPECT_EQ(view.UpdateLockCount, 0);
  ASSERT_NE(view.BackBuffer, nullptr);
  EXPECT_EQ(view.BackBuffer->Width(), 10);
  EXPECT_EQ(view.BackBuffer->Location(), imTBitmap);
  ASSERT_NE(view.SelectionMask, nullptr);
  EXPECT_EQ(view.SelectionPolygons.size(), 1u);
  ASSERT_NE(view.MouseWheelParams, nullptr);
  EXPECT_EQ(view.MouseWheelParams->WheelAmount, 8);
  EXPECT_EQ(view.VScrollBarParams->LineStep, -1);
  EXPECT_EQ(view.GetWallPaper().Graphic(), nullptr);
  EXPECT_EQ(view.GetImagingVersion(), "3.0.0");
}

}  // namespace

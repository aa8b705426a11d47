// View layers through a PSD file: written from TIMLayer objects, read back
// into TIMLayer objects.
#include <gtest/gtest.h>

#include <atomic>

#include "imaging/io/psd/psdcodec.h"
#include "imaging/view/display/impsdlayers.h"

namespace psdlayers_test {

namespace {

std::unique_ptr<TIMLayer> RgbLayer(int32_t w, int32_t h, uint8_t shade) {
  auto l = std::make_unique<TIMLayer>(nullptr, false, nullptr);
  l->Bitmap->AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) l->Bitmap->SetPixel24(x, y, TIMRGB{shade, uint8_t(x * 10), uint8_t(y * 20)});
  return l;
}

}  // namespace

TEST(PsdLayers, ViewLayersThroughAFile) {
  std::vector<std::unique_ptr<TIMLayer>> source;
  source.push_back(RgbLayer(4, 3, 50));
  source[0]->OffsetX = 2;
  source[0]->OffsetY = 1;
  source[0]->Width = 8;  // shown twice as wide
  source[0]->Name = "wide";
  source.push_back(std::make_unique<TIMLayer>(nullptr, false, nullptr));
  source[1]->MaskLayer = 1;
  source[1]->Bitmap->AllocateImage(3, 2, im8g);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) source[1]->Bitmap->RowPointer(y)[x] = 70;
  source.push_back(RgbLayer(5, 5, 200));
  source[2]->Visible = 0;
  source[2]->Opacity = 128;
  std::vector<TIMLayer*> view;
  for (auto& l : source) view.push_back(l.get());
  const TPsdLayerList records = PsdRecordsOf(view);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(source[0]->Bitmap->Width(), 4);  // copied, not taken

  TIMBitmap merged;
  merged.AllocateImage(12, 9, im24RGB);
  TMemoryStream file;
  TIOParamsVals params;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  WritePsdStream(file, params, progress, merged, &records);
  ASSERT_EQ(abort, 0);

  file.SetPosition(0);
  TIMBitmap back;
  TIOParamsVals readParams;
  TPsdLayerList read;
  ReadPsdStream(file, back, readParams, progress, true, &read);
  ASSERT_EQ(abort, 0);
  std::vector<std::unique_ptr<TIMLayer>> layers;
  layers.push_back(std::make_unique<TIMLayer>(nullptr, false, nullptr));  // already there
  AppendPsdLayers(read, layers);
  ASSERT_EQ(layers.size(), 4u);
  const TIMLayer& wide = *layers[1];
  EXPECT_EQ(wide.Name, "wide");
  EXPECT_EQ(wide.OffsetX, 2);
  EXPECT_EQ(wide.OffsetY, 1);
  EXPECT_EQ(wide.Width, 0);
  ASSERT_EQ(wide.GetWidth(), 8);
  EXPECT_EQ(wide.GetHeight(), 3);
  EXPECT_TRUE(wide.OwnsBitmap());
  EXPECT_EQ(wide.Bitmap->GetPixelAsRGB(7, 2), source[0]->Bitmap->GetPixelAsRGB(3, 2));
  EXPECT_TRUE(layers[2]->MaskLayer);
  EXPECT_FALSE(layers[2]->Visible);
  EXPECT_EQ(layers[2]->Bitmap->Width(), 3);
  EXPECT_EQ(layers[2]->Bitmap->RowPointer(1)[2], 70);
  EXPECT_FALSE(layers[3]->Visible);
  EXPECT_EQ(layers[3]->Opacity, 128);
  EXPECT_FALSE(layers[3]->MaskLayer);
  // The records gave their bitmaps away.
  for (const TPsdLayer& r : read) EXPECT_TRUE(r.Bitmap->IsEmpty());
}

}  // namespace psdlayers_test

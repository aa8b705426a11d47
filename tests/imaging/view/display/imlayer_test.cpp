// The layer object: defaults, shown size, angle, and its stream record.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/view/display/imlayer.h"

namespace imlayer_test {

TEST(IMLayer, DefaultsSizeAndAngle) {
  TIMBitmap templ;
  templ.AllocateImage(7, 5, im8g);
  TIMLayer own(nullptr, false, &templ);
  EXPECT_NE(own.Bitmap, &templ);
  EXPECT_EQ(own.Bitmap->Width(), 7);
  EXPECT_EQ(own.Bitmap->CurrentPixelFormat(), im8g);
  EXPECT_EQ(own.GetWidth(), 7);
  own.Width = 20;
  EXPECT_EQ(own.GetWidth(), 20);
  EXPECT_EQ(own.GetHeight(), 5);
  EXPECT_TRUE(own.Visible);
  EXPECT_EQ(own.Opacity, 255);
  EXPECT_DOUBLE_EQ(own.PivotX, 0.5);
  own.SetAngle(-720);
  EXPECT_EQ(own.Angle, 0);
  own.SetAngle(360.5);
  EXPECT_EQ(own.Angle, 360.5);
  EXPECT_TRUE(own.OwnsBitmap());
  {
    // A given bitmap stays the caller's (the sanitizer build sees a free of
    // a bitmap on the stack).
    TIMLayer given(nullptr, true, &templ);
    EXPECT_EQ(given.Bitmap, &templ);
    EXPECT_FALSE(given.OwnsBitmap());
  }
  EXPECT_EQ(templ.Width(), 7);  // still alive
  TIMLayer a(nullptr, false, nullptr), b(nullptr, false, nullptr);
  EXPECT_NE(std::memcmp(&a.Guid, &b.Guid, sizeof(TGUID)), 0);
}

TEST(IMLayer, OneOwnedBitmapAndOneLent) {
  auto taken = std::make_unique<TIMBitmap>();
  taken->AllocateImage(3, 2, im24RGB);
  TIMBitmap* raw = taken.get();
  TIMLayer layer(nullptr, std::move(taken));
  EXPECT_EQ(layer.Bitmap, raw);
  EXPECT_TRUE(layer.OwnsBitmap());
  // Lending another frees the owned one and keeps the lent one alive.
  TIMBitmap lent;
  lent.AllocateImage(4, 4, im8g);
  layer.LendBitmap(&lent);
  EXPECT_EQ(layer.Bitmap, &lent);
  EXPECT_FALSE(layer.OwnsBitmap());
  EXPECT_EQ(layer.GetWidth(), 4);
  // Taking one back: owned again, the lent one untouched.
  layer.TakeBitmap(std::make_unique<TIMBitmap>());
  EXPECT_TRUE(layer.OwnsBitmap());
  EXPECT_NE(layer.Bitmap, &lent);
  EXPECT_EQ(lent.Width(), 4);
}

TEST(IMLayer, RecordRoundTripWithAndWithoutBitmap) {
  TIMLayer a(nullptr, false, nullptr);
  a.Bitmap->AllocateImage(4, 3, im24RGB);
  std::memset(a.Bitmap->RowPointer(1), 77, 12);
  a.Name = "Layer one";
  a.Opacity = 128;
  a.OffsetX = -5;
  a.OffsetY = 9;
  a.Visible = 0;
  a.MaskLayer = 1;
  a.Magnification = 3.5;
  a.ClientRect = TRect{1, 2, 3, 4};
  a.SetAngle(30);
  TMemoryStream s;
  a.SaveToStream(s, true);
  a.SaveToStream(s, false);
  int32_t length;
  std::memcpy(&length, s.Memory(), 4);
  s.SetPosition(0);
  TIMLayer b(nullptr, false, nullptr);
  ASSERT_TRUE(b.LoadFromStream(s));
  EXPECT_EQ(s.GetPosition(), length);
  EXPECT_EQ(std::memcmp(&a.Guid, &b.Guid, sizeof(TGUID)), 0);
  EXPECT_EQ(b.Name, "Layer one");
  EXPECT_EQ(b.Opacity, 128);
  EXPECT_EQ(b.OffsetX, -5);
  EXPECT_EQ(b.Visible, 0);
  EXPECT_EQ(b.MaskLayer, 1);
  EXPECT_EQ(b.Magnification, 3.5);
  EXPECT_EQ(b.ClientRect.Bottom, 4);
  EXPECT_EQ(b.Angle, 30);
  ASSERT_EQ(b.Bitmap->Width(), 4);
  EXPECT_EQ(b.Bitmap->RowPointer(1)[5], 77);
  TIMLayer c(nullptr, false, nullptr);
  ASSERT_TRUE(c.LoadFromStream(s));
  EXPECT_TRUE(c.Bitmap->IsEmpty());
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  // Damaged records: a name longer than the record, a record past the end.
  std::vector<uint8_t> bytes(s.Memory(), s.Memory() + length);
  const size_t nameAt = 4 + 16 + 8 + 3 + 12 + 16 + 2 + 24 + 1 + 4 + 2;
  bytes[nameAt + 3] = 0x7F;
  TMemoryStream bad;
  bad.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  bad.SetPosition(0);
  EXPECT_FALSE(c.LoadFromStream(bad));
  bytes[0] = 0xFF;
  bytes[1] = 0xFF;
  bad.SetPosition(0);
  bad.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  bad.SetPosition(0);
  EXPECT_FALSE(c.LoadFromStream(bad));
}

}  // namespace imlayer_test

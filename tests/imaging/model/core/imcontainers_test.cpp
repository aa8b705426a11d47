#include "imaging/model/core/imcontainers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace imcontainers_test {

TEST(Hash1, ChainsKeysOfOneSlot) {
  THash1 h(13);
  EXPECT_EQ(h.SlotCount(), 8192);
  int32_t slot;
  THash1Item* item;
  EXPECT_TRUE(h.Insert(1, slot, item));
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(item, nullptr);  // stored directly in the slot
  EXPECT_TRUE(h.Insert(8193, slot, item));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Key, 8193);
  EXPECT_TRUE(h.AddKey(16385));
  EXPECT_FALSE(h.AddKey(8193));
  EXPECT_FALSE(h.AddKey(1));
  EXPECT_EQ(h.KeyCount(), 3);
  EXPECT_EQ(h.SlotState(1), 2);
  int chain = 0;
  for (const THash1Item* p = h.SlotChain(1); p; p = p->Next.get()) ++chain;
  EXPECT_EQ(chain, 3);
  EXPECT_EQ(h.SlotChain(1)->Key, 1);
}

TEST(ByteArray, GrowsAndShrinksInSteps) {
  TIMByteArray a;
  EXPECT_EQ(a.Capacity(), 8192);
  for (int i = 0; i < 8192; ++i) a.AppendByte(static_cast<uint8_t>(i));
  EXPECT_EQ(a.Capacity(), 8192);
  a.AppendByte(0xEE);
  EXPECT_EQ(a.Size(), 8193);
  EXPECT_EQ(a.Capacity(), 16385);
  EXPECT_EQ(a.Data()[8191], static_cast<uint8_t>(8191));
  EXPECT_EQ(a.Data()[8192], 0xEE);
  a.SetSize(0);
  EXPECT_EQ(a.Capacity(), 8192);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_THROW(a.SetSize(-1), EOutOfMemory);
}

TEST(ByteArray, AppendFromStreamTakesWhatIsThere) {
  TMemoryStream m;
  m.WriteBuffer("0123456789", 10);
  m.SetPosition(0);
  TIMByteArray a;
  a.AppendByte('x');
  EXPECT_EQ(a.AppendFromStream(m, 100), 10);
  EXPECT_EQ(a.Size(), 11);
  EXPECT_EQ(std::memcmp(a.Data(), "x0123456789", 11), 0);
}

TEST(Lists, CountDeleteAndAssign) {
  TIMIntegerList l;
  EXPECT_EQ(l.ItemSize, 4);
  l.Add(10);
  l.Add(20);
  l.Add(30);
  EXPECT_EQ(l.Changed & 1, 1);
  l.Delete(-1);
  l.Delete(3);
  EXPECT_EQ(l.Count, 3);
  l.Delete(1);
  EXPECT_EQ(l.Count, 2);
  EXPECT_EQ(l.Items(1), 30);
  l.Extra[2] = 7;
  TIMIntegerList copy;
  copy.AssignFrom(&l);
  EXPECT_EQ(copy.Count, 2);
  EXPECT_EQ(copy.Items(0), 10);
  EXPECT_EQ(copy.Extra[2], 7);
  copy.AssignFrom(nullptr);
  EXPECT_EQ(copy.Count, 2);
  l.SetCount(4);  // grows keeping the items
  EXPECT_EQ(l.Items(1), 30);
  l.Clear();
  EXPECT_EQ(l.Count, 0);
  EXPECT_EQ(l.Changed, 0);
  EXPECT_EQ(l.Extra[2], 0);
  TIMDoubleList d;
  d.Add(1.5);
  d.Delete(0);
  EXPECT_EQ(d.Count, 0);
  EXPECT_EQ(d.Data(), nullptr);
  auto fresh = d.NewInstance();
  EXPECT_NE(dynamic_cast<TIMDoubleList*>(fresh.get()), nullptr);
  struct Rec {
    int32_t a, b;
  } r{1, 2};
  TIMRecordList recs(sizeof(Rec));
  EXPECT_EQ(recs.AddRecord(&r), 0);
  EXPECT_EQ(reinterpret_cast<Rec*>(recs.RecordPointer(0))->b, 2);
  EXPECT_THROW(recs.SetCount(-1), EOutOfMemory);
}

}  // namespace imcontainers_test

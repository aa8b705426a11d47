#include "imaging/io/imzlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace imzlib_test {

namespace {

std::vector<uint8_t> Uncompressed(const uint8_t* data, size_t size, size_t expected) {
  std::vector<uint8_t> out(expected + 16);
  uLongf len = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &len, data, static_cast<uLong>(size)), Z_OK);
  out.resize(len);
  return out;
}

TEST(ZlibStreams, EmptyCompressionStillWritesACompleteStream) {
  for (int level : {0, 1, 2, 3}) {
    TMemoryStream dest;
    { TZCompressionStream z(dest, level); }
    EXPECT_GT(dest.GetSize(), 0);
    EXPECT_TRUE(Uncompressed(dest.Memory(), static_cast<size_t>(dest.GetSize()), 0).empty());
  }
}

TEST(ZlibStreams, BaseStreamMovedByOthersIsPutBack) {
  std::mt19937 rng(3);
  std::vector<uint8_t> data(300000);
  for (auto& b : data) b = static_cast<uint8_t>(rng() % 16);
  TMemoryStream dest;
  dest.WriteBuffer("head", 4);
  {
    TZCompressionStream z(dest, 2);
    int blocks = 0;
    z.OnProgress = [&blocks](TObject*) { ++blocks; };
    for (size_t pos = 0; pos < data.size(); pos += 50000) {
      z.Write(data.data() + pos, 50000);
      dest.SetPosition(1);  // someone else moves the base stream
    }
    EXPECT_EQ(z.Seek(0, TSeekOrigin::soCurrent), 300000);
    EXPECT_THROW(z.Read(data.data(), 1), EZCompressionError);
    EXPECT_THROW(z.Seek(1, TSeekOrigin::soCurrent), EZCompressionError);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dest.Memory()), 4), "head");
  EXPECT_EQ(Uncompressed(dest.Memory() + 4, static_cast<size_t>(dest.GetSize() - 4), data.size()), data);

  dest.SetPosition(4);
  TZDecompressionStream in(dest);
  std::vector<uint8_t> back(data.size());
  for (size_t pos = 0; pos < back.size(); pos += 70000) {
    const int64_t n = std::min<int64_t>(70000, static_cast<int64_t>(back.size() - pos));
    EXPECT_EQ(in.Read(back.data() + pos, n), n);
    dest.SetPosition(0);
  }
  EXPECT_EQ(back, data);
}

TEST(ZlibStreams, ReadingPastTheEndLeavesTheBaseRightAfterTheData) {
  const std::string text = "hello zlib hello zlib hello zlib";
  TMemoryStream s;
  {
    TZCompressionStream z(s, 3);
    z.Write(text.data(), static_cast<int64_t>(text.size()));
  }
  const int64_t end = s.GetSize();
  s.WriteBuffer("TRAILER", 7);
  s.SetPosition(0);
  TZDecompressionStream in(s);
  char buf[100];
  EXPECT_EQ(in.Read(buf, 10), 10);
  EXPECT_EQ(in.Seek(0, TSeekOrigin::soCurrent), 10);
  EXPECT_EQ(in.Read(buf, 100), static_cast<int64_t>(text.size()) - 10);
  EXPECT_EQ(in.Read(buf, 100), 0);
  EXPECT_EQ(s.GetPosition(), end);
  EXPECT_THROW(in.Seek(static_cast<int64_t>(text.size()), TSeekOrigin::soBeginning), EZDecompressionError);
  EXPECT_THROW(in.Seek(1, TSeekOrigin::soEnd), EZDecompressionError);
  EXPECT_THROW(in.Write(buf, 1), EZDecompressionError);
  EXPECT_EQ(in.Seek(0, TSeekOrigin::soBeginning), 0);
  EXPECT_EQ(in.Seek(5, TSeekOrigin::soBeginning), 5);
  EXPECT_EQ(in.Read(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), text.substr(5, 5));
}

TEST(ZlibStreams, CorruptDataRaisesAndTruncatedDataJustEnds) {
  TMemoryStream bad;
  bad.WriteBuffer("\x78\x9C\xFF\xFF\xFF\xFF\xFF", 7);
  bad.SetPosition(0);
  TZDecompressionStream in(bad);
  char buf[16];
  EXPECT_THROW(in.Read(buf, 16), EZDecompressionError);

  const std::vector<uint8_t> data(5000, 'x');
  TMemoryStream good;
  {
    TZCompressionStream z(good, 1);
    z.Write(data.data(), 5000);
  }
  good.SetSize(good.GetSize() - 6);
  good.SetPosition(0);
  TZDecompressionStream cut(good);
  std::vector<char> out(6000);
  EXPECT_LE(cut.Read(out.data(), 6000), 5000);
}

}  // namespace

namespace {

TEST(ZlibStreams, DataAskingForAPresetDictionaryRaisesInsteadOfHanging) {
  // A valid header with the preset-dictionary flag (found by fuzzing: the
  // read asked for the dictionary again and again).
  const uint8_t data[] = {0x78, 0xBB, 0xBB, 0xBB, 0xBB, 0x9C, 0x03, 0x00};
  TMemoryStream s;
  s.WriteBuffer(data, sizeof(data));
  s.SetPosition(0);
  TZDecompressionStream z(s);
  char buf[16];
  EXPECT_THROW(z.Read(buf, 16), EZDecompressionError);
}

}  // namespace

}  // namespace imzlib_test

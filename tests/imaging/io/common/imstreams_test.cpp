#include "imaging/io/common/imstreams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace imstreams_test {

TEST(NulStream, CountsWithoutStoring) {
  TNulStream s;
  char buf[100] = {};
  EXPECT_EQ(s.Write(buf, 100), 100);
  EXPECT_EQ(s.Seek(10, TSeekOrigin::soBeginning), 10);
  s.Write(buf, 5);
  EXPECT_EQ(s.Position(), 15);
  EXPECT_EQ(s.GetSize(), 100);
  EXPECT_EQ(s.Seek(30, TSeekOrigin::soEnd), 70);
  EXPECT_EQ(s.GetSize(), 100);
  s.Seek(150, TSeekOrigin::soCurrent);
  EXPECT_EQ(s.GetSize(), 220);
}

TEST(StringsOnStreams, LengthPrefixAndCheckedLength) {
  TMemoryStream m;
  WriteStringToStream(m, "");
  EXPECT_EQ(m.GetSize(), 4);
  WriteStringToStream(m, "abc");
  m.SetPosition(0);
  std::string s = "junk";
  ReadStringFromStream(m, s);
  EXPECT_EQ(s, "");
  ReadStringFromStream(m, s);
  EXPECT_EQ(s, "abc");
  // A length larger than what is left, or negative, is refused.
  for (uint32_t len : {5u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    TMemoryStream bad;
    bad.WriteBuffer(&len, 4);
    bad.WriteBuffer("abcd", 4);
    bad.SetPosition(0);
    std::string t = "keep";
    EXPECT_THROW(ReadStringFromStream(bad, t), EReadError);
    EXPECT_EQ(t, "");
  }
}

TEST(WideFileStream, CreatesOpensAndReportsFullPaths) {
  auto dir = std::filesystem::temp_directory_path() / ("qrcl_wide_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::u16string name = (dir / "b\u00e4r.bin").u16string();
  {
    TIMWideFileStream f(name, kWideFileCreateMode);
    f.WriteBuffer("xyz", 3);
  }
  {
    TIMWideFileStream f(name, fmOpenRead | fmShareDenyWrite);
    char buf[3];
    f.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
  }
  try {
    TIMWideFileStream f((dir / "missing").string(), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    std::string msg = e.what();
    EXPECT_EQ(msg.rfind("Cannot open file \"/", 0), 0u) << msg;
  }
  EXPECT_THROW(TIMWideFileStream((dir / "x").string(), 3), EFOpenError);      // access 3
  EXPECT_THROW(TIMWideFileStream((dir / "x").string(), 0x50), EFOpenError);   // sharing 5
  EXPECT_THROW(TIMWideFileStream((dir / "no" / "x").string(), kWideFileCreateMode), EFCreateError);
  std::filesystem::remove_all(dir);
}

TEST(BufferedReadStream, ReadsAheadAndSeeksRelative) {
  TMemoryStream src;
  for (int i = 0; i < 20000; ++i) {
    auto b = static_cast<uint8_t>(i);
    src.WriteBuffer(&b, 1);
  }
  src.SetPosition(100);
  TIMBufferedReadStream s(src, 4096, true);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soBeginning), 0);
  uint8_t buf[10000];
  EXPECT_EQ(s.Read(buf, 4), 4);
  EXPECT_EQ(buf[0], 100);
  EXPECT_EQ(buf[3], 103);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soCurrent), 4);
  EXPECT_EQ(s.Read(buf, 10000), 10000);
  EXPECT_EQ(s.BufferSize(), 10000);
  EXPECT_EQ(buf[9999], static_cast<uint8_t>(100 + 4 + 9999));
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soEnd), 20000 - 100);
  EXPECT_EQ(s.Seek(4, TSeekOrigin::soEnd), 20000 - 100 - 4);
  EXPECT_EQ(s.Read(buf, 10), 4);
  EXPECT_EQ(s.Read(buf, 10), 0);
  EXPECT_EQ(s.GetSize(), 20000 - 100);
  EXPECT_THROW(s.Write(buf, 1), Exception);
  try {
    s.Write(buf, 1);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TIMBufferedReadStream cannot write!");
  }
  TIMBufferedReadStream absolute(src, 16, false);
  absolute.Seek(5, TSeekOrigin::soBeginning);
  absolute.Read(buf, 1);
  EXPECT_EQ(buf[0], 5);
  EXPECT_EQ(absolute.Seek(-10, TSeekOrigin::soCurrent), -4);
  EXPECT_EQ(absolute.Read(buf, 1), 0);
}

TEST(MemStream, ReadOnlyViewOfCallerMemory) {
  const char data[] = "hello";
  TIMMemStream s(data, 5);
  char buf[8] = {};
  EXPECT_EQ(s.Write("xx", 2), 0);
  EXPECT_EQ(s.Read(buf, 8), 5);
  EXPECT_STREQ(buf, "hello");
  s.SetSize(0);
  EXPECT_EQ(s.GetSize(), 5);
  s.Seek(-2, TSeekOrigin::soEnd);
  EXPECT_EQ(s.Read(buf, 8), 2);
}

}  // namespace imstreams_test

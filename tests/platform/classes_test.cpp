#include "platform/classes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace classes_test {

TEST(Streams, MemoryStreamReadWriteSeek) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.GetSize(), 5);
  m.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  m.SetPosition(3);
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
  m.Seek(10, TSeekOrigin::soBeginning);
  m.WriteBuffer("x", 1);  // writing past the end fills the gap with zeros
  EXPECT_EQ(m.GetSize(), 11);
  EXPECT_EQ(m.Memory()[7], 0);
}

TEST(Streams, FileStreamErrorsAndRoundTrip) {
  auto dir = std::filesystem::temp_directory_path() / ("qrcl_stream_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "a.bin").string();
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("abc", 3);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Memory()), 3), "abc");
  EXPECT_THROW(TFileStream((dir / "missing").string(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.string(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream((dir / "no" / "x").string(), fmCreate), EFCreateError);
  std::filesystem::remove_all(dir);
}

TEST(StringList, TextSplitsAndJoinsWithCrLf) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd");
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.SetText("x\r\n\r\n");
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l[1], "");
}

TEST(StringList, SortedNamesAndValues) {
  TStringList l;
  l.Sorted = true;
  l.Add("b=2");
  l.Add("A=1");
  l.Add("c=3");
  EXPECT_EQ(l[0], "A=1");
  EXPECT_EQ(l.Values("a"), "1");
  EXPECT_EQ(l.IndexOfName("C"), 2);
  EXPECT_THROW(l.Delete(5), EStringListError);
}

}  // namespace classes_test

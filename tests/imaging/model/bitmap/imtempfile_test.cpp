#include "imaging/model/bitmap/imtempfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace imtempfile_test {

namespace {
// A private temporary folder, used through ImageTempDirectory.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("qrcl_tmpfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ImageTempDirectory = dir.string() + "/";
  }
  void TearDown() override {
    ImageTempDirectory.clear();
    std::filesystem::remove_all(dir);
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  std::filesystem::path dir;
};

TEST_F(TempDirTest, FilesAreNamedInTheFolderAndGoneAtOnce) {
  TIMFileBuffer a, b;
  ASSERT_TRUE(a.CreateFile("IMG", 1000));
  ASSERT_TRUE(b.CreateFile("IMG", 1000));
  EXPECT_TRUE(a.IsOpen());
  EXPECT_EQ(a.FileName.rfind(ImageTempDirectory + "IMG-", 0), 0u);
  EXPECT_EQ(a.FileName.size(), ImageTempDirectory.size() + 4 + 8 + 4);
  EXPECT_NE(a.FileName, b.FileName);
  // Unlinked at creation: nothing in the folder, nothing to clean up.
  EXPECT_EQ(FilesInDir(), 0u);
  a.Close();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(a.FileName.empty());
}

TEST_F(TempDirTest, NamesAvoidExistingFiles) {
  std::string name = MakeTempFileName("IMG", ImageTempDirectory);
  EXPECT_FALSE(std::filesystem::exists(name));
  // An existing file is never opened by the exclusive create.
  { std::FILE* f = std::fopen(name.c_str(), "w"); std::fclose(f); }
  EXPECT_THROW(TIMTemporaryFileStream s(name), EInOutError);
  EXPECT_TRUE(std::filesystem::exists(name));
}

TEST_F(TempDirTest, MappedBlocksReadAndWriteAsTheirAccessSays) {
  TIMFileBuffer fb;
  ASSERT_TRUE(fb.CreateFile("IMG", 64));
  uint8_t* p = fb.MapBlock(2, 8, 4);  // write-only: not read
  std::memcpy(p, "abcd", 4);
  fb.UnmapBlock(p);
  p = fb.MapBlock(1, 8, 4);  // read-only: changes are not written back
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  std::memcpy(p, "zzzz", 4);
  fb.UnmapBlock(p);
  p = fb.MapBlock(3, 6, 6);
  EXPECT_EQ(std::memcmp(p, "\0\0abcd", 6), 0);
  EXPECT_EQ(fb.FindBlock(p), 0);
  EXPECT_EQ(fb.MappedCount(), 1);
  uint8_t foreign[4];
  fb.UnmapBlock(foreign);
  EXPECT_EQ(fb.MappedCount(), 1);
  fb.UnmapAll();
  EXPECT_EQ(fb.MappedCount(), 0);
}

TEST_F(TempDirTest, OffsetsBeyondFourGigabytes) {
  TIMFileBuffer fb;
  const int64_t far = (int64_t{5} << 30) + 3;
  ASSERT_TRUE(fb.CreateFile("IMG", far + 16));  // sparse: takes no disk space
  uint8_t* p = fb.MapBlock(2, far, 4);
  std::memcpy(p, "wxyz", 4);
  fb.UnmapBlock(p);
  p = fb.MapBlock(1, far, 4);
  EXPECT_EQ(std::memcmp(p, "wxyz", 4), 0);
  fb.UnmapBlock(p);
  p = fb.MapBlock(1, 4, 4);
  EXPECT_EQ(std::memcmp(p, "\0\0\0\0", 4), 0);
  fb.UnmapBlock(p);
}

TEST_F(TempDirTest, CopyToUsesOneMegabyteChunks) {
  TIMFileBuffer a, b, closed;
  const int64_t size = (1 << 20) + 1;
  ASSERT_TRUE(a.CreateFile("IMG", size));
  ASSERT_TRUE(b.CreateFile("IMG", size));
  uint8_t* p = a.MapBlock(2, size - 1, 1);
  *p = 0x7E;  // the last byte lies in the second chunk
  uint8_t* q = a.MapBlock(2, 0, 1);
  *q = 0x11;
  a.CopyTo(b, 0, size);  // unmaps (writes back) first
  EXPECT_EQ(a.MappedCount(), 0);
  uint8_t* r = b.MapBlock(1, size - 1, 1);
  EXPECT_EQ(*r, 0x7E);
  uint8_t* s = b.MapBlock(1, 0, 1);
  EXPECT_EQ(*s, 0x11);
  b.UnmapAll();
  a.CopyTo(closed, 0, size);  // nothing when the destination is closed
  a.CopyTo(b, 0, 0);
}

TEST_F(TempDirTest, CreateFileFailsQuietlyInAMissingFolder) {
  ImageTempDirectory = (dir / "missing").string() + "/";
  TIMFileBuffer fb;
  EXPECT_FALSE(fb.CreateFile("IMG", 10));
  EXPECT_FALSE(fb.IsOpen());
}

TEST_F(TempDirTest, CreateFileFailsQuietlyInAFolderThatCannotBeSearched) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the super-user";
  auto locked = dir / "locked";
  std::filesystem::create_directories(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  ImageTempDirectory = locked.string() + "/";
  TIMFileBuffer fb;
  EXPECT_FALSE(fb.CreateFile("IMG", 10));  // and does not search for a free name forever
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(Allocators, HybridBlocksByTagByte) {
  void* small = HybridAlloc(1048575);
  void* large = HybridAlloc(1048576);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_FALSE(HybridIsZeroFilled(small));
  EXPECT_TRUE(HybridIsZeroFilled(large));
  const auto* l = static_cast<const uint8_t*>(large);
  EXPECT_EQ(l[0], 0);
  EXPECT_EQ(l[1048575], 0);
  // Blocks keep the allocator's alignment for wider pixel types.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
  HybridFree(small);
  HybridFree(large);
  EXPECT_EQ(small, nullptr);
  EXPECT_EQ(HybridAlloc(SIZE_MAX - 4), nullptr);
  void* z = ZeroedGlobalAlloc(64);
  EXPECT_EQ(static_cast<uint8_t*>(z)[63], 0);
  GlobalFreeAndNil(z);
  EXPECT_EQ(z, nullptr);
  EXPECT_GT(TotalPhysicalMemory(), 0);
}

}  // namespace

}  // namespace imtempfile_test

#include "imaging/io/ioregistry.h"

#include <gtest/gtest.h>

#include "imaging/io/iofilekinds.h"

namespace ioregistry_test {

namespace {

// Where the record of `kind` stands in the registry; -1 when it has none.
int32_t IndexOfKind(int32_t kind) {
  const auto& reg = FormatRegistry();
  for (size_t i = 0; i < reg.size(); ++i)
    if (reg[i]->Kind == kind) return static_cast<int32_t>(i);
  return -1;
}

// Every built-in record is whole (a kind of its own, a description, its
// extensions) and reachable: by its kind, and by each of its extensions
// (an extension an earlier record also lists finds that one, which is
// first).
TEST(FormatRegistry, BuiltInRecords) {
  const auto& reg = FormatRegistry();
  ASSERT_FALSE(reg.empty());
  EXPECT_EQ(reg.front()->Kind, ioTIFF);
  EXPECT_LT(IndexOfKind(ioDICOM), IndexOfKind(ioWMF));  // DICOM before the metafiles
  EXPECT_LT(IndexOfKind(ioDICOM), IndexOfKind(ioEMF));
  for (size_t i = 0; i < reg.size(); ++i) {
    const FormatRecord& r = *reg[i];
    SCOPED_TRACE(r.Description);
    EXPECT_EQ(r.Internal, 1);
    EXPECT_EQ(r.TryProc, &NeverMatchesProc);
    EXPECT_GT(r.Kind, 0);
    EXPECT_LT(r.Kind, kFirstPluginFileKind);
    EXPECT_FALSE(r.Description.empty());
    EXPECT_EQ(FindFormatRecordByKind(r.Kind), &r);
    ASSERT_GT(CountFormatExtensions(r.Kind), 0);
    for (int32_t e = 0; e < CountFormatExtensions(r.Kind); ++e) {
      const std::string ext = GetFormatExtension(r.Kind, e);
      EXPECT_FALSE(ext.empty());
      const FormatRecord* found = FindFormatRecordByExtension(ext);
      ASSERT_NE(found, nullptr) << ext;
      EXPECT_LE(IndexOfKind(found->Kind), static_cast<int32_t>(i)) << ext;
    }
  }
  const FormatRecord* cur = FindFormatRecordByKind(ioCUR);
  ASSERT_NE(cur, nullptr);
  EXPECT_NE(cur->ReadProc, nullptr);
  EXPECT_EQ(cur->WriteProc, nullptr);
  const FormatRecord* ps = FindFormatRecordByKind(ioPS);
  EXPECT_EQ(ps->ReadProc, nullptr);
  EXPECT_EQ(ps->Extensions, "PS;EPS");
  EXPECT_EQ(FindFormatRecordByKind(ioJP2)->DialogPages, iopgJ2000);
  EXPECT_EQ(FindFormatRecordByKind(ioAVI), nullptr);
  EXPECT_EQ(FindFormatRecordByKind(ioRawPixels), nullptr);
  EXPECT_TRUE(IOPlugins().empty());
}

TEST(FormatRegistry, LookUpByExtension) {
  struct Case {
    const char* ext;
    int32_t kind;
  };
  const Case cases[] = {{".TIF", ioTIFF}, {"tif", ioTIFF}, {"Tif", ioTIFF}, {"xif", ioTIFF},
                        {"jpg", ioJPEG},  {".jpeg", ioJPEG}, {"pix", ioTGA},  {"dicom", ioDICOM},
                        {"SR2", ioRAW},   {"all", ioALL},   {"avi", 0},       {"", 0},
                        {".", 0},         {"..tif", 0},     {"ti", 0},        {"tiff;", 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(FileKindOfExtension(k.ext), k.kind) << k.ext;
    EXPECT_EQ(FindFormatRecordByExtension(k.ext) != nullptr, k.kind != 0) << k.ext;
  }
}

TEST(FormatRegistry, ExtensionsOfAKind) {
  EXPECT_EQ(GetFormatExtension(ioTIFF, 5), "XIF");
  EXPECT_EQ(GetFormatExtension(ioTIFF, 6), "");
  EXPECT_EQ(GetFormatExtension(ioTIFF, -1), "");
  EXPECT_EQ(GetFormatExtension(ioAVI, 0), "");
  EXPECT_EQ(CountFormatExtensions(ioRAW), 13);
  EXPECT_EQ(CountFormatExtensions(ioAVI), 0);
  std::string list = "A;BB;C", first;
  TakeFirstExtension(list, first);
  EXPECT_EQ(first, "A");
  EXPECT_EQ(list, "BB;C");
  list = "C";
  TakeFirstExtension(list, first);
  EXPECT_EQ(first, "C");
  EXPECT_EQ(list, "");
}

TEST(FormatRegistry, AddAndRemoveRecords) {
  FormatRecord r;
  r.Kind = NextPluginFileKind();
  EXPECT_GE(r.Kind, kFirstPluginFileKind);
  r.Description = std::string(100, 'd');
  r.Extensions = "XYZ;TIF";
  const size_t builtIn = FormatRegistry().size();
  const int32_t index = AddFormatRecord(r);
  // A record added at run time comes after the built-in ones.
  EXPECT_EQ(index, static_cast<int32_t>(builtIn));
  ASSERT_EQ(FormatRegistry().size(), builtIn + 1);
  EXPECT_EQ(FormatRegistry()[builtIn]->Description.size(), kFormatTextMax);
  EXPECT_EQ(FileKindOfExtension("xyz"), r.Kind);
  EXPECT_EQ(FileKindOfExtension("tif"), ioTIFF);  // the built-in record comes first
  RemoveFormatRecord(r.Kind);
  RemoveFormatRecord(12345);  // absent: nothing
  EXPECT_EQ(FormatRegistry().size(), builtIn);
  EXPECT_EQ(FileKindOfExtension("xyz"), 0);
}

}  // namespace

}  // namespace ioregistry_test

#include "imaging/io/ioregistry.h"

#include <gtest/gtest.h>

#include "imaging/io/iofilekinds.h"

namespace ioregistry_test {

namespace {

TEST(FormatRegistry, BuiltInRecords) {
  const auto& reg = FormatRegistry();
  ASSERT_EQ(reg.size(), 24u);
  EXPECT_EQ(reg[0]->Kind, ioTIFF);
  EXPECT_EQ(reg[8]->Kind, ioDICOM);  // DICOM before the metafiles
  EXPECT_EQ(reg[23]->Kind, ioALL);
  for (const auto& r : reg) {
    EXPECT_EQ(r->Internal, 1) << r->Description;
    EXPECT_EQ(r->TryProc, &NeverMatchesProc);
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
  const int32_t index = AddFormatRecord(r);
  EXPECT_EQ(index, 24);
  EXPECT_EQ(FormatRegistry()[24]->Description.size(), kFormatTextMax);
  EXPECT_EQ(FileKindOfExtension("xyz"), r.Kind);
  EXPECT_EQ(FileKindOfExtension("tif"), ioTIFF);  // the built-in record comes first
  RemoveFormatRecord(r.Kind);
  RemoveFormatRecord(12345);  // absent: nothing
  EXPECT_EQ(FormatRegistry().size(), 24u);
  EXPECT_EQ(FileKindOfExtension("xyz"), 0);
}

}  // namespace

}  // namespace ioregistry_test

// The CIFF heap walker on hand-made heaps.
#include "imaging/iocomponent/camera/imciff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"
#include "tests/imaging/iocomponent/camera/camraw_test_support.h"

namespace imciff_test {

namespace {

void Walk(const Bytes& file, TIOParamsVals& p) {
  TMemoryStream s;
  s.Write(file.data(), int64_t(file.size()));
  ReadCiffInfo(s, p);
}

Bytes Text(const std::string& t) { return Bytes(t.begin(), t.end()); }

TEST(CiffWalker, GathersTextsSizesAndMakerNote) {
  Bytes makeModel = Text(std::string("Canon\0EOS Test\0", 15));
  Bytes inRecord;
  Put32(inRecord, 3000);
  Put32(inRecord, 2000);
  const Bytes sub = CiffHeap({{0x080B, Text(std::string("Firmware 1.0\0", 13))}, {0x102A, {1, 0, 2, 0}}});
  const Bytes root = CiffHeap({{0x080A, makeModel}, {0x5810, inRecord}, {0x300A, sub}, {0x0805, Text("no zero")}});
  TIOParamsVals p;
  Walk(CiffFile(root), p);
  EXPECT_EQ(p.ExifMake, "Canon");
  EXPECT_EQ(p.ExifModel, "EOS Test");
  EXPECT_EQ(p.ExifSoftware, "Firmware 1.0");
  EXPECT_EQ(p.ExifImageDescription, "no zero");  // ends at the record's size
  EXPECT_EQ(p.ExifExifImageWidth, 3000);
  EXPECT_EQ(p.ExifExifImageHeight, 2000);
  ASSERT_GE(p.ExifMakerNote.Data.GetSize(), 2 + 12 + 4);
  const uint8_t* m = p.ExifMakerNote.Data.Memory();
  EXPECT_EQ(m[0], 1);  // one record
  EXPECT_EQ(m[2], 4);  // tag 4
  EXPECT_EQ(m[4], 3);  // type 3
  EXPECT_EQ(m[6], 4);  // the size field counts 16-bit values
  EXPECT_EQ(m[14], 1);
  EXPECT_EQ(m[16], 2);
  ASSERT_TRUE(p.ExifThumbnail);
  EXPECT_TRUE(p.ExifThumbnail->IsEmpty());
}

TEST(CiffWalker, HostileHeapsEndQuietly) {
  // A sub-heap that contains itself (its record points back at the whole
  // heap), one past its parent, a table offset past the heap, a maker-note
  // record claiming more than is there, and no signature at all.
  Bytes selfRef = CiffHeap({{0x300A, Bytes(40, 0)}});
  // Rewrite the record so its data is the heap itself: offset 0, size = heap length.
  const uint32_t len = uint32_t(selfRef.size());
  const size_t rec = 40 + 2;
  std::memcpy(&selfRef[rec + 2], &len, 4);
  const uint32_t zero = 0;
  std::memcpy(&selfRef[rec + 6], &zero, 4);
  Bytes outside = CiffHeap({{0x300A, Bytes(12, 0)}});
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(&outside[12 + 2 + 2], &huge, 4);
  Bytes badTable = CiffHeap({});
  const uint32_t past = 1000;
  std::memcpy(&badTable[badTable.size() - 4], &past, 4);
  Bytes bigNote = CiffHeap({{0x102A, {1, 0, 2, 0}}});
  const uint32_t many = 0x40000000;
  std::memcpy(&bigNote[4 + 2 + 2], &many, 4);
  const std::vector<Bytes> files = {CiffFile(selfRef), CiffFile(outside), CiffFile(badTable), CiffFile(bigNote),
                                    Text("IIxxxxHEAPXXXXjunk")};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    TIOParamsVals p;
    Walk(files[i], p);
    EXPECT_EQ(p.ExifMake, "");
    EXPECT_LE(p.ExifMakerNote.Data.GetSize(), int64_t(files[i].size()) + 14);
  }
}

}  // namespace

}  // namespace imciff_test

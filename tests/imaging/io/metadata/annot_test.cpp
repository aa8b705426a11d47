#include "imaging/io/metadata/imannot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"

namespace annot_test {

namespace {

std::unique_ptr<TIMImagingObject> Mark(int32_t type) {
  auto o = std::make_unique<TIMImagingObject>();
  o->SetMarkType(type);
  for (int i = 4; i < kAnnotAttributesSize; ++i) o->Attributes[i] = static_cast<uint8_t>(i);
  return o;
}

TEST(Annotations, RoundTripOfLineTextAndImageMarks) {
  TIMImagingAnnot a;
  auto line = Mark(4);
  line->Points = {{1, 2}, {-3, 4}, {5, 600000}};
  a.Objects.push_back(std::move(line));
  auto text = Mark(7);
  text->SetFontHeight(-24);
  text->Text = "Note";
  a.Objects.push_back(std::move(text));
  auto image = Mark(1);
  image->Image = std::make_unique<TIMBitmap>();
  ASSERT_TRUE(image->Image->AllocateImage(3, 2, im24RGB));
  image->Image->RowPointer(1)[2] = 200;
  a.Objects.push_back(std::move(image));

  const std::vector<uint8_t> data = WriteAnnotations(a);
  ASSERT_FALSE(data.empty());
  TIMImagingAnnot b;
  ReadAnnotations(b, data.data(), static_cast<int64_t>(data.size()));
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Objects[0]->Attributes, a.Objects[0]->Attributes);
  EXPECT_EQ(b.Objects[0]->Points, a.Objects[0]->Points);
  EXPECT_EQ(b.Objects[1]->Text, "Note");
  EXPECT_EQ(b.Objects[1]->FontHeight(), -24);  // creation scale 750 on a 96-dpi screen
  ASSERT_NE(b.Objects[2]->Image, nullptr);
  EXPECT_EQ(b.Objects[2]->Image->Width(), 3);
  EXPECT_EQ(b.Objects[2]->Image->Height(), 2);
  EXPECT_EQ(b.Objects[2]->Image->RowPointer(1)[2], 200);
  EXPECT_FALSE(b.UserChanged);

  // The index blocks count the marks from 0.
  const std::string s(data.begin(), data.end());
  size_t at = 0;
  std::vector<std::string> indexes;
  while ((at = s.find("OiIndex", at)) != std::string::npos) {
    indexes.push_back(s.substr(at + 12).c_str());
    at += 7;
  }
  EXPECT_EQ(indexes, (std::vector<std::string>{"1", "0", "1", "2"}));
}

// Builds tag data: header, then a type-5 record and named blocks.
struct Builder {
  std::vector<uint8_t> out{0, 0, 0, 0, 1, 0, 0, 0};
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void Attributes(int32_t type, int32_t fontHeight = 0) {
    I32(5);
    I32(164);
    std::vector<uint8_t> a(164, 0);
    std::memcpy(a.data(), &type, 4);
    std::memcpy(a.data() + 48, &fontHeight, 4);
    out.insert(out.end(), a.begin(), a.end());
  }
  void Block(const char* name, const std::vector<uint8_t>& data, int32_t size = INT32_MIN) {
    I32(6);
    I32(12);
    char n[8] = {};
    std::memcpy(n, name, std::min<size_t>(8, std::strlen(name)));
    out.insert(out.end(), n, n + 8);
    I32(size != INT32_MIN ? size : static_cast<int32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
};

std::vector<uint8_t> TextBlock(int32_t scale, const std::string& text) {
  std::vector<uint8_t> b(16 + text.size() + 1, 0);
  std::memcpy(b.data() + 8, &scale, 4);
  std::memcpy(b.data() + 16, text.data(), text.size());
  return b;
}

TEST(Annotations, TextHeightFollowsTheCreationScale) {
  struct Case {
    int32_t scale, stored, expected;
  };
  const Case cases[] = {{750, -24, -24}, {375, -12, -24}, {0, -30, -30}, {1, 1 << 30, INT32_MAX}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scale);
    Builder d;
    d.Attributes(7, k.stored);
    d.Block("OiAnText", TextBlock(k.scale, "t"));
    TIMImagingAnnot a;
    ReadAnnotations(a, d.out.data(), static_cast<int64_t>(d.out.size()));
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Objects[0]->FontHeight(), k.expected);
    EXPECT_EQ(a.Objects[0]->Text, "t");
  }
}

// Hostile sizes: every named block must lie inside the data, sizes must not
// be negative, and a mark cut short is dropped while the ones before stay.
TEST(Annotations, BlocksOutsideTheDataDropTheMark) {
  struct Case {
    const char* name;
    int32_t marks;
    void (*build)(Builder&);
  };
  const Case cases[] = {
      {"size past the end", 1,
       [](Builder& d) { d.Block("OiAnText", TextBlock(750, "x"), 1000); }},
      {"negative size", 1, [](Builder& d) { d.Block("OiFilNam", {'a', 0}, -8); }},
      {"point count past the block", 2,
       [](Builder& d) {
         d.Attributes(3);
         d.Block("OiAnoDat", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0});
       }},
      {"negative point count", 2,
       [](Builder& d) {
         d.Attributes(3);
         d.Block("OiAnoDat", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
       }},
      {"attributes cut short", 2, [](Builder& d) { d.out.insert(d.out.end(), {5, 0, 0, 0, 164, 0, 0, 0, 9}); }},
      {"record head cut short", 1, [](Builder& d) { d.out.insert(d.out.end(), {6, 0, 0}); }},
      {"unknown record types pass", 3,
       [](Builder& d) {
         d.I32(99);
         d.I32(0);
         d.Attributes(4);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Builder d;
    d.Attributes(7);
    d.Block("OiAnText", TextBlock(750, "first"));
    d.Attributes(7);  // finishes the first mark
    k.build(d);
    std::vector<uint8_t> copy(d.out);
    TIMImagingAnnot a;
    ReadAnnotations(a, copy.data(), static_cast<int64_t>(copy.size()));
    EXPECT_EQ(a.Count(), k.marks);
    if (a.Count() > 0) {
      EXPECT_EQ(a.Objects[0]->Text, "first");
    }
  }
}

TEST(Annotations, FirstAttributesRecordFinishesNothing) {
  Builder d;
  d.Block("OiAnText", TextBlock(750, "orphan"));  // before any mark: type 0
  d.Attributes(3);
  d.Block("OiAnoDat", {1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0});
  TIMImagingAnnot a;
  ReadAnnotations(a, d.out.data(), static_cast<int64_t>(d.out.size()));
  ASSERT_EQ(a.Count(), 1);
  EXPECT_EQ(a.Objects[0]->Points, (std::vector<TIMAnnotPoint>{{7, 8}}));
  EXPECT_TRUE(WriteAnnotations(TIMImagingAnnot()).empty());
  TIMImagingAnnot none;
  ReadAnnotations(none, d.out.data(), 5);
  EXPECT_EQ(none.Count(), 0);
}

TEST(Annotations, AssignCopiesEverything) {
  TIMImagingAnnot a;
  auto o = Mark(1);
  o->Image = std::make_unique<TIMBitmap>();
  o->Image->AllocateImage(2, 2, im8g);
  o->Text = "t";
  a.Objects.push_back(std::move(o));
  TIMImagingAnnot b;
  b.Assign(a);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_NE(b.Objects[0]->Image.get(), a.Objects[0]->Image.get());
  EXPECT_EQ(b.Objects[0]->Image->Width(), 2);
  EXPECT_EQ(b.Objects[0]->Text, "t");
}

}  // namespace

}  // namespace annot_test

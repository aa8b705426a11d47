// The writers' encoders: ASCII85, run-length and the checked stream writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/imencode.h"
#include "platform/classes.h"

namespace imencode_test {

namespace {
std::string Ascii85(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size() * 13 / 10 + 10);
  const uint8_t* s = in.data();
  uint8_t* d = out.data();
  int32_t written = 0;
  int32_t n = Ascii85Encode(s, static_cast<int32_t>(in.size()), d, written);
  EXPECT_EQ(d - out.data(), n);
  EXPECT_EQ(s - in.data(), static_cast<ptrdiff_t>(in.size()));
  return std::string(out.begin(), out.begin() + n);
}

TEST(Encoders, Ascii85Groups) {
  const uint8_t zeros[4] = {0, 0, 0, 0};
  uint8_t buf[8] = {};
  const uint8_t* s = zeros;
  uint8_t* d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 4, d), 1);
  EXPECT_EQ(buf[0], 'z');
  EXPECT_EQ(d - buf, 1);

  const uint8_t one[4] = {0, 0, 0, 1};
  s = one;
  d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 4, d), 5);
  EXPECT_EQ(std::string(buf, buf + 5), std::string({33, 33, 33, 33, 34}));
  // A partial group writes count + 1 digits; three zero bytes are no "z".
  s = zeros;
  d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 3, d), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "!!!!");

  EXPECT_EQ(Ascii85({'M', 'a', 'n', ' '}), "9jqo^~>\r\n");
  EXPECT_EQ(Ascii85({'s', 'u', 'r', 'e', '.'}), "F*2M7/c~>\r\n");
  EXPECT_EQ(Ascii85({}), "~>\r\n");
}

TEST(Encoders, Ascii85BreaksLongLines) {
  std::vector<uint8_t> in(80, 0xFF);
  std::string out = Ascii85(in);
  // 20 groups of 5: the line passes 74 after the 15th group.
  EXPECT_EQ(out.find("\r\n"), 75u);
  EXPECT_EQ(out.size(), 100u + 2u + 4u);
  EXPECT_EQ(out.substr(out.size() - 4), "~>\r\n");
}

std::vector<uint8_t> Rle(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size() * 3 / 2 + 2);
  int32_t n = RunLengthEncode(in.data(), static_cast<int32_t>(in.size()), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<uint8_t> RleDecode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size() && in[i] != 128) {
    int n = in[i++];
    if (n < 128) {
      out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i), in.begin() + static_cast<ptrdiff_t>(i) + n + 1);
      i += static_cast<size_t>(n) + 1;
    } else {
      out.insert(out.end(), static_cast<size_t>(257 - n), in[i++]);
    }
  }
  return out;
}

TEST(Encoders, RunLength) {
  EXPECT_EQ(Rle({7, 7, 7, 7}), (std::vector<uint8_t>{253, 7, 128}));
  EXPECT_EQ(Rle({1, 2, 3}), (std::vector<uint8_t>{2, 1, 2, 3, 128}));
  // The literal takes the first byte of the following pair.
  EXPECT_EQ(Rle({1, 2, 3, 3}), (std::vector<uint8_t>{2, 1, 2, 3, 0, 3, 128}));
  EXPECT_EQ(Rle({}), (std::vector<uint8_t>{128}));
  std::vector<uint8_t> longRun(300, 9);
  EXPECT_EQ(Rle(longRun), (std::vector<uint8_t>{129, 9, 129, 9, 213, 9, 128}));
  std::vector<uint8_t> mixed;
  for (int i = 0; i < 700; ++i) mixed.push_back(static_cast<uint8_t>((i * 37 / 5) % 11));
  EXPECT_EQ(RleDecode(Rle(mixed)), mixed);
  std::vector<uint8_t> worst;
  for (int i = 0; i < 300; ++i) worst.insert(worst.end(), {1, 2, 2});
  EXPECT_LE(Rle(worst).size(), worst.size() * 3 / 2 + 2);
  EXPECT_EQ(RleDecode(Rle(worst)), worst);
}

// A stream that accepts only a few bytes, as a full disk would.
class TShortStream : public TMemoryStream {
 public:
  int64_t room = 5;
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = count < room ? count : room;
    room -= n;
    return TMemoryStream::Write(buffer, n);
  }
};

TEST(Encoders, WriteWithErrorFlagAndLines) {
  TShortStream s;
  uint8_t aborting = 0;
  const char data[] = "abcdefgh";
  WriteWithErrorFlag(s, aborting, data, 4);
  EXPECT_EQ(aborting, 0);
  WriteWithErrorFlag(s, aborting, data, 4);
  EXPECT_EQ(aborting, 1);
  WriteWithErrorFlag(s, aborting, data, 0);
  EXPECT_EQ(aborting, 1);

  TMemoryStream m;
  WriteLineToStream(m, "%!PS");
  WriteLineToStream(m, "");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize())),
            "%!PS\r\n\r\n");

  uint8_t a[16] = {1, 2, 3}, b[16] = {1, 2, 3};
  EXPECT_TRUE(SameBytes16(a, b));
  b[15] = 1;
  EXPECT_FALSE(SameBytes16(a, b));
}
}  // namespace

}  // namespace imencode_test

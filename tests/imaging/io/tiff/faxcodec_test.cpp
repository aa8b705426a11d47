#include "imaging/io/tiff/faxcodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/model/core/imutils.h"
#include "platform/classes.h"

namespace faxcodec_test {

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// Rows with 1 = black: runs of every length class, a row starting black,
// an all-white and an all-black row.
Rows SampleRows(int32_t width, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t bytes = static_cast<size_t>((width + 7) / 8);
  Rows rows;
  for (int r = 0; r < count; ++r) {
    std::vector<uint8_t> row(bytes, 0);
    int kind = r % 5;
    if (kind == 1) std::fill(row.begin(), row.end(), 0xFF);
    if (kind >= 2) {
      int x = 0;
      bool black = kind == 3;
      while (x < width) {
        const int run = kind == 4 ? 1 + static_cast<int>(rng() % 3000) : 1 + static_cast<int>(rng() % 40);
        for (int i = x; i < std::min(width, x + run); ++i)
          if (black) row[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
        x += run;
        black = !black;
      }
    }
    // Bits past the width stay clear: decoders leave them white.
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint8_t> Inverted(const std::vector<uint8_t>& row, int32_t width) {
  std::vector<uint8_t> out(row.size());
  for (size_t i = 0; i < row.size(); ++i) out[i] = static_cast<uint8_t>(~row[i]);
  if (width % 8 != 0) out.back() = static_cast<uint8_t>(out.back() | (0xFF >> (width % 8)));
  return out;
}

enum class Scheme { MH, G3, G3_2D, G4 };

std::vector<uint8_t> Encode(const Rows& rows, int32_t width, Scheme scheme, int32_t fillOrder) {
  TMemoryStream s;
  uint8_t aborting = 0;
  TFaxEncoderState state;
  for (const auto& row : rows) {
    switch (scheme) {
      case Scheme::MH: EncodeRowMH(row.data(), width, s, fillOrder, aborting); break;
      case Scheme::G3: EncodeRowG3(row.data(), width, s, fillOrder, aborting, state); break;
      case Scheme::G3_2D: EncodeRowG3_2D(row.data(), width, s, fillOrder, aborting, state); break;
      case Scheme::G4: EncodeRowG4(row.data(), width, s, fillOrder, aborting, state); break;
    }
  }
  if (scheme == Scheme::G3) EncodeRowG3(nullptr, width, s, fillOrder, aborting, state);
  if (scheme == Scheme::G3_2D) EncodeRowG3_2D(nullptr, width, s, fillOrder, aborting, state);
  if (scheme == Scheme::G4) EncodeRowG4(nullptr, width, s, fillOrder, aborting, state);
  EXPECT_EQ(aborting, 0);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// Decodes `count` rows; `damages` (when given) receives what each row met
// and `ends` the bit position at which each row's decoding stopped.
Rows Decode(const std::vector<uint8_t>& data, int32_t width, int count, Scheme scheme, int32_t fillOrder,
            std::vector<TFaxDamage>* damages = nullptr, std::vector<int64_t>* ends = nullptr) {
  const size_t bytes = static_cast<size_t>((width + 7) / 8);
  std::vector<uint8_t> reference(bytes, 0xFF);
  Rows rows;
  int64_t bitPos = 0;
  int64_t offset = 0;
  const int64_t length = static_cast<int64_t>(data.size());
  for (int r = 0; r < count; ++r) {
    std::vector<uint8_t> row(bytes + 4, 0xAA);
    TFaxDamage damage = TFaxDamage::None;
    switch (scheme) {
      case Scheme::MH:
        offset += DecodeRowMH(row.data(), data.data() + offset, std::max<int64_t>(length - offset, 0), fillOrder,
                              width, &damage);
        bitPos = offset * 8;
        break;
      case Scheme::G3:
        bitPos = DecodeRow1D(row.data(), data.data(), length, fillOrder, bitPos, width, &damage);
        break;
      case Scheme::G3_2D:
      case Scheme::G4:
        bitPos = DecodeRow2D(row.data(), data.data(), length, scheme == Scheme::G3_2D, fillOrder, bitPos,
                             reference.data(), width, &damage);
        break;
    }
    if (damages != nullptr) damages->push_back(damage);
    if (ends != nullptr) ends->push_back(bitPos);
    EXPECT_EQ(row[bytes], 0xAA) << "row written past its bytes";
    row.resize(bytes);
    rows.push_back(row);
  }
  return rows;
}

TEST(FaxCoders, EveryScheme_RoundTripsRowsOfEveryRunLength) {
  for (Scheme scheme : {Scheme::MH, Scheme::G3, Scheme::G3_2D, Scheme::G4}) {
    for (int32_t width : {1, 7, 64, 1728, 5003}) {
      for (int32_t fillOrder : {1, 2}) {
        const Rows rows = SampleRows(width, 12, static_cast<uint32_t>(width));
        const std::vector<uint8_t> data = Encode(rows, width, scheme, fillOrder);
        std::vector<TFaxDamage> damages;
        const Rows back = Decode(data, width, static_cast<int>(rows.size()), scheme, fillOrder, &damages);
        for (size_t r = 0; r < rows.size(); ++r) {
          ASSERT_EQ(back[r], Inverted(rows[r], width))
              << "scheme " << static_cast<int>(scheme) << " width " << width << " fill " << fillOrder << " row " << r;
          ASSERT_EQ(damages[r], TFaxDamage::None) << "sound row " << r;
        }
      }
    }
  }
}

// Rows that change colour at nearly every pixel (thousands of changes, at
// every bit position of a word) against references that do the same shifted.
TEST(FaxCoders, TwoDimensionalRowsOfOnePixelRunsRoundTrip) {
  for (int32_t width : {63, 64, 65, 5003}) {
    const size_t bytes = static_cast<size_t>((width + 7) / 8);
    Rows rows;
    for (int r = 0; r < 10; ++r) {
      std::vector<uint8_t> row(bytes, static_cast<uint8_t>(r % 3 == 0 ? 0x55 : r % 3 == 1 ? 0xAA : 0x5A));
      if (r == 7) row[bytes / 2] = 0xFF;
      if (width % 8 != 0) row.back() = static_cast<uint8_t>(row.back() & (0xFF << (8 - width % 8)));
      rows.push_back(row);
    }
    for (Scheme scheme : {Scheme::G3_2D, Scheme::G4}) {
      for (int32_t fillOrder : {1, 2}) {
        std::vector<TFaxDamage> damages;
        const Rows back = Decode(Encode(rows, width, scheme, fillOrder), width, 10, scheme, fillOrder, &damages);
        for (size_t r = 0; r < rows.size(); ++r) {
          ASSERT_EQ(back[r], Inverted(rows[r], width)) << "width " << width << " row " << r;
          ASSERT_EQ(damages[r], TFaxDamage::None) << "sound row " << r;
        }
      }
    }
  }
}

// Rows of runs of mostly one to four pixels (half of them one), each the
// one before shifted by -3..3
// pixels with a few pixels changed: every vertical offset, against
// reference changes close on either side of b1, and long runs now and then
// (horizontal modes with make-up codes).
TEST(FaxCoders, TwoDimensionalRowsShiftedByUpToThreePixelsRoundTrip) {
  std::mt19937 rng(11);
  for (int32_t width : {9, 64, 130, 3000}) {
    const size_t bytes = static_cast<size_t>((width + 7) / 8);
    auto pixel = [](const std::vector<uint8_t>& row, int32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; };
    Rows rows;
    std::vector<uint8_t> row(bytes, 0);
    for (int32_t x = 0, black = 0; x < width; black ^= 1) {
      const int32_t run = rng() % 2 == 0 ? 1 : 1 + static_cast<int32_t>(rng() % (rng() % 8 == 0 ? 200 : 4));
      for (int32_t i = x; i < std::min(width, x + run); ++i)
        if (black) row[i / 8] = static_cast<uint8_t>(row[i / 8] | (0x80 >> (i % 8)));
      x += run;
    }
    for (int r = 0; r < 40; ++r) {
      rows.push_back(row);
      const int32_t shift = static_cast<int32_t>(rng() % 7) - 3;
      std::vector<uint8_t> next(bytes, 0);
      for (int32_t x = 0; x < width; ++x) {
        const int32_t from = x - shift;
        const bool black = from >= 0 && from < width ? pixel(row, from) != 0 : false;
        if (black != (rng() % 50 == 0)) next[x / 8] = static_cast<uint8_t>(next[x / 8] | (0x80 >> (x % 8)));
      }
      row = next;
    }
    for (Scheme scheme : {Scheme::G3_2D, Scheme::G4}) {
      for (int32_t fillOrder : {1, 2}) {
        std::vector<TFaxDamage> damages;
        const Rows back = Decode(Encode(rows, width, scheme, fillOrder), width, static_cast<int>(rows.size()), scheme,
                                 fillOrder, &damages);
        for (size_t r = 0; r < rows.size(); ++r) {
          ASSERT_EQ(back[r], Inverted(rows[r], width)) << "width " << width << " row " << r;
          ASSERT_EQ(damages[r], TFaxDamage::None) << "sound row " << r;
        }
      }
    }
  }
}

// Foreign data may code a1 right of b1 past b2, where an encoder would
// have used pass: the next b1 is still the first change after a1 of the
// other colour, however many changes a1 passed.
TEST(FaxCoders, VerticalModeRightOfB1PastSeveralChanges) {
  // Reference: white to pixel 3, then one pixel each, black first.
  uint8_t reference[2] = {0xF5, 0x55};
  // VR3 (0000011): a1 = b1 (4) + 3, black from 7; then eight V0 codes
  // follow the reference from b1 = 9 to the row's end.
  const uint8_t data[] = {0x07, 0xFE};
  uint8_t row[2] = {};
  EXPECT_EQ(DecodeRow2D(row, data, 2, false, 1, 0, reference, 16), 15);
  EXPECT_EQ(row[0], 0xFE);  // white to 6, black from 7
  EXPECT_EQ(row[1], 0x55);  // black 8, then as the reference
}

TEST(FaxCoders, RunCodesOfTheExtendedAndMakeUpTables) {
  // White 2561: make-up 2560 (000000011111) then terminating 1 (000111).
  std::vector<uint8_t> white((2561 + 7) / 8, 0);
  EXPECT_EQ(Encode({white}, 2561, Scheme::MH, 1), (std::vector<uint8_t>{0x01, 0xF1, 0xC0}));
  // Black 64 after white 0: 00110101 | 0000001111 (64) | 0000110111 (0).
  std::vector<uint8_t> black(8, 0xFF);
  EXPECT_EQ(Encode({black}, 64, Scheme::MH, 1), (std::vector<uint8_t>{0x35, 0x03, 0xC3, 0x70}));
}

TEST(FaxCoders, G4RowOfWhiteEndsWithV0AndEofb) {
  std::vector<uint8_t> white(2, 0);
  EXPECT_EQ(Encode({white}, 16, Scheme::G4, 1), (std::vector<uint8_t>{0x80, 0x08, 0x00, 0x80}));
}

TEST(FaxCoders, MhRowReturnsWholeBytesConsumed) {
  // White 2 (0111), black 2 (11), white 3 (1000), black 3 (10): 12 bits for
  // a width of 10, so 2 bytes.
  const uint8_t data[] = {0x7E, 0x20, 0xFF};
  uint8_t row[2] = {};
  EXPECT_EQ(DecodeRowMH(row, data, 3, 1, 10), 2);
  EXPECT_EQ(row[0], 0xCE);
  EXPECT_EQ(row[1] & 0xC0, 0x00);
}

TEST(FaxCoders, EolInsideA1DRowEndsItPaintingBlackOnlyWhenTheColourIsBlack) {
  struct Row {
    std::vector<uint8_t> data;
    int64_t bits;
    uint8_t first, last;
  } rows[] = {
      // White 0, black 3 (10), EOL while white: the rest stays white.
      {{0x35, 0x80, 0x04, 0x00}, 22, 0x1F, 0xFF},
      // White 0, black make-up 64, EOL while black: the rest goes black.
      {{0x35, 0x03, 0xC0, 0x04}, 30, 0x00, 0x00},
  };
  for (const Row& r : rows) {
    uint8_t row[16] = {};
    EXPECT_EQ(DecodeRow1D(row, r.data.data(), static_cast<int64_t>(r.data.size()), 1, 0, 128), r.bits);
    EXPECT_EQ(row[0], r.first);
    EXPECT_EQ(row[15], r.last);
  }
}

TEST(FaxCoders, LeadingEolWithFillDecodesAsWithout) {
  std::vector<uint8_t> white(2, 0);
  std::vector<uint8_t> plain = Encode({white}, 16, Scheme::G3, 1);
  uint8_t a[2], b[2];
  DecodeRow1D(a, plain.data(), static_cast<int64_t>(plain.size()), 1, 0, 16);
  // Four more zero bits in front of the data: an EOL with fill.
  std::vector<uint8_t> filled(plain.size() + 1, 0);
  for (size_t i = 0; i < plain.size(); ++i) {
    filled[i] = static_cast<uint8_t>(filled[i] | (plain[i] >> 4));
    filled[i + 1] = static_cast<uint8_t>(plain[i] << 4);
  }
  DecodeRow1D(b, filled.data(), static_cast<int64_t>(filled.size()), 1, 0, 16);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
}

TEST(FaxCoders, DamagedAndTruncatedDataNeverReadsOutsideOrHangs) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const size_t n = rng() % 40;
    std::vector<uint8_t> data(n);
    for (auto& b : data) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
    const int32_t width = 1 + static_cast<int32_t>(rng() % 300);
    for (Scheme scheme : {Scheme::MH, Scheme::G3, Scheme::G3_2D, Scheme::G4}) {
      Rows rows = Decode(data, width, 5, scheme, 1 + round % 2);
      EXPECT_EQ(rows.size(), 5u);
    }
  }
}

}  // namespace

namespace {

// The decoders tell what each row met: nothing in sound data; a bad code
// where bytes are overwritten, never in a row that ended before them; the
// end of the data in every row past a cut.
TEST(FaxCoders, DecodersTellTheDamageEachRowMeets) {
  const int32_t width = 203;
  const int count = 40;
  for (Scheme scheme : {Scheme::MH, Scheme::G3, Scheme::G3_2D, Scheme::G4}) {
    SCOPED_TRACE(testing::Message() << "scheme " << static_cast<int>(scheme));
    const Rows rows = SampleRows(width, count, 7);
    const std::vector<uint8_t> data = Encode(rows, width, scheme, 1);
    std::vector<TFaxDamage> damages;
    Decode(data, width, count, scheme, 1, &damages);
    for (int r = 0; r < count; ++r) EXPECT_EQ(damages[static_cast<size_t>(r)], TFaxDamage::None) << "sound row " << r;

    const size_t at = data.size() / 2;
    // Zero bits start no code inside a row; ones are long runs that
    // overrun a one-dimensional row (in two-dimensional coding they are
    // rows that repeat the one above, which no decoder can tell).
    const bool twoD = scheme == Scheme::G3_2D || scheme == Scheme::G4;
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      if (twoD && fill == 0xFF) continue;
      SCOPED_TRACE(testing::Message() << "overwritten with " << int{fill});
      std::vector<uint8_t> bad = data;
      std::fill(bad.begin() + static_cast<std::ptrdiff_t>(at), bad.begin() + static_cast<std::ptrdiff_t>(at + 6), fill);
      damages.clear();
      std::vector<int64_t> ends;
      Decode(bad, width, count, scheme, 1, &damages, &ends);
      int first = -1;
      for (int r = 0; r < count && first < 0; ++r)
        if (damages[static_cast<size_t>(r)] != TFaxDamage::None) first = r;
      ASSERT_GE(first, 0) << "no row tells of the damage";
      // Only a row that read into the overwritten bytes can find them.
      EXPECT_GT(ends[static_cast<size_t>(first)], static_cast<int64_t>(at) * 8 - 32);
    }

    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    damages.clear();
    std::vector<int64_t> ends;
    Decode(cut, width, count, scheme, 1, &damages, &ends);
    EXPECT_EQ(damages.back(), TFaxDamage::DataEnd);
    for (int r = 0; r < count && ends[static_cast<size_t>(r)] < static_cast<int64_t>(at) * 8 - 32; ++r)
      EXPECT_EQ(damages[static_cast<size_t>(r)], TFaxDamage::None) << "row " << r << " before the cut";
  }
}

// Bits written as '0' and '1' (others ignored), first bit first, in
// FillOrder 1; the last byte padded with zeros.
std::vector<uint8_t> Bits(const std::string& text) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() = static_cast<uint8_t>(out.back() | (0x80 >> (n % 8)));
    ++n;
  }
  return out;
}

// A row of 16 pixels as '.' (white) and '#' (black), 1 = white.
std::vector<uint8_t> Pixels(const char* row) {
  std::vector<uint8_t> out(2, 0);
  for (int x = 0; x < 16; ++x)
    if (row[x] == '.') out[static_cast<size_t>(x / 8)] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
  return out;
}

// T.6 rows of 16 pixels with codes that no encoder writes are damage; the
// nearest sound codes are not. (Codes: V0 1, VR1 011, VL1 010, pass 0001,
// horizontal 001; white 0 00110101, 2 0111, 3 1000, 16 101010; black 0
// 0000110111, 3 10.)
TEST(FaxCoders, TwoDimensionalCodesNoEncoderWritesAreDamage) {
  const char* white = "................";
  const char* dot = "....#...........";
  struct Case {
    const char* what;
    const char* reference;
    const char* bits;
    TFaxDamage damage;
  } cases[] = {
      {"V0 to the row's end", white, "1", TFaxDamage::None},
      {"VR1 past the row's end", white, "011", TFaxDamage::BadCode},
      {"pass with b2 at the row's end", white, "0001 1", TFaxDamage::BadCode},
      {"V0, V0, V0 along a black pixel", dot, "1 1 1", TFaxDamage::None},
      {"VL1 back to a0", dot, "1 010 1 1", TFaxDamage::BadCode},
      {"horizontal, an empty first run at the row's start", white, "001 00110101 10 1", TFaxDamage::None},
      {"horizontal, an empty first run after a change", dot, "1 001 0000110111 1000 1", TFaxDamage::BadCode},
      {"horizontal, an empty second run at the row's end", white, "001 101010 0000110111", TFaxDamage::None},
      {"horizontal, an empty second run inside the row", white, "001 0111 0000110111 1", TFaxDamage::BadCode},
      {"an EOL (EOFB) before a row", white, "000000000001 1 1", TFaxDamage::BadCode},
      {"an extension (uncompressed mode)", white, "0000001111 1 1 1 1 1 1", TFaxDamage::BadCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> data = Bits(c.bits);
    std::vector<uint8_t> reference = Pixels(c.reference);
    uint8_t row[2] = {};
    TFaxDamage damage = TFaxDamage::None;
    DecodeRow2D(row, data.data(), static_cast<int64_t>(data.size()), false, 1, 0, reference.data(), 16, &damage);
    EXPECT_EQ(damage, c.damage);
  }
}

// Each T.4 row (Compression 3) begins with an EOL, fill zeros before it
// allowed; anything else there is left over from the row before.
TEST(FaxCoders, AnEolAtTheStartOfAT4RowIsFound) {
  struct Case {
    const char* bits;
    int64_t from;
    bool eol;
  } cases[] = {
      {"000000000001 1000", 0, true},
      {"0000000000000000000000000000000000000001 1000", 0, true},  // fill zeros
      {"0111 000000000001", 4, true},
      {"0111 000000000001", 0, false},
      {"00000001 1000", 0, false},  // seven zeros: a code, no EOL
      {"00000000 00000000", 0, true},  // zeros to the data's end
      {"", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::vector<uint8_t> data = Bits(c.bits);
    EXPECT_EQ(FaxEolAt(data.data(), static_cast<int64_t>(data.size()), 1, c.from), c.eol);
    // The same bits in the other fill order.
    std::vector<uint8_t> reversed = data;
    for (uint8_t& b : reversed) ReverseBits8(b);
    EXPECT_EQ(FaxEolAt(reversed.data(), static_cast<int64_t>(reversed.size()), 2, c.from), c.eol);
  }
}

}  // namespace

}  // namespace faxcodec_test

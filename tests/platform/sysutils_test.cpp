#include "platform/sysutils.h"

#include <gtest/gtest.h>

namespace sysutils_test {

TEST(Sysutils, RoundIsHalfToEven) {
  struct Case { long double in; int64_t out; };
  for (auto c : {Case{0.5L, 0}, Case{1.5L, 2}, Case{2.5L, 2}, Case{-0.5L, 0}, Case{-1.5L, -2},
                 Case{-2.5L, -2}, Case{2.4999L, 2}, Case{2.5001L, 3}, Case{-2.6L, -3}})
    EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
}

TEST(Sysutils, TruncCutsTowardZeroAndGuardsRange) {
  EXPECT_EQ(Trunc(2.9L), 2);
  EXPECT_EQ(Trunc(-2.9L), -2);
  EXPECT_THROW(Trunc(1e30L), EInvalidOp);
  EXPECT_THROW(Round(__builtin_nanl("")), EInvalidOp);
  EXPECT_EQ(TruncClamp32(1e30L), INT32_MAX);
  EXPECT_EQ(TruncClamp32(-1e30L), INT32_MIN);
  EXPECT_EQ(RoundClamp32(__builtin_nanl("")), 0);
}

TEST(Sysutils, IntegerReaderAcceptsRuntimeForms) {
  struct Case { const char* text; bool ok; int32_t value; };
  const Case cases[] = {
      {"42", true, 42},     {"  -7", true, -7},    {"+3", true, 3},      {"$1F", true, 31},
      {"x1f", true, 31},    {"0x1F", true, 31},    {"0X10", true, 16},   {"-$10", true, -16},
      {"$FFFFFFFF", true, -1}, {"", false, 0},     {"0x", false, 0},     {"12a", false, 0},
      {"12 ", false, 0},    {"2147483647", true, INT32_MAX},             {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},            {"99999999999999999999", false, 0},
      // Hexadecimal numbers wider than 32 bits do not fit, whatever their
      // low 32 bits are.
      {"$100000000", false, 0}, {"$FFFFFFFFFFFFFFFF", false, 0}, {"0xFFFFFFFF80000000", false, 0},
      {"-$80000000", true, INT32_MIN},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(StrToIntDef("abc", 9), 9);
  EXPECT_THROW(StrToInt("abc"), EConvertError);
}

TEST(Sysutils, FormatFixedRoundsHalvesAwayFromZero) {
  struct Case { long double v; int dec; int prec; const char* out; };
  const Case cases[] = {
      {1.25L, 1, 18, "1.3"},   {-1.25L, 1, 18, "-1.3"}, {0.15, 1, 15, "0.2"},  {2.5L, 0, 18, "3"},
      {1024.0L, 1, 18, "1024.0"}, {0.0L, 2, 18, "0.00"}, {-0.001L, 2, 18, "0.00"}, {9.96L, 1, 18, "10.0"},
      {123456.789L, 2, 18, "123456.79"}, {1e-7L, 3, 18, "0.000"}, {5e20L, 0, 18, "500000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.dec, c.prec), c.out) << c.out;
}

TEST(Sysutils, ExceptionsCarryRuntimeClassNames) {
  try {
    throw EFOpenError("x");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EFOpenError");
    EXPECT_EQ(ExceptionClassName(e), "EFOpenError");
  }
  EXPECT_EQ(ExceptionClassName(std::bad_alloc()), "EOutOfMemory");
}

}  // namespace sysutils_test

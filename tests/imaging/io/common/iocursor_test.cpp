#include "imaging/io/common/iocursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"

namespace iocursor_test {

namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(IOCursor, ReadsInBothByteOrders) {
  TIOBufferCursor le(kBytes, sizeof kBytes);
  EXPECT_EQ(le.U16(), 0x0201);
  EXPECT_EQ(le.U32(), 0x06050403u);
  TIOBufferCursor be(kBytes, sizeof kBytes, false);
  EXPECT_EQ(be.U16(), 0x0102);
  EXPECT_EQ(be.U32(), 0x03040506u);
  EXPECT_EQ(be.Position(), 6);
  EXPECT_EQ(be.Remaining(), 3);
}

// Every way of reading past the end throws "truncated" naming the offset,
// and reads nothing.
TEST(IOCursor, ReadsPastTheEndThrowWithTheOffset) {
  struct Case {
    const char* name;
    void (*read)(TIOBufferCursor&);
  };
  const Case cases[] = {
      {"U32 at 6", [](TIOBufferCursor& c) { c.Seek(6); c.U32(); }},
      {"Skip 10", [](TIOBufferCursor& c) { c.Skip(10); }},
      {"negative Skip", [](TIOBufferCursor& c) { c.Skip(-1); }},
      {"Seek 10", [](TIOBufferCursor& c) { c.Seek(10); }},
      {"Take 2^62", [](TIOBufferCursor& c) { c.Take(int64_t{1} << 62); }},
      {"ReadBytes -5", [](TIOBufferCursor& c) { c.ReadBytes(-5); }},
      {"Sub 10", [](TIOBufferCursor& c) { c.Sub(10); }},
      {"At 9", [](TIOBufferCursor& c) { c.At(9); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TIOBufferCursor c(kBytes, sizeof kBytes);
    try {
      k.read(c);
      ADD_FAILURE() << "no exception";
    } catch (const EIOTruncated& e) {
      EXPECT_EQ(e.Tag(), "truncated");
      EXPECT_NE(e.Message().find("truncated at offset"), std::string::npos);
    }
  }
  TIOBufferCursor c(kBytes, sizeof kBytes);
  c.Seek(7);
  try {
    c.U32();
  } catch (const EIOTruncated& e) {
    EXPECT_EQ(e.Offset(), 9);
  }
  EXPECT_EQ(c.Position(), 7);
}

TEST(IOCursor, SubCursorIsBoundedToItsPart) {
  TIOBufferCursor c(kBytes, sizeof kBytes);
  c.Skip(2);
  TIOBufferCursor part = c.Sub(3);
  EXPECT_EQ(c.Position(), 5);
  EXPECT_EQ(part.U16(), 0x0403);
  EXPECT_EQ(part.U8(), 0x05);
  EXPECT_THROW(part.U8(), EIOTruncated);
}

TEST(IOCursor, StreamCursorStopsAtItsLimit) {
  TMemoryStream s;
  s.WriteBuffer(kBytes, sizeof kBytes);
  s.SetPosition(2);
  TIOStreamCursor c(s, 4);
  EXPECT_EQ(c.Size(), 4);
  EXPECT_EQ(c.U32(), 0x06050403u);
  EXPECT_THROW(c.U8(), EIOTruncated);
  c.Seek(1);
  EXPECT_EQ(s.GetPosition(), 3);
  EXPECT_EQ(c.U8(), 0x04);
  s.SetPosition(0);
  TIOStreamCursor whole(s, 1000);
  EXPECT_EQ(whole.Size(), 9);
}

// Zero-padding mode: what the data hold, then zeros; the position stops at
// the end; seeks, negative counts and buffer-sizing reads stay checked. Both
// kinds of cursor behave alike.
TEST(IOCursor, ZeroPaddingReadsZerosPastTheEnd) {
  struct Case {
    const char* name;
    int64_t start;
    int64_t count;
    int64_t fromData;  // bytes ReadPadded reports
  };
  const Case cases[] = {
      {"inside", 2, 3, 3},
      {"up to the end", 5, 4, 4},
      {"across the end", 7, 5, 2},
      {"at the end", 9, 3, 0},
      {"nothing", 4, 0, 0},
  };
  TMemoryStream stream;
  stream.WriteBuffer(kBytes, sizeof kBytes);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int kind = 0; kind < 2; ++kind) {
      stream.SetPosition(0);
      TIOBufferCursor buffer(kBytes, sizeof kBytes);
      TIOStreamCursor streamed(stream);
      TIOCursor& c = kind == 0 ? static_cast<TIOCursor&>(buffer) : streamed;
      c.ZeroPadding = true;
      c.Seek(k.start);
      uint8_t got[8];
      std::memset(got, 0xEE, sizeof got);
      c.Read(got, k.count);
      for (int64_t i = 0; i < k.count; ++i)
        EXPECT_EQ(got[i], i < k.fromData ? kBytes[k.start + i] : 0) << "byte " << i;
      EXPECT_EQ(got[k.count], 0xEE) << "wrote past the count";
      EXPECT_EQ(c.Position(), k.start + k.fromData);
      c.Seek(k.start);
      EXPECT_EQ(c.ReadPadded(got, k.count), k.fromData);
      c.Seek(k.start);
      c.Skip(k.count);
      EXPECT_EQ(c.Position(), k.start + k.fromData);
    }
  }
  TIOBufferCursor c(kBytes, sizeof kBytes);
  c.ZeroPadding = true;
  c.Seek(8);
  EXPECT_EQ(c.U32BE(), 0x09000000u);
  EXPECT_EQ(c.U16(), 0);
  EXPECT_TRUE(c.AtEnd());
  EXPECT_THROW(c.Seek(10), EIOTruncated);
  EXPECT_THROW(c.Skip(-1), EIOTruncated);
  EXPECT_THROW(c.ReadBytes(4), EIOTruncated);
  EXPECT_THROW(c.Take(1), EIOTruncated);
  uint8_t b;
  EXPECT_THROW(c.Read(&b, -1), EIOTruncated);
  // Without the mode the same read throws.
  TIOBufferCursor strict(kBytes, sizeof kBytes);
  strict.Seek(8);
  EXPECT_THROW(strict.U32BE(), EIOTruncated);
}

TEST(IOLimits, CheckedArithmetic) {
  EXPECT_EQ(CheckedMul(1 << 20, 1 << 20), int64_t{1} << 40);
  EXPECT_THROW(CheckedMul(int64_t{1} << 32, int64_t{1} << 32), EIOReadFailure);
  EXPECT_THROW(CheckedAdd(INT64_MAX, 1), EIOReadFailure);
  EXPECT_THROW(CheckedMul(-1, 2), EIOReadFailure);
  EXPECT_EQ(CheckedRowBytes(3, 24, 4), 12);
  EXPECT_EQ(CheckedRowBytes(9, 1), 2);
}

// Each limit of the header check refuses with its own tag; removing one
// makes its row fail.
TEST(IOLimits, HeaderCheckTable) {
  struct Case {
    int64_t width, height, bits, dataBytes;
    TIOImageLimits limits;
    const char* tag;  // "" accepted
  };
  const Case cases[] = {
      {640, 480, 24, 640 * 480 * 3, {0, 0, 1}, ""},
      {0, 480, 24, 1000, {}, "bad-size"},
      {640, -1, 24, 1000, {}, "bad-size"},
      {1 << 14, 1 << 14, 8, int64_t{1} << 40, {}, ""},             // exactly the budget
      {(1 << 14) + 1, 1 << 14, 8, int64_t{1} << 40, {}, "budget"},  // one row past it
      {int64_t{1} << 40, int64_t{1} << 40, 8, 1, {}, "budget"},     // product past int64
      {70000, 10, 8, 700000, {65535, 65535, 0}, "format-limit"},
      {10, 70000, 8, 700000, {65535, 65535, 0}, "format-limit"},
      {10000, 10000, 24, 100, {0, 0, 1040}, "ratio"},               // tiny file, huge claim
      {10000, 10000, 24, 300000000 / 1040 + 1, {0, 0, 1040}, ""},
      {10, 10, 8, 0, {0, 0, 1}, "ratio"},
      // Small pictures pass the ratio where the format shows damaged files.
      {1024, 1024, 8, 0, {0, 0, 1, kIOSmallDecodeBytes}, ""},
      {1025, 1024, 8, 0, {0, 0, 1, kIOSmallDecodeBytes}, "ratio"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
    std::string tag;
    try {
      CheckImageHeader(k.width, k.height, k.bits, k.dataBytes, k.limits);
    } catch (const EIOReadFailure& e) {
      tag = e.Tag();
    }
    EXPECT_EQ(tag, k.tag);
  }
}

TEST(IOLimits, ZeroBufferIsZeroedAndBounded) {
  const std::vector<uint8_t> b = ZeroBuffer(1000);
  ASSERT_EQ(b.size(), 1000u);
  for (uint8_t v : b) ASSERT_EQ(v, 0);
  EXPECT_THROW(ZeroBuffer(kIOMaxBufferBytes + 1), EIOReadFailure);
  EXPECT_THROW(ZeroBuffer(-1), EIOReadFailure);
}

// The guard turns every exception into the abort byte and a tag.
TEST(IOGuard, CatchesEveryExceptionAndSetsTheAbortByte) {
  struct Case {
    const char* tag;
    void (*body)();
  };
  const Case cases[] = {
      {"truncated", [] { TIOBufferCursor(kBytes, 2).U32(); }},
      {"bad-magic", [] { FailRead("bad-magic"); }},
      {"alloc", [] { throw std::bad_alloc(); }},
      {"exception", [] { throw std::runtime_error("x"); }},
      {"exception", [] { throw 42; }},
      {"budget", [] { CheckImageHeader(1 << 20, 1 << 20, 8, 1); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    std::atomic<uint8_t> abort{0};
    ProgressRecord p;
    p.Aborting = &abort;
    EXPECT_FALSE(GuardReader(p, k.body));
    EXPECT_EQ(abort.load(), 1);
    EXPECT_EQ(LastIOErrorTag(), k.tag);
  }
  std::atomic<uint8_t> abort{0};
  ProgressRecord p;
  p.Aborting = &abort;
  EXPECT_TRUE(GuardReader(p, [] {}));
  EXPECT_EQ(LastIOErrorTag(), "");
  EXPECT_EQ(abort.load(), 0);
  // Without an abort byte the guard still holds.
  ProgressRecord silent;
  EXPECT_FALSE(GuardReader(silent, [] { throw std::bad_alloc(); }));
}

TEST(IOProgress, ReportsRowsAndStopsOnAbort) {
  std::vector<int32_t> seen;
  std::atomic<uint8_t> abort{0};
  ProgressRecord p;
  p.Aborting = &abort;
  p.OnProgress = [&](TObject*, int32_t per) { seen.push_back(per); };
  const bool ok = GuardReader(p, [&] {
    ProgressStart(p, 4);
    for (int y = 0; y < 4; ++y) {
      CheckAborting(p);
      ProgressRow(p, y);
      if (y == 1) abort = 1;  // the caller stops the read
    }
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(LastIOErrorTag(), "aborted");
  EXPECT_EQ(seen, (std::vector<int32_t>{25, 50}));
}

TEST(IOProgress, StreamHeaderRoundTrip) {
  TMemoryStream s;
  WriteStreamHeader(s, MakeStreamHeader(kStreamHeaderTiff, 1234));
  EXPECT_EQ(s.GetSize(), 12);
  EXPECT_EQ(std::memcmp(s.Memory(), "TIFF\0\0\0\0\xD2\x04\0\0", 12), 0);
  s.SetPosition(0);
  StreamHeader h;
  ASSERT_TRUE(ReadStreamHeader(s, h));
  EXPECT_EQ(StreamHeaderMagic(h), "TIFF");
  EXPECT_EQ(h.Length, 1234);
  s.SetPosition(5);
  EXPECT_FALSE(ReadStreamHeader(s, h));
  EXPECT_EQ(s.GetPosition(), 5);
}

}  // namespace

}  // namespace iocursor_test
